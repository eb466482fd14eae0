/*
 * Turns a settings document into checked AccountSettings and holds the set in use. load() fetches
 * the document and hands it to fromJson(), which gives either filled settings or an error. The
 * slot's loader calls load() and, on an error, supplies default settings in its place, so
 * current() and shared() have an object to return either way.
 */
#include "account/core/account_settings.h"

#include <mutex>

#include "platform/foundation/log.h"
#include "platform/foundation/service_slot.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/utf8.h"

namespace {

// Read from the settings files on first use; tests put their own in place.
plat::ServiceSlot<std::shared_ptr<const AccountSettings>> gCurrent{
    "account settings",
    [] {
        auto loaded = AccountSettings::load();
        if (loaded) {
            return std::make_shared<const AccountSettings>(std::move(loaded).value());
        }
        plat::logError("account", "account settings unusable: " + loaded.error().message);
        return std::make_shared<const AccountSettings>();
    },
    plat::StandIn::RealDefault};

}  // namespace

plat::Result<AccountSettings> AccountSettings::fromJson(const plat::Json& document) {
    AccountSettings settings;
    // An absent address becomes an empty text and goes through the same check as one that is
    // present.
    settings.baseAddress = plat::stringAt(document, "baseAddress").value_or("");
    if (!plat::isAllowedServerAddress(settings.baseAddress)) {
        return plat::Error{1, "the account base address must be https (http only to a loopback host)"};
    }
    // The address and the table are the required members: a problem with either rejects the whole
    // document. The members read after them fall back to empty texts, so a caller has to expect
    // those to be empty.
    const plat::Json* table = plat::findKey(document, "scrambleTable");
    if (table == nullptr) return plat::Error{1, "no scramble table"};
    auto parsed = AccountScrambleTable::fromJson(*table);
    if (!parsed) return parsed.error();
    settings.scrambleTable = std::move(parsed).value();
    settings.companionBundleIdentifier = plat::stringAt(document, "companionBundleIdentifier").value_or("");
    settings.companionDownloadPage = plat::stringAt(document, "companionDownloadPage").value_or("");
    settings.wechatReferer = plat::stringAt(document, "wechatReferer").value_or("");
    settings.smartServicePage = plat::stringAt(document, "smartServicePage").value_or("");
    settings.webViewKey = plat::stringAt(document, "webViewKey").value_or("");
    settings.taskPageKey = plat::stringAt(document, "taskPageKey").value_or("");
    return settings;
}

plat::Result<AccountSettings> AccountSettings::load() {
    auto document = plat::loadSettingsDocument("account");
    if (!document) return document.error();
    return fromJson(*document);
}

// The slot keeps the settings, so the reference stays good until they are replaced.
const AccountSettings& AccountSettings::current() { return *gCurrent.get(); }

// The returned pointer shares ownership, so a holder's settings stay alive and unchanged after the
// slot is given others.
std::shared_ptr<const AccountSettings> AccountSettings::shared() { return gCurrent.get(); }

void AccountSettings::setCurrentForTesting(std::optional<AccountSettings> settings) {
    if (settings) {
        // The settings go in as given, without the checks of fromJson(), so the caller answers for
        // the address and the table.
        gCurrent.install(std::make_shared<const AccountSettings>(std::move(*settings)));
    } else {
        gCurrent.reset();
    }
}
