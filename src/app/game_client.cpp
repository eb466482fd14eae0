#include "app/game_client.h"

#include "app/app_delegate.h"
#include "app/composition_root.h"
#include "app/view_controller.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace {
std::shared_ptr<AppDelegate>& delegateSlot() {
    static std::shared_ptr<AppDelegate> slot;
    return slot;
}
}  // namespace

void gameClientLaunch() {
    installClientServices();
    auto delegate = std::make_shared<AppDelegate>();
    auto window = std::make_shared<plat::Window>(plat::Screen::main().bounds());
    window->setRootViewController(ViewController::make());
    delegate->setWindow(window);
    delegateSlot() = delegate;
    auto& application = plat::Application::shared();
    application.setDelegate(delegate);
    // As with a main storyboard: the window shows once launching has finished.
    application.launch();
    window->makeKeyAndVisible();
}

std::shared_ptr<AppDelegate> gameClientAppDelegate() { return delegateSlot(); }

std::shared_ptr<ViewController> gameClientRootViewController() {
    auto delegate = delegateSlot();
    if (!delegate || !delegate->window()) return nullptr;
    return std::dynamic_pointer_cast<ViewController>(delegate->window()->rootViewController());
}
