/*
 * Keeps the account service's identifiers and sign-in state, with a different home for each kind
 * of value. Bundle identifiers are looked up on first request and then held in fields, while
 * ordinary account values go to user defaults and back on each call. The password, login token and
 * saved accounts pass through readSecret and writeSecret, which share one serial queue, so a read
 * sees the outcome of the writes queued before it. Setters return nothing: a value that could not
 * be kept shows up only as a log warning.
 */
#include "account/core/share_vale.h"

#include <algorithm>

#include "platform/dispatch/queue.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/log.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/service_slot.h"
#include "platform/foundation/user_defaults.h"
#include "platform/secure/secure_store.h"
#include "platform/ui/screen.h"

namespace {

// Rebuilding the instance costs only what lives in its fields, such as the user ID and product
// texts; values in user defaults and the secure store are found again by the new one.
plat::ServiceSlot<std::shared_ptr<ShareVale>> gInstance{"account store", [] { return std::make_shared<ShareVale>(); },
                                                        plat::StandIn::RealDefault};
// Where the configuration bundle is read from (the main bundle unless a test points it at a
// folder of its own).
plat::ServiceSlot<std::optional<std::filesystem::path>> gBundleRoot{
    "account bundle root", {}, plat::StandIn::RealDefault};

// These strings are the stored format. Renaming one makes the value saved under the old key
// unreachable, because no getter looks for a second name.
constexpr std::string_view kLoginStyle = "TN_LoginStyle";
constexpr std::string_view kUserName = "TN_username";
constexpr std::string_view kNoticeId = "TN_noticeId";
constexpr std::string_view kPtbValue = "TN_ptbValue";
constexpr std::string_view kSubUserName = "TN_subUserName";
constexpr std::string_view kIsRz = "TN_isRz";
constexpr std::string_view kSid = "TN_sid";
constexpr std::string_view kSuHomeCount = "TN_suHomeCount";
constexpr std::string_view kSuGiftCount = "TN_suGiftCount";
constexpr std::string_view kSuCouponCount = "TN_suCouponCount";
constexpr std::string_view kIsNotAutoLogin = "TN_isNotAutoLogin";

plat::UserDefaults& defaults() { return plat::UserDefaults::standardUserDefaults(); }

// The setters have no way to report a failure, so this warning is its only trace. Callers pass a
// label for `what`, not the value being stored.
void logStatus(const plat::Status& status, std::string_view what) {
    if (!status.ok()) plat::logWarning("account", std::string(what) + ": " + status.error().message);
}

// Every secure-store call of the account, one at a time: a locked or silent keyring takes seconds
// per call, which must never be the main queue's. Reads wait for the writes queued before them.
plat::DispatchQueue& secureQueue() {
    // Built once, on first use, and shared by every caller; the ordering between reads and writes
    // depends on there being a single queue.
    static plat::DispatchQueue queue = plat::DispatchQueue::serial("account.secure-store");
    return queue;
}

// Declared early because readSecret and writeSecret come before the definitions. Both must run on
// secureQueue().
std::optional<std::string> readSecretNow(std::string_view item);
void writeSecretNow(std::string_view item, const std::optional<std::string>& value);

}  // namespace

namespace share_vale_detail {

// After writeSecret(item, "a") a read waits for that write and then gives "a", provided the store
// accepted it.
std::optional<std::string> readSecret(std::string_view item) {
    // A sync from the queue onto itself would wait for a block that cannot start until the current
    // one ends, so work already on the queue reads directly.
    if (secureQueue().isCurrent()) return readSecretNow(item);
    return secureQueue().sync([item] { return readSecretNow(item); });
}

void writeSecret(std::string_view item, const std::optional<std::string>& value) {
    // The block runs after the caller has returned, so the name is copied out of the view and the
    // value is captured by copy.
    secureQueue().async([name = std::string(item), value] { writeSecretNow(name, value); });
}

}  // namespace share_vale_detail

namespace {

std::optional<std::string> readSecretNow(std::string_view item) {
    auto stored = plat::SecureStore::readText(item, item);
    if (stored) return std::move(stored).value();
    // Only a definite "not found" leads on to user defaults. After any other error the item may
    // still exist, and moving an old value in could replace a newer one.
    if (!plat::isSecureStoreError(stored.error(), plat::SecureStoreError::NotFound)) {
        plat::logWarning("account", "secure store unavailable for " + std::string(item));
        return std::nullopt;
    }
    // A value an earlier version kept in user defaults moves into the secure store.
    auto legacy = defaults().objectForKey(item);
    if (!legacy) return std::nullopt;
    // A value that was not kept as text becomes JSON text: an accounts array is stored as its
    // compact form, which savedAccounts() can parse again.
    std::string value = legacy->is_string() ? legacy->get<std::string>() : plat::writeJsonCompact(*legacy);
    const auto status = plat::SecureStore::replaceText(item, item, value);
    // The clear copy goes only once the secure store has accepted the value. If the move fails it
    // stays for the next read to try again, and the caller still gets the value.
    if (status.ok()) {
        logStatus(defaults().removeObjectForKey(item), "user defaults");
    } else {
        plat::logWarning("account", "could not move " + std::string(item) + " into the secure store");
    }
    return value;
}

// Nothing means delete, while an empty text is stored as a value. The user-defaults entry is
// cleared in both cases; left behind after a delete, it would be moved back in by the next read.
void writeSecretNow(std::string_view item, const std::optional<std::string>& value) {
    if (value) {
        const auto status = plat::SecureStore::replaceText(item, item, *value);
        if (!status.ok()) plat::logWarning("account", "could not store " + std::string(item) + " in the secure store");
    } else {
        const auto status = plat::SecureStore::remove(item, item);
        // An item that was not there is already in the wanted state, so it raises no warning.
        if (!status.ok() && !plat::isSecureStoreError(status.error(), plat::SecureStoreError::NotFound)) {
            plat::logWarning("account", "could not remove " + std::string(item) + " from the secure store");
        }
    }
    // Nothing of an earlier version may linger in clear.
    if (defaults().objectForKey(item)) logStatus(defaults().removeObjectForKey(item), "user defaults");
}

}  // namespace

using share_vale_detail::readSecret;
using share_vale_detail::writeSecret;

std::shared_ptr<ShareVale> ShareVale::sharedInstance() { return gInstance.get(); }

// A caller still holding the old pointer keeps that object alive. Queued secret writes still run,
// since their blocks hold the name and value and not the instance.
void ShareVale::distroyInstance() { gInstance.reset(); }

void ShareVale::setBundleRootForTesting(std::optional<std::filesystem::path> root) {
    gBundleRoot.install(std::move(root));
}

ShareVale::ShareVale() = default;

std::filesystem::path ShareVale::bundleRoot() const {
    const auto root = gBundleRoot.get();
    return root ? *root : plat::Bundle::mainBundle().bundlePath();
}

// Reads and parses the file on each call. A missing file, an unreadable one and a root that is not
// a dictionary all give nothing.
std::optional<plat::Json> ShareVale::getTNPlist() const {
    auto path = plat::Bundle(bundleRoot()).pathForResource("TN", "plist");
    if (!path) return std::nullopt;
    auto plist = plat::readPlistFile(*path);
    if (!plist || !plist->is_object()) return std::nullopt;
    return std::move(plist).value();
}

ShareVale::Text ShareVale::plistValue(std::string_view key) const {
    auto plist = getTNPlist();
    if (!plist) return std::nullopt;
    return plat::asString(plat::findKey(*plist, key));
}

ShareVale::Text ShareVale::textDefault(std::string_view key) const { return defaults().stringForKey(key); }

void ShareVale::setTextDefault(std::string_view key, const Text& value) {
    logStatus(value ? defaults().setObject(key, *value) : defaults().removeObjectForKey(key), "user defaults");
}

std::uint64_t ShareVale::loginStyle() const {
    const auto value = defaults().integerForKey(kLoginStyle);
    // Without the clamp a stored -1 would turn into 18446744073709551615.
    return value < 0 ? 0 : static_cast<std::uint64_t>(value);
}
void ShareVale::setLoginStyle(std::uint64_t style) {
    logStatus(defaults().setObject(kLoginStyle, style), "user defaults");
}

// Only a found value is kept, so a missing key is looked up again on the next call. A value set
// beforehand wins over the plist, and setting nothing brings the plist back; gameID() and appKey()
// work the same way.
ShareVale::Text ShareVale::appID() {
    if (!appID_) appID_ = plistValue("DORVEL_APPID");
    return appID_;
}
ShareVale::Text ShareVale::gameID() {
    if (!gameID_) gameID_ = plistValue("DORVEL_GAMEID");
    return gameID_;
}
ShareVale::Text ShareVale::appKey() {
    if (!appKey_) appKey_ = plistValue("DORVEL_APPKEY");
    return appKey_;
}
ShareVale::Text ShareVale::phoneType() {
    if (!phoneType_) phoneType_ = "3";
    return phoneType_;
}
// Gives the platform's system version until setVersion() supplies another text.
ShareVale::Text ShareVale::version() {
    if (!version_) version_ = plat::systemVersion();
    return version_;
}

// The first entry of the channel folder wins over the plist. The separate flag, and not chanelid_
// itself, marks the work as done, so a result of nothing is remembered too.
ShareVale::Text ShareVale::chanelid() {
    if (chanelidRead_) return chanelid_;
    const auto folder = bundleRoot() / "TNAppInfo" / "Channel";
    std::string first;
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) {
        std::vector<std::string> entries;
        for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            entries.push_back(std::filesystem::relative(it->path(), folder, ec).string());
        }
        // Directory order is unspecified; sorting makes the choice repeatable. With "b" and "a 1"
        // in the folder, "a 1" is taken and becomes "a1" below.
        std::sort(entries.begin(), entries.end());
        if (!entries.empty()) first = entries.front();
    }
    if (!first.empty()) {
        std::erase_if(first, [](char c) { return c == ' ' || c == '\n'; });
        chanelid_ = first;
    } else {
        chanelid_ = plistValue("DORVEL_AGENT");
    }
    chanelidRead_ = true;
    return chanelid_;
}

ShareVale::Text ShareVale::userName() const { return textDefault(kUserName); }
void ShareVale::setUserName(const Text& value) { setTextDefault(kUserName, value); }
ShareVale::Text ShareVale::passWord() const { return readSecret(kPasswordItem); }
void ShareVale::setPassWord(const Text& value) { writeSecret(kPasswordItem, value); }
ShareVale::Text ShareVale::noticeId() const { return textDefault(kNoticeId); }
void ShareVale::setNoticeId(const Text& value) { setTextDefault(kNoticeId, value); }
ShareVale::Text ShareVale::ptbValue() const { return textDefault(kPtbValue); }
void ShareVale::setPtbValue(const Text& value) { setTextDefault(kPtbValue, value); }
ShareVale::Text ShareVale::subUserName() const { return textDefault(kSubUserName); }
void ShareVale::setSubUserName(const Text& value) { setTextDefault(kSubUserName, value); }
ShareVale::Text ShareVale::isRz() const { return textDefault(kIsRz); }
void ShareVale::setIsRz(const Text& value) { setTextDefault(kIsRz, value); }
ShareVale::Text ShareVale::sid() const { return textDefault(kSid); }
void ShareVale::setSid(const Text& value) { setTextDefault(kSid, value); }
std::int64_t ShareVale::suHomeCount() const { return defaults().integerForKey(kSuHomeCount); }
void ShareVale::setSuHomeCount(std::int64_t value) {
    logStatus(defaults().setObject(kSuHomeCount, value), "user defaults");
}
std::int64_t ShareVale::suGiftCount() const { return defaults().integerForKey(kSuGiftCount); }
void ShareVale::setSuGiftCount(std::int64_t value) {
    logStatus(defaults().setObject(kSuGiftCount, value), "user defaults");
}
std::int64_t ShareVale::suCouponCount() const { return defaults().integerForKey(kSuCouponCount); }
void ShareVale::setSuCouponCount(std::int64_t value) {
    logStatus(defaults().setObject(kSuCouponCount, value), "user defaults");
}
ShareVale::Text ShareVale::loginToken() const { return readSecret(kLoginTokenItem); }
void ShareVale::setLoginToken(const Text& value) { writeSecret(kLoginTokenItem, value); }
bool ShareVale::isNotAutoLogin() const { return defaults().boolForKey(kIsNotAutoLogin); }
void ShareVale::setIsNotAutoLogin(bool value) {
    logStatus(defaults().setObject(kIsNotAutoLogin, value), "user defaults");
}

// Absent, unparsable and non-array values all give an empty array, so callers can iterate without
// checking. A store that could not be read looks the same.
plat::Json ShareVale::savedAccounts() const {
    auto text = readSecret(kAccountsItem);
    if (!text) return plat::Json::array();
    auto parsed = plat::parseJson(*text);
    if (!parsed || !parsed->is_array()) return plat::Json::array();
    return std::move(parsed).value();
}

// Replaces the whole list. The text is made before the write is queued, so later changes to
// `accounts` do not reach it.
void ShareVale::setSavedAccounts(const plat::Json& accounts) {
    writeSecret(kAccountsItem, plat::writeJsonCompact(accounts));
}
