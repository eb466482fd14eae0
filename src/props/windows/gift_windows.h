#pragma once
// The gift window (type "1") and the discount window (type "3"), each in a landscape and a
// portrait form, on one frame: a menu of activities (landscape: a table with the tier sub-menu of
// activities 3, 4 and 5; portrait: a strip of tabs), the selected activity's page in a one-row
// content table, and the cell events 0 (buy a pack), 1 (refresh), 8 (buy a privilege tier) and 9
// (close to recharge; the landscape discount window ignores it).
//
// The discount forms differ in their art (the background follows activities 19 and 20), in
// opening at a given menu position and in running the pop-up scheduler 1.0 s after their close
// button (the portrait form after every close). Main queue only.
#include <memory>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "props/frame/content_controllers.h"
#include "props/menus/gifts_menu.h"
#include "props/menus/strip_menus.h"
#include "props/windows/mall_window.h"

class KXJHGiftFrameView : public KXJHMallWindow {
public:
    enum class Kind { Gifts, Discount };

    // Builds the window (run once, right after it is made).
    void drawIt();

    Kind kind() const { return kind_; }
    long lastindex() const { return lastindex_; }
    const std::shared_ptr<plat::ImageView>& backBgView() const { return backBgView_; }
    const std::shared_ptr<plat::Button>& closeButton() const { return closeButton_; }
    // The menu (landscape: `propsMenuVC`, portrait: `propsMenuView`) and the content controller
    // (landscape: `rightDataVC`, portrait: `dataVC`).
    const std::shared_ptr<KXJHMenuContract>& menuView() const { return menu_; }
    const std::shared_ptr<KXJHGiftContentController>& contentController() const { return content_; }
    // Landscape only: the tier sub-menu and its art container (null until first needed).
    const std::shared_ptr<KXJHMenuSubView>& subMenuView() const { return subMenuView_; }
    const std::shared_ptr<plat::ImageView>& bgImage() const { return bgImage_; }

    void loadDataSourcesWithItem(const std::shared_ptr<KXJHMenuItem>& item, long tier) { loadEntry(item, tier); }
    void bindViewWithItem(const std::shared_ptr<KXJHMenuItem>& item, const KXJHActivityData& data, long tier);
    void setSubMenuViewWithItem(const std::shared_ptr<KXJHMenuItem>& item, const std::shared_ptr<Menu_Info>& info);

    void refreshData() override;
    void closeClick() override;
    // Closed by the façade or the scheduler.
    void closeFromOutside();
    void handleSubviewEvenType(long type, const KXJHCellEventData& data) override;

    // The background art of an activity in a form and kind.
    static const char* backgroundArt(bool landscape, Kind kind, const std::string& menuId);

protected:
    KXJHGiftFrameView(bool landscape, Kind kind) : KXJHMallWindow(landscape), kind_(kind) {}
    // Shows the window with entry `index` selected.
    void showAt(long index);

    KXJHMenuContract& menu() override { return *menu_; }
    void bindAnswer(const std::shared_ptr<KXJHMenuItem>& item, const KXJHActivityData& data, long tier) override {
        bindViewWithItem(item, data, tier);
    }

private:
    void drawLandscape();
    void drawPortrait();
    void installBlocks();
    std::shared_ptr<KXJHMenuSubView> makeSubMenu();
    void removeSubMenu();

    Kind kind_;
    long lastindex_ = 0;
    std::shared_ptr<KXJHMenuContract> menu_;
    std::shared_ptr<KXJHGiftContentController> content_;
    std::shared_ptr<plat::ImageView> backBgView_;
    std::shared_ptr<plat::Button> closeButton_;
    std::shared_ptr<KXJHMenuSubView> subMenuView_;
    std::shared_ptr<plat::ImageView> bgImage_;
};

// The shared operations of the façade's window interfaces.
template <class Interface>
class KXJHGiftFrameWindow : public KXJHGiftFrameView, public Interface {
public:
    std::shared_ptr<plat::View> propsView() override { return shared_from_this(); }
    void setUserInfo(std::shared_ptr<KXJSuperRoleModel> role) override { setUserInfoRecord(std::move(role)); }
    void setMenuGiftsInfo(const KXJHMenuList& list) override { setMenuList(list); }
    void dissmiss() override { closeFromOutside(); }

protected:
    using KXJHGiftFrameView::KXJHGiftFrameView;
};

class KXJHPropsGiftsView final : public KXJHGiftFrameWindow<KXJHPropsGiftsWindow> {
public:
    static std::shared_ptr<KXJHPropsGiftsView> create();
    KXJHPropsGiftsView() : KXJHGiftFrameWindow(true, Kind::Gifts) {}
    PLAT_CLASS_NAME(kxjh_views::kGiftsLandscape)
    void setPropsCloseBlock(std::function<void(int)> block) override { setCloseCode(std::move(block)); }
    void show() override { showAt(0); }
};

class KXJHPorPropsGiftsView final : public KXJHGiftFrameWindow<KXJHPropsGiftsWindow> {
public:
    static std::shared_ptr<KXJHPorPropsGiftsView> create();
    KXJHPorPropsGiftsView() : KXJHGiftFrameWindow(false, Kind::Gifts) {}
    PLAT_CLASS_NAME(kxjh_views::kGiftsPortrait)
    void setPropsCloseBlock(std::function<void(int)> block) override { setCloseCode(std::move(block)); }
    void show() override { showAt(0); }
};

class KXJHPropsDiscountView final : public KXJHGiftFrameWindow<KXJHPropsDiscountWindow> {
public:
    static std::shared_ptr<KXJHPropsDiscountView> create();
    KXJHPropsDiscountView() : KXJHGiftFrameWindow(true, Kind::Discount) {}
    PLAT_CLASS_NAME(kxjh_views::kDiscountLandscape)
    void setCloseBlock(std::function<void(int)> block) override { setCloseCode(std::move(block)); }
    void showWithIndex(int index) override { showAt(index); }
};

class KXPorPropsDiscountView final : public KXJHGiftFrameWindow<KXPorPropsDiscountWindow> {
public:
    static std::shared_ptr<KXPorPropsDiscountView> create();
    KXPorPropsDiscountView() : KXJHGiftFrameWindow(false, Kind::Discount) {}
    PLAT_CLASS_NAME(kxjh_views::kDiscountPortrait)
    void setPropsCloseBlock(std::function<void(int)> block) override { setCloseCode(std::move(block)); }
    void showWithIndex(int index) override { showAt(index); }
};
