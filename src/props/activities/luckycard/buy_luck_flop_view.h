#pragma once
// The lucky card's token shop (activity 19): four buy buttons (one and ten platinum tokens, one
// and ten supreme tokens, reported to the page by index 0 to 3) under a caption naming each pair,
// and one row per online-time rule ("在线%ld分钟，可获得%ld个白金令牌。") whose claim button posts
// "/luckflop/get" (good id: the rule's minutes) and, on "200", turns to "已领取" and runs
// `getBlock`. The shop stays open until its close button; its cover takes no taps. Main queue only.
//
//   auto shop = KXJHBuyLuckFlopView::create();
//   shop->setBuyBlock([](long index) { ... });
//   shop->setRuleArray(rules);
//   shop->setGetBlock([] { ... });
//   shop->setUserInfo(role);
//   shop->setViewModel(viewModel);
//   shop->show();
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/pop_presenter.h"
#include "kit/role_model.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "props/frame/cell_event.h"
#include "props/frame/once_gate.h"
#include "props/models/activity_payloads.h"
#include "props/requests/props_gifts_view_model.h"

// The lucky-card activity's id: its menu, its refresh event and its purchases.
inline constexpr const char* kLuckyCardActivity = "19";

using KXJHTimeRules = std::vector<std::shared_ptr<LFTime_rules>>;

// One free-token row: the rule's text and its claim button, by `is_get` (1 "领 取", 2 "已领取",
// anything else "未达成"; only the first is live).
class KXJHLuckFlopSubViewCell final : public plat::TableViewCell {
public:
    // The row event of a claim.
    static constexpr long kClaimEvent = 12;

    explicit KXJHLuckFlopSubViewCell(std::string reuseIdentifier = "KXJHLuckFlopSubViewCell");
    PLAT_CLASS_NAME("KXJHLuckFlopSubViewCell")

    void binRuleData(const std::shared_ptr<LFTime_rules>& rule);
    // Event 12 with {"good_id": the minutes as text}.
    void getBtnClick();
    // The claimed look, without touch.
    void showClaimed();

    const std::shared_ptr<LFTime_rules>& model() const { return model_; }
    const KXJHEventHandlerBlock& eventHandlerBlock() const { return eventHandlerBlock_; }
    void setEventHandlerBlock(KXJHEventHandlerBlock block) { eventHandlerBlock_ = std::move(block); }
    std::shared_ptr<plat::Label> contentLabel;
    std::shared_ptr<plat::Button> getBtn;

private:
    std::shared_ptr<LFTime_rules> model_;
    KXJHEventHandlerBlock eventHandlerBlock_;
};

class KXJHBuyLuckFlopView final : public plat::View, public plat::TableViewDataSource, public plat::TableViewDelegate {
public:
    // `new`: laid out (`drawIt`) for the orientation of the moment.
    static std::shared_ptr<KXJHBuyLuckFlopView> create();
    PLAT_CLASS_NAME("KXJHBuyLuckFlopView")

    void drawIt();
    void setBuyBlock(std::function<void(long index)> block) { buyBlock_ = std::move(block); }
    void setGetBlock(std::function<void()> block) { getBlock_ = std::move(block); }
    // The rows to show; read by the table when it is first shown.
    void setRuleArray(KXJHTimeRules rules);
    void setUserInfo(std::shared_ptr<KXJSuperRoleModel> info) { userInfo_ = std::move(info); }
    void setViewModel(std::shared_ptr<KXJHPropsGiftsViewModel> model) { viewModel_ = std::move(model); }
    void show();
    void dissmiss();
    // `buyBlock` with the button's index; any other sender does nothing.
    void buyButtonClick(const plat::Button& sender);

    const KXJHTimeRules& listArray() const { return listArray_; }
    std::shared_ptr<plat::Button> coverView() const { return presenter_.coverView(); }
    std::shared_ptr<plat::ImageView> backBg;
    std::shared_ptr<plat::Button> closeBtn, baijin_one, baijin_ten, zhizun_one, zhizun_ten;
    std::shared_ptr<plat::Label> baijinCaption, zhizunCaption;
    std::shared_ptr<plat::TableView> tableView;

    long numberOfRowsInSection(plat::TableView&, long section) override;
    std::shared_ptr<plat::TableViewCell> cellForRowAtIndexPath(plat::TableView& table, plat::IndexPath path) override;
    std::optional<double> heightForRowAtIndexPath(plat::TableView&, plat::IndexPath) override;

private:
    std::shared_ptr<KXJHBuyLuckFlopView> self() {
        return std::static_pointer_cast<KXJHBuyLuckFlopView>(shared_from_this());
    }
    // Claims the rule the row was bound to.
    void claim(const std::shared_ptr<KXJHLuckFlopSubViewCell>& row, const std::shared_ptr<LFTime_rules>& rule);
    void markClaimed(const std::shared_ptr<LFTime_rules>& rule);

    KXJHPopPresenter presenter_{{KXJHPopStyle::Host::KeyWindow, plat::Color::rgb255(0, 0, 0, 0.3), 1.0}};
    KXJHTimeRules ruleArray_, listArray_;
    std::shared_ptr<KXJSuperRoleModel> userInfo_;
    std::shared_ptr<KXJHPropsGiftsViewModel> viewModel_;
    std::shared_ptr<KXJHOnceGate> claimGate_ = KXJHOnceGate::create();
    std::function<void(long)> buyBlock_;
    std::function<void()> getBlock_;
};
