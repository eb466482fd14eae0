/*
 * Passes application events to the shared channel core, so the delegate makes no decisions about
 * them itself. Launch is the one event with a step of its own: the hold runs to its end before the
 * core is told. The URL handlers return the core's answer to their caller, while launch reports
 * success on its own account.
 */
#include "app/app_delegate.h"

#include <optional>

#include "channel/core_entity.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/service_slot.h"

namespace {
// Seconds; tests shorten it (empty: the product's 2.0 s).
plat::ServiceSlot<std::optional<double>> launchHold{"launch hold", {}, plat::StandIn::RealDefault};
}  // namespace

void AppDelegate::setLaunchHoldForTesting(double seconds) { launchHold.install(seconds); }

bool AppDelegate::applicationDidFinishLaunchingWithOptions(plat::Application&, const plat::Json& options) {
    // The launch screen stays for 2.0 s before the client starts.
    plat::Clock::sleepFor(plat::seconds(launchHold.get().value_or(2.0)));
    // Runs after sleepFor has returned, so nothing in the core starts while the launch screen is
    // being held.
    ZIRCoreEntity::sharedInstance()->applicationDidFinishLaunchingWithOptions(options);
    // Launch counts as successful whatever the core did with the options.
    return true;
}

void AppDelegate::applicationDidEnterBackground(plat::Application&) {
    ZIRCoreEntity::sharedInstance()->applicationDidEnterBackground();
}

void AppDelegate::applicationWillEnterForeground(plat::Application&) {
    ZIRCoreEntity::sharedInstance()->applicationWillEnterForeground();
}

void AppDelegate::applicationDidBecomeActive(plat::Application&) {
    ZIRCoreEntity::sharedInstance()->applicationDidBecomeActive();
}

void AppDelegate::applicationWillTerminate(plat::Application&) {
    ZIRCoreEntity::sharedInstance()->applicationWillTerminate();
}

bool AppDelegate::applicationOpenURLOptions(plat::Application&, const std::string& url, const plat::Json& options) {
    return ZIRCoreEntity::sharedInstance()->applicationOpenURLOptions(url, options);
}

bool AppDelegate::applicationOpenURLSourceApplicationAnnotation(plat::Application&, const std::string& url,
                                                                const std::string& sourceApplication,
                                                                const plat::Json& annotation) {
    return ZIRCoreEntity::sharedInstance()->applicationOpenURLSourceApplicationAnnotation(url, sourceApplication,
                                                                                          annotation);
}

bool AppDelegate::applicationHandleOpenURL(plat::Application&, const std::string& url) {
    return ZIRCoreEntity::sharedInstance()->applicationHandleOpenURL(url);
}
