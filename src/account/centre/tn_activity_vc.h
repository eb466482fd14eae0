#pragma once
// TNActivityVC: the welfare hub's activity list ("Sdkdetail/gameActivity", paged, with a pull-down
// header); a card per activity, an empty-state picture when the first page has none, and a tap
// opens the activity's "openurl" in the account web page. TNActivityCell is its row. Main thread.
#include <memory>

#include "account/centre/tn_stamped_list_vc.h"
#include "platform/foundation/json.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

class TNActivityCell : public plat::TableViewCell {
public:
    static constexpr const char* kNibName = "TNActivityCell";
    explicit TNActivityCell(std::string reuseIdentifier = kNibName);
    PLAT_CLASS_NAME("TNActivityCell")
    // The nib's look: card, tag, title, time and picture.
    static std::shared_ptr<TNActivityCell> fromNib();
    // The row's height for a table width (the card sizes itself from the width).
    static double heightForWidth(double width);

    void setDic(const plat::Json& dic);
    const plat::Json& dic() const { return dic_; }
    void layoutSubviews() override;
    void awakeFromNib() {}

protected:
    // The picture's height in a card of that width.
    virtual double pictureHeightFor(double cardWidth) const;

public:
    std::shared_ptr<plat::View> bgView() const { return bgView_.lock(); }
    std::shared_ptr<plat::Label> nameL() const { return nameL_.lock(); }
    std::shared_ptr<plat::Label> tagL() const { return tagL_.lock(); }
    std::shared_ptr<plat::Label> timeL() const { return timeL_.lock(); }
    std::shared_ptr<plat::ImageView> picView() const { return picView_.lock(); }

private:
    std::weak_ptr<plat::View> bgView_;
    std::weak_ptr<plat::Label> nameL_;
    std::weak_ptr<plat::Label> tagL_;
    std::weak_ptr<plat::Label> timeL_;
    std::weak_ptr<plat::ImageView> picView_;
    std::weak_ptr<plat::View> picClip_;
    plat::Json dic_ = plat::Json::object();
};

class TNActivityVC : public TNStampedListVC {
public:
    static constexpr const char* kPath = "Sdkdetail/gameActivity";
    static constexpr const char* kEmptyText = "此游戏暂无活动，敬请期待哦~";
    PLAT_CLASS_NAME("TNActivityVC")

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    std::shared_ptr<plat::TableViewCell> cellForRowAtIndexPath(plat::TableView& table, plat::IndexPath path) override;
    std::optional<double> heightForRowAtIndexPath(plat::TableView& table, plat::IndexPath) override;
    void didSelectRowAtIndexPath(plat::TableView& table, plat::IndexPath path) override;

    const std::shared_ptr<plat::View>& tempView();
    void setTempView(std::shared_ptr<plat::View> view) { tempView_ = std::move(view); }

protected:
    // The list's set-up and first load; its path and its empty-list notice.
    virtual void _initUI();
    std::string listPath() const override { return kPath; }
    virtual const char* emptyText() const { return kEmptyText; }
    // The list request's keys, in the order they are posted.
    plat::Json listParameters(std::int32_t pagecode) const override;
    // An empty first page shows the empty-list notice over the table.
    void firstPageTaken() override;

private:
    std::shared_ptr<plat::View> tempView_;
};
