#pragma once
// Test doubles of the mall windows and the scheduler pop-ups: real views that put themselves on
// the application delegate's window when shown (so look-ups by class find them), post the
// "isopen" notifications as the mall windows do, and record what they were given.
//
//   auto factory = std::make_shared<test::PropsViewFactoryDouble>();
//   KXJHPropsViewFactory::install(factory);
//   ... factory->gifts.back()->closeWithCode(1);
//
// Needs an application delegate with a window (test::PropsWindowHost makes one).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"
#include "props/core/props_windows.h"

namespace test {

// Removes every occurrence of a menu id from "kPopViewMenu", as the scheduler pop-ups do.
void removeFromPendingPops(const std::string& menuId);

// Shared behaviour of the window doubles.
class PropsWindowDoubleBase : public plat::View {
public:
    explicit PropsWindowDoubleBase(std::string className) : className_(std::move(className)) {}
    std::string className() const override { return className_; }
    bool onScreen() const { return window() != nullptr; }

    std::shared_ptr<KXJSuperRoleModel> userInfo;
    KXJHMenuList menu;
    int shownIndex = -1;
    int shows = 0;
    int dismissals = 0;
    // Runs after the close button's own close (the mall windows' later scheduling step).
    std::function<void()> afterCloseButton;

protected:
    void putOnScreen(int index);
    // Close block (with `code` when the window reports codes), "isopen" "0", off the screen.
    void closeWindow(int code);
    virtual void runCloseBlock(int code) = 0;

private:
    std::string className_;
};

template <class Interface>
class PropsWindowDouble : public PropsWindowDoubleBase, public Interface {
public:
    using PropsWindowDoubleBase::PropsWindowDoubleBase;
    std::shared_ptr<plat::View> propsView() override { return shared_from_this(); }
    void setUserInfo(std::shared_ptr<KXJSuperRoleModel> role) override { userInfo = std::move(role); }
    void dissmiss() override { closeWindow(0); }
    // The close button (code 0) or the recharge button (code 1).
    void closeWithCode(int code) {
        closeWindow(code);
        if (afterCloseButton) afterCloseButton();
    }
};

class GiftsWindowDouble final : public PropsWindowDouble<KXJHPropsGiftsWindow> {
public:
    using PropsWindowDouble::PropsWindowDouble;
    void setMenuGiftsInfo(const KXJHMenuList& list) override { menu = list; }
    void setPropsCloseBlock(std::function<void(int)> block) override { close_ = std::move(block); }
    void show() override { putOnScreen(0); }

private:
    void runCloseBlock(int code) override {
        if (close_) close_(code);
    }
    std::function<void(int)> close_;
};

class MallWindowDouble final : public PropsWindowDouble<KXJHPropsMallWindow> {
public:
    using PropsWindowDouble::PropsWindowDouble;
    void setMenuHallInfo(const KXJHMenuList& list) override { menu = list; }
    void setCloseBlock(std::function<void()> block) override { close_ = std::move(block); }
    void showWithIndex(int index) override { putOnScreen(index); }

private:
    void runCloseBlock(int) override {
        if (close_) close_();
    }
    std::function<void()> close_;
};

class DiscountWindowDouble final : public PropsWindowDouble<KXJHPropsDiscountWindow> {
public:
    using PropsWindowDouble::PropsWindowDouble;
    void setMenuGiftsInfo(const KXJHMenuList& list) override { menu = list; }
    void setCloseBlock(std::function<void(int)> block) override { close_ = std::move(block); }
    void showWithIndex(int index) override { putOnScreen(index); }

private:
    void runCloseBlock(int code) override {
        if (close_) close_(code);
    }
    std::function<void(int)> close_;
};

class PorDiscountWindowDouble final : public PropsWindowDouble<KXPorPropsDiscountWindow> {
public:
    using PropsWindowDouble::PropsWindowDouble;
    void setMenuGiftsInfo(const KXJHMenuList& list) override { menu = list; }
    void setPropsCloseBlock(std::function<void(int)> block) override { close_ = std::move(block); }
    void showWithIndex(int index) override { putOnScreen(index); }

private:
    void runCloseBlock(int code) override {
        if (close_) close_(code);
    }
    std::function<void(int)> close_;
};

class NoSetPopDouble final : public plat::View, public KXJHNoSetPop {
public:
    PLAT_CLASS_NAME(kxjh_views::kNoSetPop)
    std::shared_ptr<plat::View> propsView() override { return shared_from_this(); }
    void show() override;
    void dissmiss() override { removeFromSuperview(); }
};

// The two scheduler pop-ups: `close()` and `go()` press their buttons.
class LimitBuyPopDouble final : public plat::View, public KXJHLimitBuyPop {
public:
    PLAT_CLASS_NAME(kxjh_views::kLimitBuyPop)
    std::shared_ptr<plat::View> propsView() override { return shared_from_this(); }
    void binData(std::vector<KXJHTLFitems> list) override { items = std::move(list); }
    void setCloseBlock(std::function<void()> block) override { close_ = std::move(block); }
    void setPopBlock(std::function<void()> block) override { pop_ = std::move(block); }
    void show() override;
    void close();
    void go();
    std::vector<KXJHTLFitems> items;

private:
    std::function<void()> close_, pop_;
};

class LimitTimePopDouble final : public plat::View, public KXJHLimitTimePop {
public:
    PLAT_CLASS_NAME(kxjh_views::kLimitTimePop)
    std::shared_ptr<plat::View> propsView() override { return shared_from_this(); }
    void setViewBlock(std::function<void()> block) override { view_ = std::move(block); }
    void setCloseBlock(std::function<void()> block) override { close_ = std::move(block); }
    void show() override;
    void close();
    void go();

private:
    std::function<void()> view_, close_;
};

// Makes the doubles and keeps every one it made, in order.
class PropsViewFactoryDouble final : public KXJHPropsViewFactory {
public:
    std::shared_ptr<KXJHPropsGiftsWindow> makeGiftsView(bool landscape) override;
    std::shared_ptr<KXJHPropsMallWindow> makeMallView(bool landscape) override;
    std::shared_ptr<KXJHPropsDiscountWindow> makeDiscountView() override;
    std::shared_ptr<KXPorPropsDiscountWindow> makePorDiscountView() override;
    std::shared_ptr<KXJHNoSetPop> makeNoSetPopView() override;
    std::shared_ptr<KXJHLimitBuyPop> makeLimitBuyPopView() override;
    std::shared_ptr<KXJHLimitTimePop> makeLimitTimePopView() override;

    // Every mall window made, whatever its class.
    std::vector<std::shared_ptr<PropsWindowDoubleBase>> windows;
    std::vector<std::shared_ptr<NoSetPopDouble>> noSetPops;
    std::vector<std::shared_ptr<LimitBuyPopDouble>> limitBuyPops;
    std::vector<std::shared_ptr<LimitTimePopDouble>> limitTimePops;
    // Windows of the class that are on screen now.
    std::vector<std::shared_ptr<PropsWindowDoubleBase>> shownOfClass(const std::string& className) const;
    std::shared_ptr<PropsWindowDoubleBase> lastWindow() const { return windows.empty() ? nullptr : windows.back(); }
};

// An application delegate with a full-screen window shown as the key window; gone with this object.
class PropsWindowHost {
public:
    PropsWindowHost();
    ~PropsWindowHost();
    const std::shared_ptr<plat::Window>& window() const { return window_; }

private:
    std::shared_ptr<plat::Window> window_;
};

}  // namespace test
