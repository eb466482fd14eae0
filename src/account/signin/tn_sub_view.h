#pragma once
// The sub-account picker, the last sign-in gate: TNSubView lists the account's sub-accounts
// ("login/xiaohao"), adds one ("login/addxiaohao") and confirms the choice ("Index/adddllog")
// before loginBlock hands it to the sign-in window. TNSubViewModel is one sub-account and
// TNSubViewCell its row. The add dialog is shared with the user centre's management page.
// Main thread.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/model.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"

struct TNSubViewModel {
    std::string nickname, username, sign, login_time, lasttime;
    // The sub-account used last (lasttime's boolean value).
    bool isLast() const;
};
PLAT_MODEL(TNSubViewModel, nickname, username, sign, login_time, lasttime)

// The dialogs that take a sub-account's name: one field, "取消" (destructive) and "确认".
// "确认" ends editing in `host`; 1 to 8 characters go to `accepted`, anything else shows
// "请输入有效字符" on `host`.
namespace TNSubNameDialog {
inline constexpr std::size_t kMaxCharacters = 8;
inline constexpr const char* kPlaceholder = "名称不能超过8个字符";
inline constexpr const char* kInvalid = "请输入有效字符";
bool isValidName(const std::string& name);
void present(plat::ViewController& presenter, const std::string& title, const std::shared_ptr<plat::View>& host,
             std::function<void(const std::string&)> accepted);
}  // namespace TNSubNameDialog

class TNSubViewCell : public plat::TableViewCell {
public:
    static constexpr const char* kIdentifier = "TNSubViewCell";
    explicit TNSubViewCell(const std::string& reuseIdentifier);
    PLAT_CLASS_NAME("TNSubViewCell")
    const std::shared_ptr<plat::Label>& nameL() const { return nameL_; }
    const std::shared_ptr<plat::Label>& lastL() const { return lastL_; }
    void layoutSubviews() override;

private:
    std::shared_ptr<plat::View> bg_;
    std::shared_ptr<plat::Label> nameL_;
    std::shared_ptr<plat::Label> lastL_;
};

class TNSubView : public plat::View, public plat::TableViewDataSource, public plat::TableViewDelegate {
public:
    static constexpr const char* kNibName = "TNSubView";
    static constexpr const char* kAddAccessibilityId = "TNSubView.add";
    static constexpr const char* kServerError = "服务器错误";
    static std::shared_ptr<TNSubView> fromNib();
    TNSubView() : plat::View({0, 0, 300, 310}) {}
    PLAT_CLASS_NAME("TNSubView")

    const std::shared_ptr<plat::TableView>& tableView() const { return tableView_; }
    const std::vector<TNSubViewModel>& dataSource() const { return dataSource_; }
    const std::shared_ptr<plat::Label>& nameL() const { return nameL_; }
    const std::shared_ptr<plat::ImageView>& iconView() const { return iconView_; }
    void setMyVC(const std::shared_ptr<plat::ViewController>& vc) { myVC_ = vc; }
    void setLoginBlock(std::function<void(const TNSubViewModel&)> block) { loginBlock_ = std::move(block); }

    void awakeFromNib();
    void loadData();
    void addSub();
    void addSubNameWithName(const std::string& name);
    void checkLoginDataWithModel(const TNSubViewModel& model);
    void showAlterWithTitle(const std::optional<std::string>& title);
    void doLogout();

    long numberOfRowsInSection(plat::TableView&, long section) override;
    std::shared_ptr<plat::TableViewCell> cellForRowAtIndexPath(plat::TableView& table,
                                                               plat::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(plat::TableView&, plat::IndexPath indexPath) override;

private:
    void takeList(const plat::Json& list);
    std::shared_ptr<plat::TableView> tableView_;
    std::vector<TNSubViewModel> dataSource_;
    std::shared_ptr<plat::Label> nameL_;
    std::shared_ptr<plat::ImageView> iconView_;
    std::weak_ptr<plat::ViewController> myVC_;
    std::function<void(const TNSubViewModel&)> loginBlock_;
};
