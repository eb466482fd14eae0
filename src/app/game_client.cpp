/*
 * Assembles the running client and keeps its delegate in a slot, through which both accessors
 * reach it. Services come first, then the window with its root controller, then the launch.
 */
#include "app/game_client.h"

#include "app/app_delegate.h"
#include "app/composition_root.h"
#include "app/page/view_controller.h"
#include "platform/foundation/service_slot.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace {
// Empty until the program has launched.
plat::ServiceSlot<std::shared_ptr<AppDelegate>> delegateSlot{"application delegate", {}, plat::StandIn::RealDefault};
}  // namespace

void gameClientLaunch() {
    // Comes before the launch because launching starts the channel core, which needs the
    // presenters and transport set here.
    installClientServices();
    auto delegate = std::make_shared<AppDelegate>();
    auto window = std::make_shared<plat::Window>(plat::Screen::main().bounds());
    window->setRootViewController(ViewController::make());
    delegate->setWindow(window);
    // Filled before launch() so that code running during the launch can already find the delegate
    // and its window.
    delegateSlot.install(delegate);
    auto& application = plat::Application::shared();
    application.setDelegate(delegate);
    // As with a main storyboard: the window shows once launching has finished.
    application.launch();
    window->makeKeyAndVisible();
}

std::shared_ptr<AppDelegate> gameClientAppDelegate() { return delegateSlot.get(); }

std::shared_ptr<ViewController> gameClientRootViewController() {
    auto delegate = delegateSlot.get();
    if (!delegate || !delegate->window()) return nullptr;
    return std::dynamic_pointer_cast<ViewController>(delegate->window()->rootViewController());
}
