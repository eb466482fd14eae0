#pragma once
// TNWelfareVC: the welfare hub's first page ("Sdkdetail/fuli"): the rebate card with its button to
// the customer-service tab, the VIP table (folded to four rows when long) and the welfare text
// (folded to three lines when it runs to four or more). The constraint constants the code sets
// (tableViewH, tableViewBottom, fuliH, fuliBottom) are members the layout reads. TNShowLabel
// measures its text; TNWelfareVipCell is a VIP row. Main thread.
#include <cstdint>
#include <memory>

#include "account/centre/tn_card_table_page.h"
#include "platform/foundation/json.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"

class TNShowLabel : public plat::Label {
public:
    PLAT_CLASS_NAME("TNShowLabel")
    // Keeps the origin and width, and lets the text run to any number of lines.
    void setFrame(const plat::Rect& frame);
    void setText(std::string text);
    double w() const { return w_; }
    void setW(double w) { w_ = w; }
    std::int32_t maxHeight() const { return maxHeight_; }
    std::int32_t rows() const { return rows_; }
    // The font's line height, rounded up.
    double lineHeightUp() const;

private:
    double x_ = 0, y_ = 0, width_ = 0;
    double w_ = 0;
    std::int32_t maxHeight_ = 0;
    std::int32_t rows_ = 0;
};

class TNWelfareVipCell : public plat::TableViewCell {
public:
    static constexpr const char* kNibName = "TNWelfareVipCell";
    explicit TNWelfareVipCell(std::string reuseIdentifier = kNibName);
    PLAT_CLASS_NAME("TNWelfareVipCell")
    void setDic(const plat::Json& dic);
    const plat::Json& dic() const { return dic_; }
    void setIsFirst(bool first);
    bool isFirst() const { return isFirst_; }
    void layoutSubviews() override;

private:
    plat::Json dic_ = plat::Json::object();
    bool isFirst_ = false;
};

class TNWelfareVC : public TNCardTablePage {
public:
    static constexpr const char* kSceneIdentifier = "TNWelfareVC";
    static constexpr const char* kPath = "Sdkdetail/fuli";
    static constexpr double kRowHeight = 44;
    static constexpr double kFoldedTable = 176;     // four rows
    static constexpr double kFoldButtonSpace = 44;  // room for a fold button under its block
    static constexpr double kNoButtonSpace = 16;

    static std::shared_ptr<TNWelfareVC> fromScene();
    PLAT_CLASS_NAME("TNWelfareVC")

    void loadView() override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void loadData();
    void doFanliBtnClick();
    void doVipBtnClick();
    void showFuliOrClose();

    std::shared_ptr<plat::View> fanliView() const { return fanliView_.lock(); }
    std::shared_ptr<plat::Label> fanliL() const { return fanliL_.lock(); }
    std::shared_ptr<plat::Button> fanliBtn() const { return fanliBtn_.lock(); }
    std::shared_ptr<plat::View> vipView() const { return vipView_.lock(); }
    std::shared_ptr<plat::Button> vipBtn() const { return vipBtn_.lock(); }
    std::shared_ptr<plat::View> fuliView() const { return fuliView_.lock(); }
    std::shared_ptr<TNShowLabel> fuliL() const { return fuliL_.lock(); }
    std::shared_ptr<plat::Button> fuliBtn() const { return fuliBtn_.lock(); }
    double tableViewBottom() const { return tableViewBottom_; }
    double fuliH() const { return fuliH_; }
    double fuliBottom() const { return fuliBottom_; }

    std::shared_ptr<plat::TableViewCell> cellForRowAtIndexPath(plat::TableView& table, plat::IndexPath path) override;

private:
    void _initUI();
    std::weak_ptr<plat::View> fanliView_;
    std::weak_ptr<plat::Label> fanliTitle_;
    std::weak_ptr<plat::Label> fanliL_;
    std::weak_ptr<plat::Button> fanliBtn_;
    std::weak_ptr<plat::View> vipView_;
    std::weak_ptr<plat::Label> vipTitle_;
    std::weak_ptr<plat::Button> vipBtn_;
    std::weak_ptr<plat::View> fuliView_;
    std::weak_ptr<plat::Label> fuliTitle_;
    std::weak_ptr<TNShowLabel> fuliL_;
    std::weak_ptr<plat::Button> fuliBtn_;
    double tableViewBottom_ = kFoldButtonSpace;
    double fuliH_ = 0;
    double fuliBottom_ = kFoldButtonSpace;
};
