/*
 * Joins the shared mall window with the interface the props mall is used through, and leaves the
 * look to two final forms. `create` makes a form and runs drawIt, which fills menu_, content_ and
 * closeButton_; the role, menu list and close block are set next, then showWithIndex puts the
 * window up. Answers come in through bindAnswer and reach the form's showActivity, so a new form
 * supplies drawIt and showActivity and inherits the rest.
 */
#pragma once
// The props mall window (type "2") in its landscape and portrait forms: the mall activities 11 to
// 15 on the shared frame, with its own art, a background (landscape) or title plate and tip
// (portrait) that follow the activity, the cell events 7 (buy a tier's activation) and 1
// (refresh), and the pop-up scheduler 1.0 s after its close button. Main queue only.
#include <memory>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "props/frame/content_controllers.h"
#include "props/menus/props_menu.h"
#include "props/menus/strip_menus.h"
#include "props/windows/mall_window.h"

class KXJHPropsMallFrame : public KXJHMallWindow, public KXJHPropsMallWindow {
public:
    std::shared_ptr<plat::View> propsView() override { return shared_from_this(); }
    void setUserInfo(std::shared_ptr<KXJSuperRoleModel> role) override { setUserInfoRecord(std::move(role)); }
    void setMenuHallInfo(const KXJHMenuList& list) override { setMenuList(list); }
    void setCloseBlock(std::function<void()> block) override;
    void showWithIndex(int index) override;
    // Closes like the button but without the scheduler's delayed step; whichever close comes first
    // decides, as a second one returns at once.
    void dissmiss() override { closeWindow(0, false); }
    void closeClick() override { closeWindow(0, true); }

    void loadDataSourcesWithItem(const std::shared_ptr<KXJHMenuItem>& item) { loadEntry(item, 0); }
    void bindViewWithItem(const std::shared_ptr<KXJHMenuItem>& item, const KXJHActivityData& data);
    void refreshData() override;
    void handleSubviewEvenType(long type, const KXJHCellEventData& data) override;

    const std::shared_ptr<KXJHMenuContract>& menuView() const { return menu_; }
    const std::shared_ptr<KXJHMallContentController>& contentController() const { return content_; }
    const std::shared_ptr<plat::Button>& closeButton() const { return closeButton_; }

protected:
    explicit KXJHPropsMallFrame(bool landscape) : KXJHMallWindow(landscape) {}
    void installBlocks();
    // The form's art for the activity.
    virtual void showActivity(long menuNumber, const KXJHActivityData& data, const std::string& menuId) = 0;

    // Dereferences menu_, which is null until drawIt has run, so nothing may bind the menu before
    // then.
    KXJHMenuContract& menu() override { return *menu_; }
    // The tier index is dropped, since this window always loads with 0.
    void bindAnswer(const std::shared_ptr<KXJHMenuItem>& item, const KXJHActivityData& data, long) override {
        bindViewWithItem(item, data);
    }

    // Held through the contract type: the landscape table and the portrait strip differ, and their
    // own calls, such as tableView or collectionView, are made in drawIt while the concrete
    // pointer is at hand.
    std::shared_ptr<KXJHMenuContract> menu_;
    std::shared_ptr<KXJHMallContentController> content_;
    std::shared_ptr<plat::Button> closeButton_;
};

class KXJHPropsMallView final : public KXJHPropsMallFrame {
public:
    // Use this rather than the constructor: a window that is only constructed has no menu, content
    // or blocks, and showWithIndex would dereference null pointers.
    static std::shared_ptr<KXJHPropsMallView> create();
    KXJHPropsMallView() : KXJHPropsMallFrame(true) {}
    PLAT_CLASS_NAME(kxjh_views::kMallLandscape)
    void drawIt();
    const std::shared_ptr<plat::ImageView>& backBgView() const { return backBgView_; }
    static const char* backgroundArt(long menuNumber);

private:
    void showActivity(long menuNumber, const KXJHActivityData& data, const std::string& menuId) override;
    std::shared_ptr<plat::ImageView> backBgView_;
};

class KXPorPropsMallView final : public KXJHPropsMallFrame {
public:
    static std::shared_ptr<KXPorPropsMallView> create();
    KXPorPropsMallView() : KXJHPropsMallFrame(false) {}
    PLAT_CLASS_NAME(kxjh_views::kMallPortrait)
    void drawIt();
    const std::shared_ptr<plat::ImageView>& mainBg() const { return mainBg_; }
    const std::shared_ptr<plat::ImageView>& titleBg() const { return titleBg_; }
    const std::shared_ptr<plat::Label>& topTipLabel() const { return topTipLabel_; }
    static const char* titleArt(long menuNumber);

private:
    void showActivity(long menuNumber, const KXJHActivityData& data, const std::string& menuId) override;
    std::shared_ptr<plat::ImageView> mainBg_;
    std::shared_ptr<plat::ImageView> titleBg_;
    std::shared_ptr<plat::Label> topTipLabel_;
};
