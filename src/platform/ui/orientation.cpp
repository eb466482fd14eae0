/*
 * Answers two questions, the preferred orientation and whether rotation is allowed, from one list
 * of shown controllers. The list is built by starting at a window's root, going down through
 * navigation and tab containers, then following presentations. The preference is searched from the
 * list's end, while rotation asks each entry. Nothing is cached, so each call sees the windows as
 * they are now.
 */
#include "platform/ui/orientation.h"

#include <algorithm>
#include <functional>

#include "platform/ui/alert_controller.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"

namespace plat {
bool presentsOver(const ViewController& vc) {
    switch (vc.modalPresentationStyle()) {
        case ModalPresentationStyle::OverFullScreen:
        case ModalPresentationStyle::OverCurrentContext:
        case ModalPresentationStyle::Custom:
            return true;
        default:
            return dynamic_cast<const AlertController*>(&vc) != nullptr;
    }
}

std::vector<std::shared_ptr<ViewController>> frontControllers() {
    std::vector<std::shared_ptr<ViewController>> chain;
    const Rect screen = Screen::main().bounds();
    const auto windows = Application::shared().windows();
    std::shared_ptr<ViewController> root;
    // Going backwards meets the last window first, and the !root test stops at the first match.
    for (auto it = windows.rbegin(); it != windows.rend() && !root; ++it) {
        const Window& w = **it;
        if (!w.isHidden() && w.rootViewController() && w.bounds().size == screen.size) root = w.rootViewController();
    }
    std::function<void(const std::shared_ptr<ViewController>&)> walk = [&](const std::shared_ptr<ViewController>& c) {
        // A null page ends the branch, as does a list that already holds 64 entries.
        if (!c || chain.size() >= 64) return;
        chain.push_back(c);
        if (auto* nav = dynamic_cast<NavigationController*>(c.get())) {
            walk(nav->topViewController());
        } else if (auto* tabs = dynamic_cast<TabBarController*>(c.get())) {
            walk(tabs->selectedViewController());
        }
        if (auto presented = c->presentedViewController(); presented && !presented->isBeingDismissed()) {
            // Clearing drops the presenter and all collected below it. A navigation controller and
            // its page that present an alert give three entries; a full-screen sheet instead
            // leaves just the sheet.
            if (!presentsOver(*presented)) chain.clear();
            walk(presented);
        }
    };
    walk(root);
    return chain;
}

std::optional<InterfaceOrientation> preferredOrientationOfFrontControllers() {
    const auto chain = frontControllers();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (auto* prefers = dynamic_cast<const PrefersOrientation*>(it->get())) {
            const auto wanted = prefers->preferredInterfaceOrientationForPresentation();
            // Unknown counts as no preference, so the search goes on to the controller behind.
            if (wanted != InterfaceOrientation::Unknown) return wanted;
        }
    }
    return std::nullopt;
}

bool frontControllersAutorotate() {
    const auto chain = frontControllers();
    // An empty list gives true, so with no matching window rotation is allowed.
    return std::all_of(chain.begin(), chain.end(), [](const auto& vc) { return vc->shouldAutorotate(); });
}

}  // namespace plat
