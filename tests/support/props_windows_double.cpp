#include "support/props_windows_double.h"

#include <algorithm>

#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"

namespace test {
namespace {

// Without a delegate window the view is added nowhere, so onScreen() stays false even though the
// caller carries on.
void putOnDelegateWindow(const std::shared_ptr<plat::View>& view) {
    if (auto window = plat::Application::shared().delegateWindow()) window->addSubview(view);
}

// `value` goes out as a string, "1" for open and "0" for closed, not as a number or a boolean.
void postOpen(const char* value) {
    plat::NotificationCenter::defaultCenter().post("KXPROPSOPENPROPSNotification", nullptr,
                                                   plat::Json{{"isopen", value}});
}

class HostDelegate final : public plat::ApplicationDelegate {
public:
    explicit HostDelegate(std::shared_ptr<plat::Window> window) : window_(std::move(window)) {}
    std::shared_ptr<plat::Window> window() const override { return window_; }

private:
    std::shared_ptr<plat::Window> window_;
};

}  // namespace

// Ids are compared in the text form plat::describe gives them. Ids reading 2, 7, 2 with menu id
// "2" leave just the 7; a missing key counts as an empty list.
void removeFromPendingPops(const std::string& menuId) {
    auto& defaults = plat::UserDefaults::standardUserDefaults();
    plat::Json kept = plat::Json::array();
    for (const auto& id : defaults.arrayForKey("kPopViewMenu").value_or(plat::Json::array())) {
        if (plat::describe(id) != menuId) kept.push_back(id);
    }
    (void)defaults.setObject("kPopViewMenu", std::move(kept));
    (void)defaults.synchronize();
}

// The view is added before the notification goes out, so whoever reacts to "isopen" can already
// find it.
void PropsWindowDoubleBase::putOnScreen(int index) {
    ++shows;
    shownIndex = index;
    putOnDelegateWindow(shared_from_this());
    postOpen("1");
}

// The block runs before the removal, so shownOfClass() still lists this window during it, and
// `dismissals` already counts this close.
void PropsWindowDoubleBase::closeWindow(int code) {
    ++dismissals;
    runCloseBlock(code);
    postOpen("0");
    removeFromSuperview();
}

void NoSetPopDouble::show() { putOnDelegateWindow(shared_from_this()); }

void LimitBuyPopDouble::show() { putOnDelegateWindow(shared_from_this()); }
// The menu id and the view are gone before the block runs, so a block that looks for pending menus
// no longer meets this one.
void LimitBuyPopDouble::close() {
    removeFromPendingPops("7");
    removeFromSuperview();
    if (close_) close_();
}
void LimitBuyPopDouble::go() {
    removeFromPendingPops("7");
    removeFromSuperview();
    if (pop_) pop_();
}

void LimitTimePopDouble::show() { putOnDelegateWindow(shared_from_this()); }
void LimitTimePopDouble::close() {
    removeFromPendingPops("2");
    removeFromSuperview();
    if (close_) close_();
}
void LimitTimePopDouble::go() {
    removeFromPendingPops("2");
    removeFromSuperview();
    if (view_) view_();
}

// Orientation only changes the class name the double reports, which is what shownOfClass()
// compares.
std::shared_ptr<KXJHPropsGiftsWindow> PropsViewFactoryDouble::makeGiftsView(bool landscape) {
    auto w = std::make_shared<GiftsWindowDouble>(landscape ? kxjh_views::kGiftsLandscape : kxjh_views::kGiftsPortrait);
    windows.push_back(w);
    return w;
}
std::shared_ptr<KXJHPropsMallWindow> PropsViewFactoryDouble::makeMallView(bool landscape) {
    auto w = std::make_shared<MallWindowDouble>(landscape ? kxjh_views::kMallLandscape : kxjh_views::kMallPortrait);
    windows.push_back(w);
    return w;
}
std::shared_ptr<KXJHPropsDiscountWindow> PropsViewFactoryDouble::makeDiscountView() {
    auto w = std::make_shared<DiscountWindowDouble>(kxjh_views::kDiscountLandscape);
    windows.push_back(w);
    return w;
}
std::shared_ptr<KXPorPropsDiscountWindow> PropsViewFactoryDouble::makePorDiscountView() {
    auto w = std::make_shared<PorDiscountWindowDouble>(kxjh_views::kDiscountPortrait);
    windows.push_back(w);
    return w;
}
std::shared_ptr<KXJHNoSetPop> PropsViewFactoryDouble::makeNoSetPopView() {
    noSetPops.push_back(std::make_shared<NoSetPopDouble>());
    return noSetPops.back();
}
std::shared_ptr<KXJHLimitBuyPop> PropsViewFactoryDouble::makeLimitBuyPopView() {
    limitBuyPops.push_back(std::make_shared<LimitBuyPopDouble>());
    return limitBuyPops.back();
}
std::shared_ptr<KXJHLimitTimePop> PropsViewFactoryDouble::makeLimitTimePopView() {
    limitTimePops.push_back(std::make_shared<LimitTimePopDouble>());
    return limitTimePops.back();
}

// Closed windows stay in `windows`, so the onScreen() check is what leaves them out; the result
// runs from oldest to newest.
std::vector<std::shared_ptr<PropsWindowDoubleBase>> PropsViewFactoryDouble::shownOfClass(
    const std::string& className) const {
    std::vector<std::shared_ptr<PropsWindowDoubleBase>> out;
    for (const auto& w : windows) {
        if (w->className() == className && w->onScreen()) out.push_back(w);
    }
    return out;
}

PropsWindowHost::PropsWindowHost() {
    window_ = std::make_shared<plat::Window>(plat::Screen::main().bounds());
    plat::Application::shared().setDelegate(std::make_shared<HostDelegate>(window_));
    window_->makeKeyAndVisible();
}

// Once the delegate is cleared, a late show() finds no window and adds nothing.
PropsWindowHost::~PropsWindowHost() {
    plat::Application::shared().setDelegate(nullptr);
    window_->setHidden(true);
}

}  // namespace test
