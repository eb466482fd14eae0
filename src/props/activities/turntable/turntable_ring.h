#pragma once
// The prize ring of the turntables: eight `KXPieceTurnView` tiles standing around the wheel centre,
// tile 0 straight up and highlighted at rest, and the highlight walk a page runs after a draw.
//
// The walk is for show: it counts ticks from 0 and ends after tick `stop` + 1, a multiple of the
// eight tiles for every stop value in use (15, 23, 31), so it always comes back to tile 0 whatever
// the server gave; the prizes appear only in the pop-up that follows. Each tick queues its
// highlight step on the main queue, and the last one then queues the end, so the end always
// follows the last step. Main queue only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dispatch/timer.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"
#include "props/requests/request_blocks.h"

// One prize of the ring: caption at the outer end, the icon below it, the arrow at the inner end
// (towards the wheel centre). Frames follow the factor of the status-bar orientation when built.
class KXPieceTurnView final : public plat::View {
public:
    static std::shared_ptr<KXPieceTurnView> create(const plat::Rect& frame);
    explicit KXPieceTurnView(const plat::Rect& frame);
    PLAT_CLASS_NAME("KXPieceTurnView")

    // Keeps the prize, loads its icon and writes its name as the caption.
    void setItem(std::shared_ptr<Items> item);
    const std::shared_ptr<Items>& item() const { return item_; }
    // Handed to the tooltip: 15 makes its title the name alone.
    void setType(long type) { type_ = type; }
    long type() const { return type_; }
    // The prize's tooltip: in landscape on the page holding the ring, in portrait on the open
    // portrait props-mall window (none open: no tooltip).
    void tapTurnView();

    // Highlighted: `selectBtn` selected with the choose frame and the arrow shown.
    void setChosen(bool on);
    bool isChosen() const { return selectBtn->isSelected(); }

    std::shared_ptr<plat::ImageView> maskingBg, iconBg, icon;
    std::shared_ptr<plat::Label> name;
    std::shared_ptr<plat::Button> selectBtn, tipsBtn;
    std::shared_ptr<plat::ImageView> arrow;

private:
    void build();
    std::shared_ptr<Items> item_;
    long type_ = 0;
};

// What a page tells the ring about itself.
struct KXJHRingParams {
    plat::Size tileSize;             // design units, scaled by the page's factor
    double centreOffset = 0;         // how far above the wheel's middle the tiles' feet stand
    bool scaleCentreOffset = true;   // the bug turntables keep theirs in points
    const char* arrowArt = nullptr;  // null: the tile's own arrow
    long tileType = 0;
    bool captionWithAmount = true;  // "name * amount", truncated in the middle; else the name alone
    double tickSeconds = 0.06;
};

class KXJHTurntableRing : public std::enable_shared_from_this<KXJHTurntableRing> {
public:
    static constexpr std::size_t kTiles = 8;
    // Stop values of the walks in use: a single draw, five draws, the bug turntable's draw.
    static constexpr std::int32_t kStopOne = 15;
    static constexpr std::int32_t kStopFive = 23;
    static constexpr std::int32_t kStopBug = 31;

    explicit KXJHTurntableRing(KXJHRingParams params) : params_(params) {}
    ~KXJHTurntableRing();

    // Builds the eight tiles into `wheel` (laid out already), tile 0 highlighted. Any tiles of an
    // earlier build are dropped first.
    void build(plat::View& wheel, double factor);
    // Tile i gets prize i, only when there are exactly as many prizes as tiles.
    bool bindPrizes(const std::vector<std::shared_ptr<Items>>& prizes);

    // Starts a walk that ends after tick `stop` + 1 with `end` (which may keep its page alive: the
    // walk runs to its end even after the window closed). A running walk is dropped.
    void lotteryActionWithStopTime(std::int32_t stop, std::function<void()> end);
    // One tick of the walk.
    void startAnimation(const std::shared_ptr<plat::RunLoopTimer>& timer);
    bool isWalking() const { return startTimer && startTimer->isValid(); }
    // The tile highlighted now (the walk's position between ticks).
    std::size_t highlightedIndex() const;

    std::vector<std::shared_ptr<KXPieceTurnView>> welfarecellArray;
    // The prizes of the last draw, for the pop-up.
    std::shared_ptr<KXJHItemsList> tempGiftArray = std::make_shared<KXJHItemsList>();
    std::shared_ptr<plat::RunLoopTimer> startTimer;
    std::int32_t currentTime = 0;
    std::int32_t stopTime = 0;

    const KXJHRingParams& params() const { return params_; }

private:
    void finish(const std::shared_ptr<plat::RunLoopTimer>& timer);

    KXJHRingParams params_;
    std::function<void()> end_;
};

// The wheel's centre prize: the masking disc at `maskingOrigin` on `wheel`, the plate art filling
// it and the prize image at `imageOrigin` in it, which runs `tap` when tapped. Design units,
// scaled by `factor`.
struct KXJHTurntableCentre {
    std::shared_ptr<plat::ImageView> masking, plate, image;
};
KXJHTurntableCentre KXJHMakeTurntableCentre(plat::View& wheel, const char* plateArt, plat::Point maskingOrigin,
                                            plat::Point imageOrigin, double factor, std::function<void()> tap);

// Where a centre prize's tooltip of `size` goes on the page holding the wheel, the prize being at
// `prize` there: right of the prize by 55 and no lower than the page's line 367, on the page's
// factor `scale`.
plat::Rect KXJHCentreTipFrame(const plat::Rect& prize, plat::Size size, double scale);
// The tooltip of the centre prize `image` shows: on the page cell holding the wheel (the image's
// disc, the wheel and the content view stand between), at `KXJHCentreTipFrame`.
void KXJHShowCentreTip(const std::shared_ptr<plat::ImageView>& image, Items prize, double scale);
