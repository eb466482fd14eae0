#pragma once
// The activation tier shared by the resource cabinet (11) and the sponsor tiers (14), in both
// orientations: the state rule (claimed, claimable, or a paid activation beside a free one with
// its countdown), the three views that show it, the free-activation countdown, and the two text
// lists of a tier's rewards ("立即领取" granted at once, "每日领取" granted daily).
//
// Each page, row or tier view owns one `KXJHTierButtons` and one `KXJHTierPrizeLists`; they differ
// only in art, fonts and frames. Main queue only.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "props/models/activity_payloads.h"

enum class KXJHTierState {
    Claimed,     // open or bought, rewards taken: the grey "已领取"
    Claimable,   // open or bought, rewards waiting: "一键领取"
    Activation,  // neither: "%@元激活" beside the grey "免费激活"
};
KXJHTierState KXJHActivationState(const RPList& tier);
// Neither open nor bought, with time left before the free activation.
bool KXJHCountsToFreeActivation(const RPList& tier);
// "%d天%d时%d分": whole days, hours of the day and minutes of the hour; no seconds, zeros shown.
std::string KXJHFreeActivationCaption(double remaining);
// The countdown key: the activity, "-", then the tier's ID and title.
std::string KXJHFreeActivationKey(const std::string& activity, const RPList& tier);

inline constexpr const char* kKXJHClaimTitle = "一键领取";
inline constexpr const char* kKXJHClaimedTitle = "已领取";
inline constexpr const char* kKXJHFreeTitle = "免费激活";

class KXJHTierButtons : public std::enable_shared_from_this<KXJHTierButtons> {
public:
    struct Style {
        const char* activity;   // "11" or "14": the countdown keys' prefix
        const char* artFolder;  // "mall" or "portrait"
        double titleSize;       // scaled
        double countSize;       // scaled
        bool styledTitles;      // the state button's titles embossed (sponsor tiers)
    };
    // Frames in the parent, scaled: the single button of the claimed and claimable states, the
    // pair of the activation state and the countdown above it.
    struct Frames {
        plat::Rect single, buy, free, count;
    };

    static std::shared_ptr<KXJHTierButtons> create(const Style& style);
    void addTo(plat::View& parent);

    // Shows `tier` by the rule, with the tier's countdown as its last tick left it.
    void show(const std::shared_ptr<RPList>& tier, const Frames& frames);
    const std::shared_ptr<RPList>& shownTier() const { return tier_; }

    // Arms the free-activation countdown of a waiting tier, or cancels the key of one that no
    // longer waits. Ticks write the caption only while this shows that tier; `finish` runs at the
    // end (it should hold its owner weakly).
    void armOrCancel(const RPList& tier, std::function<void()> finish);
    // The remaining seconds shared with the other rows of one bind of a list: a tier armed again
    // (its row scrolled back, or shown by another row) goes on from where it was, not from its
    // full time. A fresh record per bind lets new data count from the server's times.
    using Clock = std::map<std::string, double>;
    void shareClock(std::shared_ptr<Clock> clock) {
        remaining_ = std::move(clock);
        continues_ = true;
    }

    // The state button's action on the tier shown: claim when open or bought, else the paid
    // activation. Nothing without a tier or a block, or while the state hides the button.
    void stateBtnClick();
    std::function<void(const RPList&)> onClaim, onBuy;

    std::shared_ptr<plat::Button> stateBtn, disableBtn;
    std::shared_ptr<plat::Label> countLabel;

private:
    explicit KXJHTierButtons(const Style& style) : style_(style) {}
    void build();
    void setStateTitle(const std::string& title);
    // The caption of the tier shown when its countdown is known; empty otherwise.
    void showCaption();

    Style style_;
    std::shared_ptr<RPList> tier_;
    // The remaining seconds of each key, as its last tick (or its arming) left them; 0 once ended.
    std::shared_ptr<Clock> remaining_ = std::make_shared<Clock>();
    bool continues_ = false;
};

class KXJHTierPrizeLists {
public:
    struct Insets {
        double titleX, titleInset;  // heading at x, scroll width less the inset wide
        double descX, descInset;    // list likewise
    };
    // Builds the four labels in `scroll` (already framed), fonts at `scale`; insets in design units.
    KXJHTierPrizeLists(std::shared_ptr<plat::ScrollView> scroll, const Insets& insets, double scale);

    // Fills both lists from the tier; an empty list hides its two labels. The daily list starts
    // under the free list's frame, the last one it had when there is none now. The content height
    // follows the daily list; the scroll stays, within the content.
    void show(const RPList& tier);

    std::shared_ptr<plat::ScrollView> scrollView;
    std::shared_ptr<plat::Label> getnowTitle, getnowDesc, getdayTitle, getdayDesc;

private:
    // One "%@ * %ld" line per record, joined by line feeds; measured in the scroll width less 30.
    void fill(plat::Label& desc, const std::vector<std::shared_ptr<Items>>& records, double y);
    plat::Rect descFrame(double y) const;

    Insets insets_;
    double scale_;
};

class KXJHActivityPageCell;
// The claim of a tier at `path` ("/getprop/infinite", "/getprop/supportpower") for the page's
// role, once per tap (`KXJHClaimProp` through the page's claim gate): on success, on the main
// queue, "领取成功" and cell event 1 with `menuId`. Holds the page weakly.
void KXJHClaimActivationTier(KXJHActivityPageCell& page, const std::string& menuId, const RPList& tier,
                             const std::string& path);

// A label in the given font, colour and alignment, any number of lines.
std::shared_ptr<plat::Label> KXJHTierLabel(const std::string& font, double size, plat::Color colour,
                                           plat::TextAlignment align);
