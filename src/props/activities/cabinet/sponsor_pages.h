#pragma once
// The sponsor tiers (activity 14), one logic over the two mall bases: the landscape page with four
// tier views side by side, and the portrait page with one table row per tier. A tier view or row
// shows the tier's name, picture, rule text, its reward lists and the buttons of its activation
// tier, runs the tier's free-activation countdown, and reports a claim, a paid activation or the
// countdown's end to its page through blocks. Pages send 1 with the menu id after a claim, the
// daily gift or a countdown's end, and 7 with the tier for a paid activation. Main queue only.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view.h"
#include "props/activities/cabinet/activation_tier.h"
#include "props/frame/page_cells.h"
#include "props/models/activity_models.h"

// What a tier view and a tier row share: the tier's texts, its lists, its buttons and the three
// blocks to its page.
class KXJHSponsorTier {
public:
    std::shared_ptr<plat::ImageView> descBg, propsImg;
    std::shared_ptr<plat::Label> propsName, ruleContent;
    std::unique_ptr<KXJHTierPrizeLists> prizes;
    std::shared_ptr<KXJHTierButtons> tierButtons;

    std::function<void(const RPList&)> eventpropsBlock, eventbuypropsBlock;
    KXJHEventHandlerBlock eventHandlerBlock;

    const std::shared_ptr<RPList>& model() const { return model_; }
    std::shared_ptr<plat::Button> stateBtn() const { return tierButtons->stateBtn; }
    std::shared_ptr<plat::Button> disableBtn() const { return tierButtons->disableBtn; }
    std::shared_ptr<plat::Label> countLabel() const { return tierButtons->countLabel; }
    void stateBtnClick() { tierButtons->stateBtnClick(); }

protected:
    // Shows the tier; `self` is the owning view, held weakly by the countdown's end.
    void showTier(const std::shared_ptr<RPList>& tier, const KXJHTierButtons::Frames& frames,
                  const std::weak_ptr<plat::View>& self);
    // The state button's claim and paid activation to the blocks; `self` is the owning view.
    void wireButtons(const std::weak_ptr<plat::View>& self);

private:
    std::shared_ptr<RPList> model_;
};

// Landscape tier view, 108 x 226 on the page.
class KXSponsorItemsView final : public plat::View, public KXJHSponsorTier {
public:
    static std::shared_ptr<KXSponsorItemsView> create(const plat::Rect& frame);
    explicit KXSponsorItemsView(const plat::Rect& frame);
    PLAT_CLASS_NAME("KXSponsorItemsView")
    void drawIt();
    void setModel(const std::shared_ptr<RPList>& tier);

    std::shared_ptr<plat::ScrollView> scrollView;
};

// Portrait tier row, 296 x 120.
class KXPorSponsorItemsCell final : public plat::TableViewCell, public KXJHSponsorTier {
public:
    explicit KXPorSponsorItemsCell(std::string reuseIdentifier = "KXPorSponsorItemsCell");
    PLAT_CLASS_NAME("KXPorSponsorItemsCell")
    void drawIt();
    void bindWithModel(const std::shared_ptr<RPList>& tier);

    std::shared_ptr<plat::ImageView> propsNameBg, propsImgBg;
    std::shared_ptr<plat::ScrollView> scrollView;
};

// ---- Pages -----------------------------------------------------------------------------------
struct KXJHSponsorLayout;
class KXJHSponsorRows;

// The page logic over either mall base: landscape shows the tiers as views side by side, portrait
// as rows of its own table.
template <class Base>
class KXJHSponsorPage : public Base {
public:
    static constexpr std::size_t kTierCount = 4;

    void drawIt() override;
    void binDataWithEvent(const std::string& event, const KXJHActivityData& data) override;
    void dayGiftImageClick() override;

    // The tier views (landscape) or the tiers the rows show (portrait).
    std::vector<std::conditional_t<Base::kIsLandscape, std::shared_ptr<KXSponsorItemsView>, std::shared_ptr<RPList>>>
        welfarecellArray;
    // Landscape only: the strip of tier views and the rule text under it.
    std::shared_ptr<plat::ScrollView> scrollView;
    std::shared_ptr<plat::Label> ruleContent;
    // Portrait only: the tier rows.
    std::shared_ptr<plat::TableView> tableView;
    const std::shared_ptr<KXResourcesPropsModel>& model() const { return model_; }

protected:
    explicit KXJHSponsorPage(std::string reuseIdentifier);

private:
    friend class KXJHSponsorRows;

    const KXJHSponsorLayout& layout_;
    std::shared_ptr<KXResourcesPropsModel> model_;
    // Portrait: the source of the table's rows, and the clock the rows share, new at each bind.
    std::shared_ptr<KXJHSponsorRows> rows_;
    std::shared_ptr<KXJHTierButtons::Clock> clock_ = std::make_shared<KXJHTierButtons::Clock>();
};

using KXSponsorVIPPropsCell = KXJHPageTwin<KXJHSponsorPage<KXPropsRightBaseCell>, "KXSponsorVIPPropsCell">;
using KXPorSponsorVIPPropsCell = KXJHPageTwin<KXJHSponsorPage<KXPorContentMallCell>, "KXPorSponsorVIPPropsCell">;

// Registers the sponsor pages (menu 14) with the props mall's content tables.
void KXJHRegisterSponsorPages();
