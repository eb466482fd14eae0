#pragma once
// The message centre "消息中心" (TNUserMsgVC, paged "Mynews/listnews"): an unread message shows a
// dot; a tap opens its page and, when unread, marks it read ("Mynews/news"). The opener's
// refreshBlock lowers its unread count: once per message, on its first change to read, however
// many marks were sent or accepted for it. Main thread.
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "account/centre/tn_stamped_list_vc.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

class TNUserMsgCell : public plat::TableViewCell {
public:
    static constexpr const char* kNibName = "TNUserMsgCell";
    explicit TNUserMsgCell(std::string reuseIdentifier = kNibName);
    PLAT_CLASS_NAME("TNUserMsgCell")
    static std::shared_ptr<TNUserMsgCell> fromNib();
    void awakeFromNib() {}

    void setModel(const plat::Json& model);
    const plat::Json& model() const { return model_; }
    void layoutSubviews() override;

    std::shared_ptr<plat::ImageView> iconView() const { return iconView_.lock(); }
    std::shared_ptr<plat::Label> nameL() const { return nameL_.lock(); }
    std::shared_ptr<plat::Label> timeL() const { return timeL_.lock(); }
    std::shared_ptr<plat::Label> showL() const { return showL_.lock(); }
    std::shared_ptr<plat::View> pointView() const { return pointView_.lock(); }

private:
    std::weak_ptr<plat::ImageView> iconView_;
    std::weak_ptr<plat::Label> nameL_, timeL_, showL_;
    std::weak_ptr<plat::View> pointView_;
    plat::Json model_ = plat::Json::object();
};

class TNUserMsgVC : public TNStampedListVC {
public:
    static constexpr const char* kSceneIdentifier = "TNUserMsgVC";
    static constexpr const char* kTitle = "消息中心";
    PLAT_CLASS_NAME("TNUserMsgVC")

    void viewDidLoad() override;

    std::shared_ptr<plat::TableViewCell> cellForRowAtIndexPath(plat::TableView& table, plat::IndexPath path) override;
    std::optional<double> heightForRowAtIndexPath(plat::TableView&, plat::IndexPath) override { return 82; }
    void didSelectRowAtIndexPath(plat::TableView& table, plat::IndexPath path) override;

    // The read mark of the message `model` (its row is found again by id when the reply comes).
    void readNewsWithModel(const plat::Json& model);

    const std::function<void()>& refreshBlock() const { return refreshBlock_; }
    void setRefreshBlock(std::function<void()> block) { refreshBlock_ = std::move(block); }

protected:
    void _initUI();
    std::string listPath() const override;
    plat::Json listParameters(std::int32_t pagecode) const override;
    TNPagedList::ReplyKeys replyKeys() const override { return {"", "c", "nowpage", "allnum"}; }

private:
    void markedRead(const std::string& id);
    std::function<void()> refreshBlock_;
    std::set<std::string> countedRead_;  // messages whose change to read was counted
};
