#pragma once
// The tap game (activity 20) in the gift windows: a landscape page and its portrait twin with
// one logic. The page shows the player's chances and the recharge tiers as tiles; only the
// active tier (the one equal to `select_money`) takes taps. A tap on it asks to confirm, starts a
// game at the props server ("/infinitebrush/start"), counts down 6 s on the key
// "InfiniteRecharge", then counts taps for 5 s and reports them ("/infinitebrush/end"); the
// server's multiplier times the tier is shown in the result pop-up. Without chances the tap opens
// the chances pop-up. Events: 1 with "20" after a start and after a chances claim.
//
// The game lives in the page object, which the window keeps across reloads: binds never touch
// it. The tapping window and the end run to their end even when the window has closed; closing
// the window during the start countdown cancels the countdown, and the game then ends at once
// with the taps so far, so the chance the start took is not lost. Main queue only.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"
#include "props/frame/page_cells.h"
#include "props/models/activity_models.h"

// One recharge tier: the tier art, "%@元" below it.
class KXJHInfiniteBtn final : public plat::Button {
public:
    KXJHInfiniteBtn();
    PLAT_CLASS_NAME("KXJHInfiniteBtn")
    std::shared_ptr<plat::Label> name;
};

struct KXJHTapGameLayout;

// Runs its block when it goes without having been played (a start countdown cancelled), on
// whichever queue drops it.
class KXJHUnplayedGame {
public:
    explicit KXJHUnplayedGame(std::function<void()> onUnplayed) : onUnplayed_(std::move(onUnplayed)) {}
    KXJHUnplayedGame(const KXJHUnplayedGame&) = delete;
    KXJHUnplayedGame& operator=(const KXJHUnplayedGame&) = delete;
    ~KXJHUnplayedGame() {
        if (!played_.load() && onUnplayed_) onUnplayed_();
    }
    void played() { played_ = true; }

private:
    std::function<void()> onUnplayed_;
    std::atomic<bool> played_{false};
};

template <class Base>
class KXJHTapGamePage : public Base {
public:
    // Idle, asking, starting or counting down; the tapping window open without a tap; with taps.
    enum Step : long { kIdle = 1, kWindowOpen = 2, kTapped = 3 };
    static constexpr const char* kCountdownKey = "InfiniteRecharge";
    static constexpr double kCountdownSeconds = 6.0;
    static constexpr double kTappingSeconds = 5.0;
    static constexpr double kTipSeconds = 0.2;

    void drawIt() override;
    void binDataWithEvent(const std::string& event, const KXJHActivityData& data, long index) override;
    // The page offers no daily gift.
    void dayGiftImageClick() override {}

    // A tap on the active tier.
    void tapActiveTier();
    // The start confirmation.
    void delayMethod();
    // The end of the start countdown: the tapping window closes 5 s later.
    void startPlay();
    void buyButtonClick();
    void rulebuttonClick();

    long step() const { return step_; }
    bool isStart() const { return isStart_; }
    long process() const { return process_; }
    const std::shared_ptr<KXJHInfiniteRechargeModel>& model() const { return model_; }
    // Landscape the active tile, portrait the active tile's light.
    const std::shared_ptr<plat::View>& selectedBtn() const { return selectedBtn_; }
    // What the player taps: landscape the active tile, portrait the clear view over it.
    const std::shared_ptr<plat::View>& tapTarget() const { return tapTarget_; }
    const std::vector<std::shared_ptr<KXJHInfiniteBtn>>& tiles() const { return tiles_; }

    std::shared_ptr<plat::ImageView> countsBgView, countsIcon, progressBg, progressImg, startImg, tipsImg, pointImg;
    std::shared_ptr<plat::Label> countLabel;
    std::shared_ptr<plat::Button> buyButton, ruleBtn;
    std::shared_ptr<plat::View> propView;

protected:
    explicit KXJHTapGamePage(std::string reuseIdentifier);

private:
    std::shared_ptr<KXJHTapGamePage> self() {
        return std::static_pointer_cast<KXJHTapGamePage>(this->shared_from_this());
    }
    const IRConfig* config() const;
    void showTexts();
    void buildTiers();
    void markActive(const std::shared_ptr<KXJHInfiniteBtn>& tile, std::size_t index);
    void setBar();
    // Touch handling of the active tier on or off.
    void setTierLive(bool live);
    // The start ("1") or the end (the tap count) of a game; a refusal or failure resets it.
    void sendTurn(const std::string& remark, const char* url, void (KXJHTapGamePage::*succeeded)(const plat::Json&));
    void startSucceeded(const plat::Json& reply);
    void endSucceeded(const plat::Json& reply);
    void resetGame();

    const KXJHTapGameLayout& layout_;
    long step_ = kIdle;
    bool isStart_ = false;
    long process_ = 0;
    std::shared_ptr<KXJHInfiniteRechargeModel> model_;
    std::shared_ptr<plat::View> selectedBtn_, tapTarget_;
    std::vector<std::shared_ptr<KXJHInfiniteBtn>> tiles_;
    std::vector<std::shared_ptr<plat::ImageView>> lights_;
};

using KXJHInfiniteRechargeCell = KXJHPageTwin<KXJHTapGamePage<KXRightViewCell>, "KXJHInfiniteRechargeCell">;
using KXJHPorInfiniteRechargeCell = KXJHPageTwin<KXJHTapGamePage<KXPorContentGiftCell>, "KXJHPorInfiniteRechargeCell">;

// The multiplier of an end answer: its "msg" as text read as a 32-bit integer the way the
// server's clients read it (leading blanks and sign, then digits; clamped; anything else 0).
std::int32_t KXJHTapGameMultiplier(const plat::Json& reply);
// `select_money` times the multiplier, clamped to the 64-bit range.
std::int64_t KXJHTapGameAmount(std::int64_t selectMoney, std::int32_t multiplier);

// Registers both pages with the content tables.
void KXJHRegisterTapGamePages();
