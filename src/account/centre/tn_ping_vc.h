#pragma once
// The review pages: TNPingListVC is what the review list (TNPingVC) and a review's thread
// (TNPingTwoVC) share: a paged list of TNPingModel rows under the comment bar, whose send posts
// "Sdkcomments/commit". A page reply is taken only while the list still asks for it: a newer
// first page (a sort change) makes every older reply stale, and stale replies are dropped.
// Text that is empty or only blanks is not posted; the bar keeps it. Main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "account/centre/tn_input_view.h"
#include "account/centre/tn_ping_views.h"
#include "account/centre/tn_refresh_view_controller.h"
#include "platform/ui/dropdown_menu.h"
#include "platform/ui/image_view.h"

class TNPingListVC : public TNRefreshViewController, public TNInputViewDelegate {
public:
    static constexpr const char* kCommitPath = "Sdkcomments/commit";
    static constexpr const char* kFailureText = "服务器错误";

    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void tableViewDidTriggerHeaderRefresh() override;
    void tableViewDidTriggerFooterRefresh() override;
    std::shared_ptr<plat::TableViewCell> cellForRowAtIndexPath(plat::TableView& table, plat::IndexPath path) override;
    long numberOfRowsInSection(plat::TableView&, long) override { return static_cast<long>(models_.size()); }
    std::optional<double> heightForRowAtIndexPath(plat::TableView& table, plat::IndexPath path) override;

    void inputViewDidClickSendButton(TNInputView& bar) override;
    void doCommitWithText(const std::string& text);

    const std::shared_ptr<TNInputView>& inputView();
    // The rows as records (the same objects the rows and the thread show).
    const std::vector<std::shared_ptr<TNPingModel>>& models() const { return models_; }

protected:
    // The page request's path and keys (identity first, then the list's own), and the post's.
    virtual const char* listPath() const = 0;
    virtual void addListKeys(plat::Json& params) const = 0;
    virtual void addCommitKeys(plat::Json& params) const { (void)params; }
    virtual bool logsPost() const { return false; }
    virtual TNPingBody::Parts rowParts() const = 0;
    // The rows' cell: its identifier and a new one.
    virtual const char* cellIdentifier() const = 0;
    virtual std::shared_ptr<TNPingRowCell> makeCell() const = 0;
    // Places the bar, the table and what the page has above it (on every appearance, and at each
    // layout pass while the bar is not raised: then it places itself).
    virtual void layoutPage() = 0;
    std::shared_ptr<TNPingModel> modelAt(plat::IndexPath path) const;

private:
    plat::Json listParameters(std::int32_t pagecode) const;
    void syncModels(bool replace);
    std::vector<std::shared_ptr<TNPingModel>> models_;
    std::shared_ptr<TNInputView> inputView_;
    std::shared_ptr<TNPingBody> sizingBody_;
    std::uint64_t generation_ = 0;  // advanced by every first-page request
};

class TNPingVC : public TNPingListVC, public plat::DropdownMenuDataSource, public plat::DropdownMenuDelegate {
public:
    static constexpr const char* kPath = "Sdkcomments/get";
    static constexpr const char* kCaption = "游戏点评";
    PLAT_CLASS_NAME("TNPingVC")

    void viewDidLoad() override;
    void didSelectRowAtIndexPath(plat::TableView& table, plat::IndexPath path) override;

    long numberOfOptionsInDropdownMenu(plat::DropdownMenu&) override { return static_cast<long>(menuArr_.size()); }
    double dropdownMenuHeightForOptionAtIndex(plat::DropdownMenu&, long) override { return 30; }
    std::string dropdownMenuTitleForOptionAtIndex(plat::DropdownMenu&, long index) override;
    void dropdownMenuDidSelectOptionAtIndexOptionTitle(plat::DropdownMenu&, long index,
                                                       const std::string& title) override;

    void goToRoleVC();
    const std::shared_ptr<plat::View>& topView();
    const std::shared_ptr<plat::DropdownMenu>& menu();
    const std::shared_ptr<plat::ImageView>& picView();
    const std::vector<std::string>& menuArr() const { return menuArr_; }
    long flag() const { return flag_; }

protected:
    const char* listPath() const override { return kPath; }
    void addListKeys(plat::Json& params) const override;
    bool logsPost() const override { return true; }
    TNPingBody::Parts rowParts() const override { return {true, true, true}; }
    const char* cellIdentifier() const override { return TNPingCell::kNibName; }
    std::shared_ptr<TNPingRowCell> makeCell() const override { return TNPingCell::fromNib(); }
    void layoutPage() override;

private:
    std::shared_ptr<plat::View> topView_;
    std::shared_ptr<plat::DropdownMenu> menu_;
    std::shared_ptr<plat::ImageView> picView_;
    std::vector<std::string> menuArr_;
    long flag_ = 1;
};

class TNPingTwoVC : public TNPingListVC {
public:
    static constexpr const char* kPath = "Sdkcomments/listscomments";
    PLAT_CLASS_NAME("TNPingTwoVC")

    void viewDidLoad() override;

    void setHeadModel(std::shared_ptr<TNPingModel> model) { headModel_ = std::move(model); }
    const std::shared_ptr<TNPingModel>& headModel() const { return headModel_; }
    const std::shared_ptr<TNPingTwoHead>& headView();

protected:
    const char* listPath() const override { return kPath; }
    void addListKeys(plat::Json& params) const override;
    void addCommitKeys(plat::Json& params) const override;
    TNPingBody::Parts rowParts() const override { return {false, false, false}; }
    const char* cellIdentifier() const override { return TNPingTwoCell::kNibName; }
    std::shared_ptr<TNPingRowCell> makeCell() const override { return TNPingTwoCell::fromNib(); }
    void layoutPage() override;

private:
    std::shared_ptr<TNPingModel> headModel_;
    std::shared_ptr<TNPingTwoHead> headView_;
};
