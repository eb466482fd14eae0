#pragma once
// The lucky card pages (activity 19), landscape `KXJHLuckyCardCell` and portrait
// `KXJHPorLuckyCardCell`, one logic on two layout tables. The page shows the platinum and
// supreme token counts, the two kinds as cards of which one is selected, the first two prizes of
// each kind, the selected kind's streak as a bar of three steps and the prize of its current
// step. Start opens the flop of the selected kind (or the token shop when that kind has neither
// tokens nor a streak); a kind with a streak cannot be left for the other. The token shop's buy
// index becomes cell event 0 for the first pack of `list` matching its name and price (one tap,
// one order, however often the server lists it); a flop answer sends event 1 with the menu id and
// a free-token claim event 1 with "19". The page sends no request itself. Main queue only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "props/activities/luckycard/lucky_card_logic.h"
#include "props/frame/page_cells.h"
#include "props/frame/props_button.h"
#include "props/models/activity_models.h"

struct KXJHLuckyCardLayout;

template <class Base>
class KXJHLuckyCardPage : public Base {
public:
    void drawIt() override;
    // Binds the model under `event`, whatever the id (the content table asks only for "19").
    void binDataWithEvent(const std::string& event, const KXJHActivityData& data, long index) override;

    void cardButtonClick(const std::shared_ptr<plat::Button>& card);
    void startButtonClick();
    void buyButtonClick();
    void rulebuttonClick();
    // `baijinButton` applies platinum, anything else supreme.
    void setSelectButtons(const std::shared_ptr<plat::Button>& button);
    // Event 0 for the pack.
    void buyWithListModel(const LFList& pack);
    // The token shop's buy index (0 to 3) to its packs.
    void buyIndex(long index);

    const std::shared_ptr<KXJHLuckFlopModel>& model() const { return model_; }
    int isChoosebj = 1;
    int isChoosezz = 0;

    std::shared_ptr<plat::ImageView> luckyImageView, countsBgView, addimge, baijinChooseImage, zhizunChooseImage,
        baijinpointImage, zhizunpointImage, giftItemBg, progressBg, progressImg;
    std::shared_ptr<plat::Label> baijinLabel, zhizunLabel, starttips, progresstips;
    std::shared_ptr<plat::Button> buyButton, baijinButton, zhizunButton, startBtn, ruleBtn;
    std::shared_ptr<KXJHPropsButton> fixBtn;
    std::vector<std::shared_ptr<plat::ImageView>> marks;

protected:
    explicit KXJHLuckyCardPage(std::string reuseIdentifier);

private:
    const LFConfig& config() const;
    std::int64_t coin(bool platinum) const;
    std::int64_t progress(bool platinum) const;
    KXJHLuckCounts counts() const;
    void showCounts(std::int64_t bj, std::int64_t zz, bool atBuild);
    void installPointerAnimations();
    void showPrizes();

    const KXJHLuckyCardLayout& layout_;
    std::shared_ptr<KXJHLuckFlopModel> model_;
};

using KXJHLuckyCardCell = KXJHPageTwin<KXJHLuckyCardPage<KXRightViewCell>, "KXJHLuckyCardCell">;
using KXJHPorLuckyCardCell = KXJHPageTwin<KXJHLuckyCardPage<KXPorContentGiftCell>, "KXJHPorLuckyCardCell">;

// Registers both pages with the content tables.
void KXJHRegisterLuckyCardPages();
