/*
 * Turns the host application's calls into calls on the account's modules and adapts what comes
 * back. The pay and role calls wrap the caller's blocks, so an empty block is skipped rather than
 * called. The three open-URL entry points differ in how they learn the opening application, then
 * meet in openURL, which sorts the address by scheme and host. What must outlast a call is kept in
 * shared objects such as ShareVale.
 */
#include "account/sdk/dvl_sdk.h"

#include <cctype>
#include <memory>
#include <optional>
#include <vector>

#include "account/core/account_session.h"
#include "account/core/account_settings.h"
#include "account/core/share_vale.h"
#include "account/core/tn_login_api.h"
#include "account/helper/dwo_helper_btn.h"
#include "account/pay/tn_new_pay_vc.h"
#include "account/pay/tn_pay_plug.h"
#include "platform/dispatch/thread_check.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/net/form_encoding.h"
#include "platform/net/url_cache.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"

namespace {

constexpr const char* kLog = "account";

// Keeps empty pieces and returns at least one: "a&&b" gives "a", "" and "b", and a text without
// the separator comes back whole. The result's back() is therefore valid for any input.
std::vector<std::string> splitAt(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1) {
        pieces.push_back(text.substr(start, at - start));
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

// The quick-login hand-over carries the account's password in its host: it is taken only from
// the companion box application, and neither the address nor its pieces are ever logged.
void takeQuickLogin(const std::string& host, const std::optional<std::string>& sourceApplication) {
    const std::string& box = AccountSettings::current().companionBundleIdentifier;
    // A missing source and an unconfigured companion identifier are both refused, so a hand-over
    // needs two present, equal identifiers.
    if (!sourceApplication || box.empty() || *sourceApplication != box) {
        plat::logWarning(kLog, "quick-login hand-over refused: not opened by the companion application");
        return;
    }
    const auto pieces = splitAt(host, '&');
    // A host without '&' gives one piece and is dropped. Otherwise index 1 is the user name and
    // the last piece the password, so "x&tom&pw" stores "tom" and "pw".
    if (pieces.size() < 2) return;
    auto store = ShareVale::sharedInstance();
    store->setUserName(pieces[1]);
    store->setPassWord(pieces.back());
    // Posted after both values are stored, because the notification carries neither and an
    // observer has to read them from ShareVale.
    plat::NotificationCenter::defaultCenter().post(DvlSDK::kQuickLoginNotification);
}

void openURL(const std::string& url, const std::optional<std::string>& sourceApplication) {
    PLAT_REQUIRE_MAIN_THREAD();
    const auto address = plat::splitURLAddress(url);
    // An address that cannot be split, or that has another scheme than the pay plug's return
    // scheme, is ignored. After that the wallet host must match exactly, while the quick-login
    // mark may stand anywhere in the host.
    if (!address || address->scheme != TNPayPlug::returnScheme()) return;
    if (address->host == DvlSDK::kWalletResultHost) {
        TNPayPlug::sharedInstance().handleOpenURL(url);
    } else if (address->host.find(DvlSDK::kQuickLoginMark) != std::string::npos) {
        takeQuickLogin(address->host, sourceApplication);
    }
}

// Options that are no object, lack the key or hold something other than a string all give no
// source, which takeQuickLogin refuses.
std::optional<std::string> sourceOf(const plat::Json& options) {
    if (!options.is_object()) return std::nullopt;
    const auto it = options.find(plat::kOpenURLOptionsSourceApplicationKey);
    if (it == options.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

void DvlSDK::didFinishLaunching() {
    plat::URLCache::setShared(std::make_shared<plat::URLCache>(kURLCacheMemory, kURLCacheDisk, kURLCachePath));
}

void DvlSDK::loadToPayVCWithroleid(const std::string& roleid, const std::string& money, const std::string& serverid,
                                   const std::string& productName, const std::string& productDesc,
                                   const std::string& attach, PaySuccess success, PayFailed faild) {
    PLAT_REQUIRE_MAIN_THREAD();
    // The sheet takes its arguments in another order than this method: serverid comes before
    // money, and attach before the product texts. All six are strings, so the compiler would not
    // notice a swap.
    TNNewPayVC::loadToPayVCWithroleid(
        roleid, serverid, money, attach, productName, productDesc,
        [success = std::move(success)](const std::string& message, const std::string& paid) {
            if (success) success(message, paid);
        },
        [faild = std::move(faild)](const std::string& message, const std::string& code, const std::string& paid) {
            // The sheet gives its code as a string while the caller's block expects an integer,
            // hence the conversion.
            if (faild) faild(message, integerValue(code), paid);
        });
}

void DvlSDK::LoginOut() {
    PLAT_REQUIRE_MAIN_THREAD();
    DWOHelperBtn::hide();
    if (auto helper = DWOHelperBtn::sharedInstance(); helper->timer()) helper->stopTimer();
    // What the player left open or pending goes before the sign-out is sent.
    TNAccountSession::end();
    TNLoginAPI::LonginOutSendToService();
    // Set last, so the sign-out call above is made while the previous login style is still stored.
    ShareVale::sharedInstance()->setLoginStyle(kLoginStyleSignedOut);
}

void DvlSDK::SetUserInfoDataWithRoleId(const std::string& roleId, const std::string& roleName,
                                       const std::string& roleLevel, const std::string& zoneId,
                                       const std::string& zoneName, const std::string& attach, RoleBlock block) {
    PLAT_REQUIRE_MAIN_THREAD();
    auto report = [block = std::move(block)](std::int64_t result) {
        if (block) block(result);
    };
    // attach is not in this list, so it may be empty and goes out as "ext" unchanged. The first
    // empty field ends the call: with an empty zoneName the block receives 2 before this method
    // returns, whereas 1 and 0 come from the request's own blocks.
    for (const std::string* field : {&roleId, &roleName, &roleLevel, &zoneId, &zoneName}) {
        if (field->empty()) {
            report(2);
            return;
        }
    }
    const plat::Json role{{"roleId", roleId}, {"roleName", roleName}, {"roleLevel", roleLevel},
                          {"zoneId", zoneId}, {"zoneName", zoneName}, {"ext", attach}};
    // Each lambda holds its own copy of report, so the caller's block lives as long as the request
    // keeps them. The failure text is dropped; the caller sees only 0.
    TNLoginAPI::SetRoleInfoWithInfoDic(
        role, [report] { report(1); }, [report](std::optional<std::string>) { report(0); });
}

void DvlSDK::applicationHandleOpenURL(const std::string& url) { openURL(url, std::nullopt); }

void DvlSDK::applicationOpenURLSourceApplicationAnnotation(const std::string& url, const std::string& sourceApplication,
                                                           const plat::Json&) {
    // An empty source counts as no source, the same as in applicationHandleOpenURL.
    openURL(url, sourceApplication.empty() ? std::nullopt : std::optional<std::string>(sourceApplication));
}

void DvlSDK::applicationOpenURLOptions(const std::string& url, const plat::Json& options) {
    openURL(url, sourceOf(options));
}

unsigned DvlSDK::applicationSupportedInterfaceOrientationsForWindow() {
    auto info = plat::Bundle::mainBundle().plistResource("Info");
    // Without an Info list a null value is passed on, which gives the landscape mask.
    return supportedOrientationsOfInfo(info ? *info : plat::Json());
}

// Matches by part of the name: "UIInterfaceOrientationPortrait" with
// "UIInterfaceOrientationLandscapeLeft" sets both flags and gives AllButUpsideDown.
// "UIInterfaceOrientationPortraitUpsideDown" counts as portrait too. Landscape is also the
// fallback when the list is absent, empty or holds no known name.
unsigned DvlSDK::supportedOrientationsOfInfo(const plat::Json& info) {
    bool portrait = false;
    bool landscape = false;
    if (info.is_object()) {
        const auto list = info.find("UISupportedInterfaceOrientations");
        if (list != info.end() && list->is_array()) {
            for (const auto& entry : *list) {
                if (!entry.is_string()) continue;
                const auto& text = entry.get_ref<const std::string&>();
                if (text.find("Portrait") != std::string::npos) portrait = true;
                if (text.find("Left") != std::string::npos || text.find("Right") != std::string::npos) landscape = true;
            }
        }
    }
    if (portrait && landscape) return plat::orientation_mask::AllButUpsideDown;
    if (portrait) return plat::orientation_mask::Portrait;
    return plat::orientation_mask::Landscape;
}

std::int64_t DvlSDK::integerValue(const plat::Json& code) { return plat::integerValue(code); }
