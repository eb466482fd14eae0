#include "app/game_client.h"

#include "app/app_delegate.h"
#include "app/view_controller.h"
#include "channel/core_entity.h"
#include "channel/init_notice_view.h"
#include "channel/network_manager.h"
#include "channel/popups/enter_game_view.h"
#include "channel/popups/notice_view.h"
#include "channel/popups/pay_view.h"
#include "channel/popups/user_protocol_alert_view.h"
#include "channel/skxjh_tool.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "props/sdk/props_sdk.h"

namespace {
std::shared_ptr<AppDelegate>& delegateSlot() {
    static std::shared_ptr<AppDelegate> slot;
    return slot;
}
}  // namespace

void gameClientLaunch() {
    if (!SKXJHTool::transport()) SKXJHTool::setTransport(std::make_shared<SKXJHURLTransport>());
    KXJHInitNoticeView::installAsDefaultPresenter();
    ZIRCoreEntity::setConsentPresenter(KXUserProtocolAlerView::presenter());
    ZIRCoreEntity::setAgeNoticePresenter(KXJHNoticeView::presenter());
    ZIRCoreEntity::setEnterGamePresenter(KXJHEnterGameView::presenter());
    ZIRCoreEntity::setPayPresenter(KXJHPayView::presenter());
    // The props mall's door; set before the host registers so that it becomes its delegate.
    ZIRCoreEntity::setPropsSDK(KXPropsSDK::sharedInstance());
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
