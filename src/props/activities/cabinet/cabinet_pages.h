#pragma once
// The resource cabinet pages (activity 11), one logic over the two mall bases: the landscape page
// over a two-by-two grid of item buttons with the selected item's detail panel (name, picture,
// reward lists, state buttons), and the portrait page with a list of item buttons, the selected
// item's prize grids and its state buttons. Both bind the same way: one to four items (none, or
// more than four, show the ended notice), the selection kept across binds, a countdown per item
// waiting for its free activation. Events: 1 with the menu id after a claim or the daily gift, 1
// with an item's ID when its countdown ends, 7 with the selected item for a paid activation. Main
// queue only.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "props/activities/cabinet/activation_tier.h"
#include "props/activities/cabinet/cabinet_buttons.h"
#include "props/frame/page_cells.h"
#include "props/models/activity_models.h"

// What both cabinet pages hold and how they bind; the two pages place and fill it.
class KXJHCabinetState {
public:
    static constexpr std::size_t kItemCount = 4;

    std::vector<std::shared_ptr<KXJHResourceItemButton>> welfarecellArray;
    // The buttons whose item counted down to its free activation at the last bind.
    std::vector<std::shared_ptr<KXJHResourceItemButton>> timecellArray;
    std::shared_ptr<KXJHTierButtons> tierButtons;
    std::shared_ptr<RPList> selectmodel;
    std::shared_ptr<KXResourcesPropsModel> model;

    const std::shared_ptr<KXJHResourceItemButton>* selectedButton() const;
    // The prize tiles of a portrait prize grid, in order.
    static std::vector<std::shared_ptr<KXPorPropsBtn>> tiles(const plat::ScrollView& grid);
};

struct KXJHCabinetLayout;

// The page logic over either mall base: landscape lays the items out as a grid with the selected
// item's detail panel beside it, portrait as a list with the selected item's prize grids.
template <class Base>
class KXJHCabinetPage : public Base, public KXJHCabinetState {
public:
    void drawIt() override;
    void binDataWithEvent(const std::string& event, const KXJHActivityData& data) override;
    void dayGiftImageClick() override;
    void tapResourcePropsView(const std::shared_ptr<KXJHResourceItemButton>& button);
    void stateBtnClick() { tierButtons->stateBtnClick(); }

    std::shared_ptr<plat::Button> stateBtn() const { return tierButtons->stateBtn; }
    std::shared_ptr<plat::Button> disableBtn() const { return tierButtons->disableBtn; }
    std::shared_ptr<plat::Label> countLabel() const { return tierButtons->countLabel; }

    std::shared_ptr<plat::ImageView> descBg;
    // Landscape only: the detail panel's texts, picture and reward lists.
    std::shared_ptr<plat::Label> ruleContent, propsName;
    std::shared_ptr<plat::ImageView> propsImg;
    std::unique_ptr<KXJHTierPrizeLists> prizes;
    // Portrait only: the item list and the two prize grids.
    std::shared_ptr<plat::ImageView> leftBg;
    std::shared_ptr<plat::ScrollView> leftScrollView, getnowScrollView, getdayScrollView;

protected:
    explicit KXJHCabinetPage(std::string reuseIdentifier);

private:
    const KXJHCabinetLayout& layout_;
    // Where the selected item's rule shows: the landscape panel's text, the portrait base's tips.
    std::shared_ptr<plat::Label> ruleText_;
};

using KXResourceCabinetCell = KXJHPageTwin<KXJHCabinetPage<KXPropsRightBaseCell>, "KXResourceCabinetCell">;
using KXPorResourceCabinetCell = KXJHPageTwin<KXJHCabinetPage<KXPorContentMallCell>, "KXPorResourceCabinetCell">;

// The items (or tiers) of an activity model of 11 or 14; none without a model.
const std::vector<std::shared_ptr<RPList>>& KXJHActivationTiers(const KXResourcesPropsModel* model);

// Registers the resource cabinet's pages (menu 11) with the props mall's content tables.
void KXJHRegisterCabinetPages();
