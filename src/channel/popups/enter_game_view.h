#pragma once
// The sub-account chooser "选择小号，进入游戏！": the player's sub-accounts from the notice
// server's "/usertrumpet/index", one row each with "进入游戏". Entering passes the row's token and
// channel user id to the enter block and closes the chooser; there is no other way out.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "channel/channel_interfaces.h"
#include "platform/foundation/json.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view.h"

// One sub-account of the list; members the element lacks stay empty.
struct KXJHEnterModel {
    std::optional<std::string> role_name;
    std::optional<std::string> service_name;
    std::optional<std::string> super_user_id;
    std::optional<std::string> token;

    static KXJHEnterModel fromJson(const plat::Json& element);
};

class KXJHEnterGameCell : public plat::TableViewCell {
public:
    explicit KXJHEnterGameCell(std::string reuseIdentifier);
    PLAT_CLASS_NAME("KXJHEnterGameCell")

    void enterBtnClick();
    void layoutSubviews() override;

    const std::shared_ptr<plat::Button>& enterBtn() const { return enterBtn_; }
    const std::shared_ptr<plat::Label>& acountLabel() const { return acountLabel_; }
    std::function<void()> closeBlock;

private:
    std::shared_ptr<plat::View> card_;  // the row's pale plate, behind the label and the button
    std::shared_ptr<plat::Button> enterBtn_;
    std::shared_ptr<plat::Label> acountLabel_;
};

class KXJHEnterGameView : public plat::View, public plat::TableViewDataSource, public plat::TableViewDelegate {
public:
    using EnterBlock = std::function<void(const std::string& token, const std::string& superUserId)>;

    static std::shared_ptr<KXJHEnterGameView> create();
    KXJHEnterGameView();

    void setEnterBlock(EnterBlock block) { enterBlock_ = std::move(block); }
    // Shows the chooser and requests the list.
    void showWithPlamId(const std::string& platformId);
    // Requests the list; a code "200" reply with entries replaces the rows, anything else keeps them.
    void reloadDatas();
    // Removes the backdrop and the chooser, on the main queue.
    void dissmiss();

    long numberOfRowsInSection(plat::TableView&, long) override { return static_cast<long>(listArray_.size()); }
    std::shared_ptr<plat::TableViewCell> cellForRowAtIndexPath(plat::TableView&, plat::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(plat::TableView&, plat::IndexPath) override;

    const std::string& platform_id() const { return platform_id_; }
    const std::shared_ptr<plat::Button>& coverView() const { return coverView_; }
    const std::shared_ptr<plat::View>& contentView() const { return contentView_; }
    const std::shared_ptr<plat::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<plat::Label>& titleLabel() const { return titleLabel_; }
    const std::vector<KXJHEnterModel>& listArray() const { return listArray_; }

    // The row text: "%ld.%@ 区服：%@" (number from 1, role name, server name).
    static std::string rowText(long row, const KXJHEnterModel& model);

    // The channel core's chooser presenter: create, set the enter block, show.
    static KXJHEnterGamePresenter presenter();

private:
    void layoutParts();
    void enter(const KXJHEnterModel& model);

    std::string platform_id_;
    std::shared_ptr<plat::Button> coverView_;
    std::shared_ptr<plat::View> contentView_;
    std::shared_ptr<plat::TableView> tableView_;
    std::shared_ptr<plat::Label> titleLabel_;
    std::shared_ptr<plat::View> titleRule_;  // the hairline under the title
    std::vector<KXJHEnterModel> listArray_;
    EnterBlock enterBlock_;
    bool entered_ = false;
};
