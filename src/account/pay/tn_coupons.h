/*
 * Declares the voucher record, the card that displays it and the controller that lists the cards.
 * One shared model object runs through all three: the controller keeps it in its list, a cell
 * holds it while showing it, and the block receives that same pointer. The cell and the controller
 * each have a block of the same type; the cell's leads to choose, and the controller's leads out
 * to whoever presented the picker.
 */
#pragma once
// The voucher picker over the pay sheet: the player's vouchers that may apply to the order amount
// ("pay/getcoupons"), one card each; a card's button hands its record to the sheet once and
// closes the picker. Scene "TNCouponsVC" of the storyboard "TNNewPayVC", cells from the nib
// "TNCouponsCell". Main thread.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/json.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"

// All fields are kept as text, amounts included, so they are displayed as received and a numeric
// use must parse them first.
struct TNCouponsModel {
    std::string gamename, cid, coupon_name, pay_money, coupon_money, av_time, av, gid;
    // Copies the eight keys; "cid", "pay_money" and "coupon_money" as their "%@" text.
    static std::shared_ptr<TNCouponsModel> initWithDictionary(const plat::Json& dic);
};

using TNCouponsBlock = std::function<void(const std::shared_ptr<TNCouponsModel>&)>;

class TNCouponsCell : public plat::TableViewCell {
public:
    static constexpr const char* kNibName = "TNCouponsCell";
    // layoutSubviews takes 12 off the height, so a content area this tall gives a card of 88.
    static constexpr double kRowHeight = 100;

    explicit TNCouponsCell(std::string reuseIdentifier = kNibName);
    PLAT_CLASS_NAME("TNCouponsCell")

    void setModel(std::shared_ptr<TNCouponsModel> model);
    const std::shared_ptr<TNCouponsModel>& model() const { return model_; }
    // Replaces any earlier block, which lets a reused cell be wired again without pressing through
    // twice.
    void setCouponsBlock(TNCouponsBlock block) { couponsBlock_ = std::move(block); }
    void btnClick();

    std::shared_ptr<plat::Label> nameL() const { return nameL_; }
    std::shared_ptr<plat::Label> couponsL() const { return couponsL_; }
    std::shared_ptr<plat::Label> moneyL() const { return moneyL_; }
    std::shared_ptr<plat::Label> timeL() const { return timeL_; }
    std::shared_ptr<plat::Label> showL() const { return showL_; }
    std::shared_ptr<plat::Button> btn() const { return btn_; }
    std::shared_ptr<plat::View> bgView() const { return bgView_; }

    void layoutSubviews() override;

private:
    std::shared_ptr<plat::Label> nameL_, couponsL_, moneyL_, timeL_, showL_;
    std::shared_ptr<plat::Button> btn_;
    std::shared_ptr<plat::View> bgView_, stripe_;
    // Shared with the controller's list, so the record outlives a reload for as long as a cell
    // still shows it.
    std::shared_ptr<TNCouponsModel> model_;
    TNCouponsBlock couponsBlock_;
};

class TNCouponsVC : public plat::ViewController, public plat::TableViewDataSource, public plat::TableViewDelegate {
public:
    static constexpr const char* kSceneIdentifier = "TNCouponsVC";
    PLAT_CLASS_NAME("TNCouponsVC")

    const std::string& money() const { return money_; }
    // loadData sends this amount while the view loads; setting it later does not fetch the list
    // again.
    void setMoney(std::string money) { money_ = std::move(money); }
    void setCouponsBlock(TNCouponsBlock block) { couponsBlock_ = std::move(block); }
    const std::vector<std::shared_ptr<TNCouponsModel>>& dataSource() const { return dataSource_; }

    std::shared_ptr<plat::View> couponsView() const { return couponsView_; }
    std::shared_ptr<plat::TableView> tableView() const { return tableView_; }
    double left() const { return left_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    bool shouldAutorotate() const override { return false; }

    void loadData();
    void doCancel();
    void goToGameBox();
    // A card's choice: the sheet's block once, then the picker closes.
    void choose(const std::shared_ptr<TNCouponsModel>& model);

    // The section argument is ignored: every section would report the full list.
    long numberOfRowsInSection(plat::TableView&, long) override { return static_cast<long>(dataSource_.size()); }
    std::shared_ptr<plat::TableViewCell> cellForRowAtIndexPath(plat::TableView& table,
                                                               plat::IndexPath indexPath) override;

private:
    std::string money_;
    TNCouponsBlock couponsBlock_;
    // Filled in reply order, and the row number is the index into it.
    std::vector<std::shared_ptr<TNCouponsModel>> dataSource_;
    std::shared_ptr<plat::View> couponsView_;
    std::shared_ptr<plat::TableView> tableView_;
    std::shared_ptr<plat::Label> titleL_, emptyL_;
    std::shared_ptr<plat::Button> closeBtn_, boxBtn_;
    double left_ = 10;
    // Turns true with the first accepted choice and then blocks further ones.
    bool chosen_ = false;
};
