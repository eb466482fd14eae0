#pragma once
// Bookings: the booking list "游戏预约" (TNSuOrderVC, paged "Sdkhome/bookinglist") and the
// player's own "我的预约" (TNSuMyOrderVC, paged "Sdkhome/mybookinglist"), one row for both
// (TNSuOrderCell); a tap on any row opens the box application's web address. Main thread.
#include <memory>
#include <string>

#include "account/centre/tn_stamped_list_vc.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

class TNSuOrderCell : public plat::TableViewCell {
public:
    static constexpr const char* kNibName = "TNSuOrderCell";
    explicit TNSuOrderCell(std::string reuseIdentifier = kNibName);
    PLAT_CLASS_NAME("TNSuOrderCell")
    static std::shared_ptr<TNSuOrderCell> fromNib();
    void awakeFromNib() {}

    void setModel(const plat::Json& model);
    const plat::Json& model() const { return model_; }
    void layoutSubviews() override;

    std::shared_ptr<plat::ImageView> iconView() const { return iconView_.lock(); }
    std::shared_ptr<plat::Label> nameL() const { return nameL_.lock(); }
    std::shared_ptr<plat::Label> showL() const { return showL_.lock(); }
    std::shared_ptr<plat::Label> tagL() const { return tagL_.lock(); }
    // The welfare tag with view tag 10 + i.
    std::shared_ptr<plat::Label> welfareTag(int i) const;

private:
    std::weak_ptr<plat::ImageView> iconView_;
    std::weak_ptr<plat::Label> nameL_, showL_, tagL_;
    plat::Json model_ = plat::Json::object();
};

// What both booking lists share: the row, the request and the tap.
class TNSuOrderListVC : public TNStampedListVC {
public:
    void viewWillLayoutSubviews() override;
    std::shared_ptr<plat::TableViewCell> cellForRowAtIndexPath(plat::TableView& table, plat::IndexPath path) override;
    std::optional<double> heightForRowAtIndexPath(plat::TableView&, plat::IndexPath) override { return 90; }
    void didSelectRowAtIndexPath(plat::TableView& table, plat::IndexPath path) override;

protected:
    void setUpList(const char* title, const std::shared_ptr<plat::View>& right);
    plat::Json listParameters(std::int32_t pagecode) const override;
};

class TNSuOrderVC : public TNSuOrderListVC {
public:
    static constexpr const char* kSceneIdentifier = "TNSuOrderVC";
    static constexpr const char* kTitle = "游戏预约";
    PLAT_CLASS_NAME("TNSuOrderVC")
    void viewDidLoad() override;
    const std::shared_ptr<plat::Button>& navBtn();
    void goToMyOrderVc();

protected:
    std::string listPath() const override;

private:
    std::shared_ptr<plat::Button> navBtn_;
};

class TNSuMyOrderVC : public TNSuOrderListVC {
public:
    static constexpr const char* kTitle = "我的预约";
    PLAT_CLASS_NAME("TNSuMyOrderVC")
    void viewDidLoad() override;

protected:
    void _initUI() { setUpList(kTitle, nullptr); }
    std::string listPath() const override;
};
