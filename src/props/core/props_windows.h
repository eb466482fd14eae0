#pragma once
// What the props façade and the pop-up scheduler use of the mall windows and the pop-ups that the
// mall frame and the purchase activities build. The views are real views (their `className()` is
// the class name below), so they are found among the subviews of the application delegate's
// window by class, as the façade's sign-out and the scheduler's clean-up need. They are made by
// an installable factory; until one is installed nothing is made and the attempt is logged.
// Main queue only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/role_model.h"
#include "props/core/records.h"

namespace plat {
class View;
}

// Every mall window: a role record as user info and `dissmiss`, which closes it as its close
// button does (close block, countdown keys of the window cancelled, "isopen" "0" posted, removed).
class KXJHPropsWindow {
public:
    virtual ~KXJHPropsWindow() = default;
    // The view the window is (it is on screen while it has a window).
    virtual std::shared_ptr<plat::View> propsView() = 0;
    virtual void setUserInfo(std::shared_ptr<KXJSuperRoleModel> role) = 0;
    virtual void dissmiss() = 0;
};

// Gift window, type "1": `KXJHPropsGiftsView` (landscape), `KXJHPorPropsGiftsView` (portrait).
// The close block gets 0 for an ordinary close, 1 when the player leaves to recharge.
class KXJHPropsGiftsWindow : public KXJHPropsWindow {
public:
    virtual void setMenuGiftsInfo(const KXJHMenuList& list) = 0;
    virtual void setPropsCloseBlock(std::function<void(int code)> block) = 0;
    // Shown with its first menu entry selected; posts "isopen" "1".
    virtual void show() = 0;
};

// Props-mall window, type "2": `KXJHPropsMallView`, `KXPorPropsMallView`.
class KXJHPropsMallWindow : public KXJHPropsWindow {
public:
    virtual void setMenuHallInfo(const KXJHMenuList& list) = 0;
    virtual void setCloseBlock(std::function<void()> block) = 0;
    virtual void showWithIndex(int index) = 0;
};

// Landscape discount window, type "3": `KXJHPropsDiscountView`. Its close block gets a code as the
// portrait one's does, so leaving to recharge reaches the façade.
class KXJHPropsDiscountWindow : public KXJHPropsWindow {
public:
    virtual void setMenuGiftsInfo(const KXJHMenuList& list) = 0;
    virtual void setCloseBlock(std::function<void(int code)> block) = 0;
    virtual void showWithIndex(int index) = 0;
};

// Portrait discount window, type "3": `KXPorPropsDiscountView` (its close block gets a code).
class KXPorPropsDiscountWindow : public KXJHPropsWindow {
public:
    virtual void setMenuGiftsInfo(const KXJHMenuList& list) = 0;
    virtual void setPropsCloseBlock(std::function<void(int code)> block) = 0;
    virtual void showWithIndex(int index) = 0;
};

// The not-set-up pop-up `KXJHNoSetPopView`.
class KXJHNoSetPop {
public:
    virtual ~KXJHNoSetPop() = default;
    virtual std::shared_ptr<plat::View> propsView() = 0;
    virtual void show() = 0;
    virtual void dissmiss() = 0;
};

// The level limit-buy pop-up `KXJHLimitBuyPopView` (menu 7). Closing or following it removes
// every "7" from "kPopViewMenu" and then runs the close block or the pop block.
class KXJHLimitBuyPop {
public:
    virtual ~KXJHLimitBuyPop() = default;
    virtual std::shared_ptr<plat::View> propsView() = 0;
    virtual void binData(std::vector<KXJHTLFitems> items) = 0;
    virtual void setCloseBlock(std::function<void()> block) = 0;
    virtual void setPopBlock(std::function<void()> block) = 0;
    virtual void show() = 0;
};

// The time-limited gift pop-up `KXJHLimitTimePopView` (menu 2). Closing (its button or the end
// of its 5 s) or following it removes every "2" from "kPopViewMenu", then runs the close block or
// the view block.
class KXJHLimitTimePop {
public:
    virtual ~KXJHLimitTimePop() = default;
    virtual std::shared_ptr<plat::View> propsView() = 0;
    virtual void setViewBlock(std::function<void()> block) = 0;
    virtual void setCloseBlock(std::function<void()> block) = 0;
    virtual void show() = 0;
};

// Makes the windows and pop-ups. Each operation may answer null (not available): the caller
// then opens nothing.
class KXJHPropsViewFactory {
public:
    virtual ~KXJHPropsViewFactory() = default;
    virtual std::shared_ptr<KXJHPropsGiftsWindow> makeGiftsView(bool landscape) = 0;
    virtual std::shared_ptr<KXJHPropsMallWindow> makeMallView(bool landscape) = 0;
    virtual std::shared_ptr<KXJHPropsDiscountWindow> makeDiscountView() = 0;
    virtual std::shared_ptr<KXPorPropsDiscountWindow> makePorDiscountView() = 0;
    virtual std::shared_ptr<KXJHNoSetPop> makeNoSetPopView() = 0;
    virtual std::shared_ptr<KXJHLimitBuyPop> makeLimitBuyPopView() = 0;
    virtual std::shared_ptr<KXJHLimitTimePop> makeLimitTimePopView() = 0;

    // The installed factory; one that only logs until another is installed.
    static std::shared_ptr<KXJHPropsViewFactory> sharedInstance();
    static void install(std::shared_ptr<KXJHPropsViewFactory> factory);
    static void resetForTesting();
};

// Class names of the six mall windows and the pop-ups.
namespace kxjh_views {
inline constexpr const char* kGiftsLandscape = "KXJHPropsGiftsView";
inline constexpr const char* kGiftsPortrait = "KXJHPorPropsGiftsView";
inline constexpr const char* kMallLandscape = "KXJHPropsMallView";
inline constexpr const char* kMallPortrait = "KXPorPropsMallView";
inline constexpr const char* kDiscountLandscape = "KXJHPropsDiscountView";
inline constexpr const char* kDiscountPortrait = "KXPorPropsDiscountView";
inline constexpr const char* kNoSetPop = "KXJHNoSetPopView";
inline constexpr const char* kLimitBuyPop = "KXJHLimitBuyPopView";
inline constexpr const char* kLimitTimePop = "KXJHLimitTimePopView";
inline constexpr const char* kLuckyGift = "KXJHLuckyGiftView";
}  // namespace kxjh_views

// Whether the status-bar orientation is landscape-left or landscape-right.
bool KXJHIsLandscapeNow();

// Views of the given classes among the subviews of the application delegate's window and then
// among those of its root view controller's view, in that order (a snapshot).
std::vector<std::shared_ptr<plat::View>> KXJHViewsOfClasses(const std::vector<std::string>& classNames);

// Dismisses (`dissmiss`) every mall window of the given classes found as above.
void KXJHDismissPropsWindows(const std::vector<std::string>& classNames);
