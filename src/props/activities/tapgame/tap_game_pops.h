#pragma once
// The tap game's two pop-ups. The chances pop-up lists how chances are earned, by online time
// and by cumulative recharge, one tab each, and claims every chance of the tab shown in one
// request ("/infinitebrush/getall"), then refills its rows from a fresh load of the activity and
// runs `getBlock` (the page reloads with the new chance count). The result pop-up shows the
// amount one game won. Both serve both orientations, sit on the key window over a cover whose
// taps do nothing, and are built per use. Main queue only.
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
#include "platform/ui/view.h"
#include "props/models/activity_models.h"
#include "props/requests/props_gifts_view_model.h"

// The tap game's activity id.
inline constexpr const char* kKXJHTapGameActivity = "20";

// One rule of the chances pop-up: its text and its status art (`is_get` 1 or 2, else 0).
class KXJHKXJHInfiniteSubCell final : public plat::TableViewCell {
public:
    explicit KXJHKXJHInfiniteSubCell(std::string reuseIdentifier = "KXJHKXJHInfiniteSubCell");
    PLAT_CLASS_NAME("KXJHKXJHInfiniteSubCell")

    void binTimeRuleData(std::shared_ptr<IRTime_rules> rule);
    void binPayRuleData(std::shared_ptr<IRPay_rules> rule);

    std::shared_ptr<plat::Label> contentLabel;
    std::shared_ptr<plat::ImageView> statusImage;
    std::shared_ptr<IRTime_rules> timemodel;
    std::shared_ptr<IRPay_rules> paymodel;

    // The status art of an `is_get` value.
    static std::string statusArt(std::int64_t isGet);

private:
    void show(const std::string& text, std::int64_t isGet);
};

class KXJHInfiniteRechargePopView final : public plat::View,
                                          public plat::TableViewDataSource,
                                          public plat::TableViewDelegate {
public:
    static std::shared_ptr<KXJHInfiniteRechargePopView> create();
    PLAT_CLASS_NAME("KXJHInfiniteRechargePopView")

    void drawIt();
    // Keeps the model and copies both rule lists into the rows; reloads the table.
    void bindModel(std::shared_ptr<KXJHInfiniteRechargeModel> model);
    void setUserInfo(std::shared_ptr<KXJSuperRoleModel> info) { userInfo_ = std::move(info); }
    void setViewModel(std::shared_ptr<KXJHPropsGiftsViewModel> viewModel) { viewModel_ = std::move(viewModel); }
    void setGetBlock(std::function<void()> block) { getBlock_ = std::move(block); }
    void show();

    // The online tab for `timeGetBtn`, the recharge tab for any other sender.
    void turnButtonClick(const plat::Button& sender);
    // Claims every chance of the tab shown ("1" online, "2" recharge). The pop-up stays open.
    void getButtonClick();
    // The close button: the cover, the close button and the pop-up leave, on the main queue.
    void dissmiss();

    bool onlineTabShown() const { return timeGetBtn->isSelected(); }
    const std::shared_ptr<KXJHInfiniteRechargeModel>& model() const { return model_; }
    const std::vector<std::shared_ptr<IRTime_rules>>& timeruleArray() const { return timeruleArray_; }
    const std::vector<std::shared_ptr<IRPay_rules>>& payruleArray() const { return payruleArray_; }
    std::shared_ptr<plat::Button> coverView() const { return presenter_.coverView(); }

    std::shared_ptr<plat::ImageView> backBg, timeline, payline;
    std::shared_ptr<plat::Button> closeBtn, timeGetBtn, payGetBtn, getBtn;
    std::shared_ptr<plat::TableView> tableView;

    long numberOfRowsInSection(plat::TableView&, long section) override;
    std::shared_ptr<plat::TableViewCell> cellForRowAtIndexPath(plat::TableView&, plat::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(plat::TableView&, plat::IndexPath) override;

private:
    std::shared_ptr<KXJHInfiniteRechargePopView> self() {
        return std::static_pointer_cast<KXJHInfiniteRechargePopView>(shared_from_this());
    }
    void takeRules(const KXJHInfiniteRechargeModel* model);
    // A fresh load of the activity, whose rules replace the rows.
    void reloadRules();

    KXJHPopPresenter presenter_{{KXJHPopStyle::Host::KeyWindow, plat::Color::rgb255(0, 0, 0, 0.3), 1.0}};
    std::shared_ptr<KXJHInfiniteRechargeModel> model_;
    std::shared_ptr<KXJSuperRoleModel> userInfo_;
    std::shared_ptr<KXJHPropsGiftsViewModel> viewModel_;
    std::function<void()> getBlock_;
    std::vector<std::shared_ptr<IRTime_rules>> timeruleArray_;
    std::vector<std::shared_ptr<IRPay_rules>> payruleArray_;
};

// The result of one game: "￥" and the amount it is given, two buttons that close it and run
// `closeBlock`.
class KXJHInfiniteSuccessView final : public plat::View {
public:
    static std::shared_ptr<KXJHInfiniteSuccessView> create();
    PLAT_CLASS_NAME("KXJHInfiniteSuccessView")

    void drawIt();
    // The amount as text, shown after the yuan sign unchanged.
    void bindModel(const std::string& amount);
    void setCloseBlock(std::function<void()> block) { closeBlock_ = std::move(block); }
    void show();
    // Both buttons: `closeBlock`, then the cover, the close button and the pop-up leave (on the
    // main queue; a second press before that does nothing).
    void dissmiss();

    std::shared_ptr<plat::Button> coverView() const { return presenter_.coverView(); }
    std::shared_ptr<plat::ImageView> backBg;
    std::shared_ptr<plat::Button> closeBtn, sureBtn;
    std::shared_ptr<plat::Label> moneyLabel;

private:
    std::shared_ptr<KXJHInfiniteSuccessView> self() {
        return std::static_pointer_cast<KXJHInfiniteSuccessView>(shared_from_this());
    }

    KXJHPopPresenter presenter_{{KXJHPopStyle::Host::KeyWindow, plat::Color::rgb255(0, 0, 0, 0.3), 1.0}};
    std::function<void()> closeBlock_;
};
