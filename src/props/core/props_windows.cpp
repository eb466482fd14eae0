/*
 * Gives access to the mall windows in two ways: making them through a replaceable factory, and
 * finding those already on screen by class name. The factory slot falls back to one that logs the
 * requested view and returns null. KXJHViewsOfClasses() searches the delegate window and its root
 * view with collect(), and KXJHDismissPropsWindows() closes the matches that implement
 * KXJHPropsWindow.
 */
#include "props/core/props_windows.h"

#include <algorithm>
#include <mutex>

#include "platform/foundation/log.h"
#include "platform/foundation/service_slot.h"
#include "platform/ui/application.h"
#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

namespace {

// Until the mall frame installs its factory: nothing is made, and each attempt is logged.
class LogFactory final : public KXJHPropsViewFactory {
public:
    // With no view to make, the orientation only decides which class name is logged.
    std::shared_ptr<KXJHPropsGiftsWindow> makeGiftsView(bool landscape) override {
        return missing<KXJHPropsGiftsWindow>(landscape ? kxjh_views::kGiftsLandscape : kxjh_views::kGiftsPortrait);
    }
    std::shared_ptr<KXJHPropsMallWindow> makeMallView(bool landscape) override {
        return missing<KXJHPropsMallWindow>(landscape ? kxjh_views::kMallLandscape : kxjh_views::kMallPortrait);
    }
    std::shared_ptr<KXJHPropsDiscountWindow> makeDiscountView() override {
        return missing<KXJHPropsDiscountWindow>(kxjh_views::kDiscountLandscape);
    }
    std::shared_ptr<KXPorPropsDiscountWindow> makePorDiscountView() override {
        return missing<KXPorPropsDiscountWindow>(kxjh_views::kDiscountPortrait);
    }
    std::shared_ptr<KXJHNoSetPop> makeNoSetPopView() override { return missing<KXJHNoSetPop>(kxjh_views::kNoSetPop); }
    std::shared_ptr<KXJHLimitBuyPop> makeLimitBuyPopView() override {
        return missing<KXJHLimitBuyPop>(kxjh_views::kLimitBuyPop);
    }
    std::shared_ptr<KXJHLimitTimePop> makeLimitTimePopView() override {
        return missing<KXJHLimitTimePop>(kxjh_views::kLimitTimePop);
    }

private:
    // T serves only to give the null pointer the type each caller returns.
    template <class T>
    static std::shared_ptr<T> missing(const char* name) {
        plat::logInfo("props", std::string(name) + " is not available in this build; nothing opens");
        return nullptr;
    }
};

plat::ServiceSlot<std::shared_ptr<KXJHPropsViewFactory>> factorySlot{
    "props mall windows", [] { return std::shared_ptr<KXJHPropsViewFactory>(std::make_shared<LogFactory>()); }};

// Looks at direct subviews only, not deeper ones, and compares the full class name. It appends to
// `out`, so one search can gather from several parents.
void collect(const plat::View& parent, const std::vector<std::string>& names,
             std::vector<std::shared_ptr<plat::View>>& out) {
    for (const auto& view : parent.subviews()) {
        if (std::find(names.begin(), names.end(), view->className()) != names.end()) out.push_back(view);
    }
}

}  // namespace

std::shared_ptr<KXJHPropsViewFactory> KXJHPropsViewFactory::sharedInstance() { return factorySlot.get(); }

void KXJHPropsViewFactory::install(std::shared_ptr<KXJHPropsViewFactory> factory) {
    factorySlot.install(std::move(factory));
}

void KXJHPropsViewFactory::resetForTesting() { factorySlot.reset(); }

bool KXJHIsLandscapeNow() { return plat::isLandscape(plat::Application::shared().statusBarOrientation()); }

std::vector<std::shared_ptr<plat::View>> KXJHViewsOfClasses(const std::vector<std::string>& classNames) {
    std::vector<std::shared_ptr<plat::View>> out;
    auto window = plat::Application::shared().delegateWindow();
    // Without a delegate window the answer is an empty list, and a dismissal then does nothing.
    if (!window) return out;
    collect(*window, classNames, out);
    // The loaded test comes before view(), so a controller whose view is not loaded is skipped.
    if (const auto& root = window->rootViewController(); root && root->isViewLoaded())
        collect(*root->view(), classNames, out);
    return out;
}

void KXJHDismissPropsWindows(const std::vector<std::string>& classNames) {
    // The returned list shares ownership of the views, so one that dissmiss() takes off the screen
    // stays alive until the loop ends.
    for (const auto& view : KXJHViewsOfClasses(classNames)) {
        // A matching class name does not prove the type: the cast yields null for a view that is
        // not a KXJHPropsWindow, such as a pop-up, and it is passed over.
        if (auto* window = dynamic_cast<KXJHPropsWindow*>(view.get())) window->dissmiss();
    }
}
