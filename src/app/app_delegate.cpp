#include "app/app_delegate.h"

#include <atomic>

#include "channel/core_entity.h"
#include "platform/dispatch/clock.h"

namespace {
std::atomic<double> gLaunchHold{2.0};
}

void AppDelegate::setLaunchHoldForTesting(double seconds) { gLaunchHold = seconds; }

bool AppDelegate::applicationDidFinishLaunchingWithOptions(plat::Application&, const plat::Json& options) {
    // The launch screen stays for 2.0 s before the client starts.
    plat::Clock::sleepFor(plat::seconds(gLaunchHold.load()));
    ZIRCoreEntity::sharedInstance()->applicationDidFinishLaunchingWithOptions(options);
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
    return ZIRCoreEntity::sharedInstance()->applicationOpenURLSourceApplicationAnnotation(url, sourceApplication, annotation);
}

bool AppDelegate::applicationHandleOpenURL(plat::Application&, const std::string& url) {
    return ZIRCoreEntity::sharedInstance()->applicationHandleOpenURL(url);
}
