#pragma once
// The ledgers (TNSuBillVC): platform coins, vouchers or star coins, income on the first tab and
// spending on the second, with a type filter where the ledger has one. Every tab or filter change
// loads the first page of the new state; rows of an older state never replace newer ones, and a
// row's sign is that of the tab its rows were loaded for. TNSuBillCell is its row. Main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "account/centre/tn_stamped_list_vc.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown_menu.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

class TNSuBillCell : public plat::TableViewCell {
public:
    static constexpr const char* kNibName = "TNSuBillCell";
    explicit TNSuBillCell(std::string reuseIdentifier = kNibName);
    PLAT_CLASS_NAME("TNSuBillCell")
    static std::shared_ptr<TNSuBillCell> fromNib();
    void awakeFromNib() {}

    void setDic(const plat::Json& dic);
    const plat::Json& dic() const { return dic_; }
    void setIsGet(bool isGet);
    bool isGet() const { return isGet_; }
    void layoutSubviews() override;

    std::shared_ptr<plat::Label> timeL() const { return timeL_.lock(); }
    std::shared_ptr<plat::Label> numL() const { return numL_.lock(); }
    std::shared_ptr<plat::Label> extL() const { return extL_.lock(); }

private:
    bool isGet_ = false;
    plat::Json dic_ = plat::Json::object();
    std::weak_ptr<plat::Label> timeL_, numL_, extL_;
};

class TNSuBillVC : public TNStampedListVC, public plat::DropdownMenuDataSource, public plat::DropdownMenuDelegate {
public:
    static constexpr const char* kSceneIdentifier = "TNSuBillVC";
    static constexpr const char* kPtbScene = "TNSuBillVC.ptb";
    static constexpr const char* kStarsScene = "TNSuBillVC.stars";
    PLAT_CLASS_NAME("TNSuBillVC")
    // The storyboard scene: its header area with the tabs, the indicator and the currency label.
    static std::shared_ptr<TNSuBillVC> fromScene();

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    bool isStars() const { return isStars_; }
    void setIsStars(bool value) { isStars_ = value; }
    bool isPtb() const { return isPtb_; }
    void setIsPtb(bool value) { isPtb_ = value; }

    void doTypeBtnClick(plat::Button& button);

    std::shared_ptr<plat::TableViewCell> cellForRowAtIndexPath(plat::TableView& table, plat::IndexPath path) override;
    std::optional<double> heightForRowAtIndexPath(plat::TableView&, plat::IndexPath) override { return 45; }

    long numberOfOptionsInDropdownMenu(plat::DropdownMenu&) override { return static_cast<long>(menuArr_.size()); }
    double dropdownMenuHeightForOptionAtIndex(plat::DropdownMenu&, long) override { return 30; }
    std::string dropdownMenuTitleForOptionAtIndex(plat::DropdownMenu&, long index) override;
    void dropdownMenuDidSelectOptionAtIndexOptionTitle(plat::DropdownMenu&, long index,
                                                       const std::string& title) override;

    std::shared_ptr<plat::View> bgView() const { return bgView_; }
    std::shared_ptr<plat::Button> oneBtn() const { return oneBtn_; }
    std::shared_ptr<plat::Button> twoBtn() const { return twoBtn_; }
    std::shared_ptr<plat::View> indicator() const { return indicator_; }
    std::shared_ptr<plat::Button> nowBtn() const { return nowBtn_.lock(); }
    std::shared_ptr<plat::Label> showL() const { return showL_; }
    const std::shared_ptr<plat::DropdownMenu>& menu();
    const std::vector<std::string>& menuArr() const { return menuArr_; }
    const std::string& url() const { return url_; }
    std::int64_t flag() const { return flag_; }
    // Whether the rows on screen were loaded for the income tab.
    bool rowsAreIncome() const { return rowsIncome_; }

protected:
    void _initUI();
    std::string listPath() const override { return url_; }
    plat::Json listParameters(std::int32_t pagecode) const override;
    TNPagedList::ReplyKeys replyKeys() const override { return {"c"}; }
    void firstPageAsked() override { askedIncome_ = nowBtn() == oneBtn_; }
    void firstPageTaken() override { rowsIncome_ = askedIncome_; }

private:
    void makeScene();
    bool isStars_ = false;
    bool isPtb_ = false;
    std::shared_ptr<plat::View> bgView_;
    std::shared_ptr<plat::Button> oneBtn_, twoBtn_;
    std::shared_ptr<plat::View> indicator_;
    std::weak_ptr<plat::Button> nowBtn_;
    std::shared_ptr<plat::DropdownMenu> menu_;
    std::vector<std::string> menuArr_;
    std::string url_;
    std::int64_t flag_ = 1;
    std::shared_ptr<plat::Label> showL_;
    bool askedIncome_ = true;
    bool rowsIncome_ = true;
};
