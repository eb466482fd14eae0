/*
 * Declares two pairs of a list controller and its row cell. Each controller supplies the path,
 * parameters and cells, and inherits the loading and the row storage from TNStampedListVC. The
 * cells take one record at a time through setModel and hold their labels weakly. Claiming changes
 * the controller's stored records first and the table after that, so the records decide what is
 * shown.
 */
#pragma once
// Vouchers: the claim list "抵扣券领取" (TNSuCouponVC: one page, "Sdkdetail/couponlists"; claim
// one by tapping a row, claim all from the page's button, both over the scrambled transport) and
// "我的抵扣券" (TNSuMyCouponVC: usable and unusable tabs, paged "Sdkhome/mycoupon"). A voucher
// record (TNSuCouponModel) is a reply dictionary read through its keys; absent values read as
// the empty text. Claim replies name their voucher by its "cid": a reply whose voucher is no
// longer listed (claim all emptied the list) only shows its toast. Main thread.
#include <memory>
#include <string>

#include "account/centre/tn_stamped_list_vc.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

// A row of the claim list. It knows nothing of claiming: the controller hides it when its voucher
// is taken.
class TNSuCouponCell : public plat::TableViewCell {
public:
    static constexpr const char* kNibName = "TNSuCouponCell";
    explicit TNSuCouponCell(std::string reuseIdentifier = kNibName);
    PLAT_CLASS_NAME("TNSuCouponCell")
    static std::shared_ptr<TNSuCouponCell> fromNib();
    void awakeFromNib();

    // Main thread only. Replaces the record and all four texts, so nothing of an earlier row
    // remains after reuse.
    void setModel(const plat::Json& model);
    const plat::Json& model() const { return model_; }
    void layoutSubviews() override;

    // This and the label getters return null once the view is gone.
    std::shared_ptr<plat::ImageView> bgPic() const { return bgPic_.lock(); }
    std::shared_ptr<plat::Label> moneyL() const { return moneyL_.lock(); }
    std::shared_ptr<plat::Label> manL() const { return manL_.lock(); }
    std::shared_ptr<plat::Label> showL() const { return showL_.lock(); }
    std::shared_ptr<plat::Label> timeL() const { return timeL_.lock(); }

private:
    std::weak_ptr<plat::ImageView> bgPic_;
    std::weak_ptr<plat::Label> moneyL_, manL_, showL_, timeL_;
    plat::Json model_ = plat::Json::object();
};

// Claimed vouchers stay in the data source, marked by is_get, and are shown as hidden rows of no
// height.
class TNSuCouponVC : public TNStampedListVC {
public:
    static constexpr const char* kSceneIdentifier = "TNSuCouponVC";
    static constexpr const char* kTitle = "抵扣券领取";
    // Shown after a single claim and after a claim of all.
    static constexpr const char* kClaimed = "领取成功";
    static constexpr const char* kServerError = "服务器错误";
    PLAT_CLASS_NAME("TNSuCouponVC")
    static std::shared_ptr<TNSuCouponVC> fromScene();

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    // Left empty because the list has one page, so there is nothing to add at its end.
    void tableViewDidTriggerFooterRefresh() override {}

    std::shared_ptr<plat::TableViewCell> cellForRowAtIndexPath(plat::TableView& table, plat::IndexPath path) override;
    std::optional<double> heightForRowAtIndexPath(plat::TableView& table, plat::IndexPath path) override;
    void didSelectRowAtIndexPath(plat::TableView& table, plat::IndexPath path) override;

    const std::shared_ptr<plat::Button>& navBtn();
    void goToMyCouponVC();
    void getAllCoupons();
    void goToBox();

    // The scene's claim-all control and box-app link.
    std::shared_ptr<plat::Button> allBtn() const { return allBtn_; }
    std::shared_ptr<plat::Button> boxBtn() const { return boxBtn_; }

protected:
    // Called from viewDidLoad; it builds the bands and then starts the load.
    void _initUI();
    std::string listPath() const override;
    plat::Json listParameters(std::int32_t pagecode) const override;
    TNPagedList::ReplyKeys replyKeys() const override { return {"c", "data", "", ""}; }
    void firstPageTaken() override;

private:
    // Marks the voucher with this id as claimed and reloads its row; an id not in the list is
    // ignored.
    void claimed(const std::string& cid);
    // Null until navBtn() is first called. The three members below are null until _initUI has run.
    std::shared_ptr<plat::Button> navBtn_;
    std::shared_ptr<plat::View> headView_;
    std::shared_ptr<plat::Button> allBtn_;
    std::shared_ptr<plat::Button> boxBtn_;
};

// A row of the user's own vouchers. It needs both setModel for the texts and setStatus for the
// picture, as neither does the other's part.
class TNSuMyCouponCell : public plat::TableViewCell {
public:
    static constexpr const char* kNibName = "TNSuMyCouponCell";
    explicit TNSuMyCouponCell(std::string reuseIdentifier = kNibName);
    PLAT_CLASS_NAME("TNSuMyCouponCell")
    static std::shared_ptr<TNSuMyCouponCell> fromNib();
    void awakeFromNib();

    void setModel(const plat::Json& model);
    const plat::Json& model() const { return model_; }
    // Picks between the two pictures loaded by awakeFromNib, so that has to run first.
    void setStatus(const std::string& status);
    const std::string& status() const { return status_; }
    void layoutSubviews() override;

    std::shared_ptr<plat::ImageView> bgPic() const { return bgPic_.lock(); }
    std::shared_ptr<plat::Label> moneyL() const { return moneyL_.lock(); }
    std::shared_ptr<plat::Label> manL() const { return manL_.lock(); }
    std::shared_ptr<plat::Label> showL() const { return showL_.lock(); }
    std::shared_ptr<plat::Label> nameL() const { return nameL_.lock(); }
    std::shared_ptr<plat::Label> timeL() const { return timeL_.lock(); }
    const std::shared_ptr<plat::Image>& image0() const { return image0_; }
    const std::shared_ptr<plat::Image>& image1() const { return image1_; }

private:
    // Held strongly, because the image view shows just one of them at a time.
    std::shared_ptr<plat::Image> image0_, image1_;
    std::weak_ptr<plat::ImageView> bgPic_;
    std::weak_ptr<plat::Label> moneyL_, manL_, showL_, nameL_, timeL_;
    plat::Json model_ = plat::Json::object();
    std::string status_;
};

// One table serves both tabs: a tap changes status_ and loads the list again.
class TNSuMyCouponVC : public TNStampedListVC {
public:
    static constexpr const char* kTitle = "我的抵扣券";
    PLAT_CLASS_NAME("TNSuMyCouponVC")

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    std::shared_ptr<plat::TableViewCell> cellForRowAtIndexPath(plat::TableView& table, plat::IndexPath path) override;
    std::optional<double> heightForRowAtIndexPath(plat::TableView&, plat::IndexPath) override { return 100; }

    // Creates the tab strip on first use, along with indicator_ and nowBtn_, which are null before
    // that.
    const std::shared_ptr<plat::View>& topView();
    std::shared_ptr<plat::View> indicator() const { return indicator_.lock(); }
    std::shared_ptr<plat::Button> nowBtn() const { return nowBtn_.lock(); }
    const std::string& status() const { return status_; }
    // Expects a button of the tab strip, since the tag decides the status, and one owned by a
    // shared_ptr.
    void btnClick(plat::Button& button);

protected:
    void _initUI();
    std::string listPath() const override;
    plat::Json listParameters(std::int32_t pagecode) const override;

private:
    std::shared_ptr<plat::View> topView_;
    // This and nowBtn_ are weak because the strip owns the line and the buttons as subviews.
    std::weak_ptr<plat::View> indicator_;
    std::weak_ptr<plat::Button> nowBtn_;
    std::string status_ = "1";
};
