/*
 * Derives the device code from device facts and hands out the client's other identifiers. For the
 * device code, uuidForDevice gathers the facts, hashes them into a UUID-shaped text, passes it
 * through deviceCodeFor and remembers the answer in runState for the rest of the run. A non-empty
 * fingerprint is returned at once while the secure-store copy is updated on a serial queue; an
 * empty one falls back to stored, advertising and random identifiers in turn. Install and keychain
 * identifiers are instead read from storage, or made and stored when absent.
 */
#include "channel/device_code.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <mutex>

#include "platform/crypto/md5.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/date.h"
#include "platform/foundation/device.h"
#include "platform/foundation/log.h"
#include "platform/foundation/random.h"
#include "platform/foundation/service_slot.h"
#include "platform/foundation/user_defaults.h"
#include "platform/secure/secure_store.h"
#include "platform/ui/screen.h"

namespace {

// Six decimals, so 390 becomes "390.000000". The text is hashed, so another format would give
// every device a new code.
std::string formatF(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    return buffer;
}

// The all-zero identifier stands for "tracking not allowed" and is shared by many devices, so it
// cannot name one.
bool isUsable(const std::optional<std::string>& value) { return value && !value->empty() && *value != plat::kZeroUUID; }

// Only ASCII letters change, whatever the locale; digits and hyphens pass through.
std::string upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// This run's values; the slot's lock makes each read-or-make one step.
struct RunState {
    // Absent until uuidForDevice first runs or a test sets it.
    std::optional<std::string> deviceCode;
    std::optional<std::string> appOpen;
};
plat::ServiceSlot<RunState> runState{"device code of this run", {}, plat::StandIn::RealDefault};
plat::ServiceSlot<std::shared_ptr<KXJHUUID>> managerSlot{"device identifiers", {}, plat::StandIn::RealDefault};

// Secure-store writes of the device code, one at a time and off the caller's queue.
plat::DispatchQueue& storeQueue() {
    // Being serial, the queue keeps one block's read, compare and write from mixing with
    // another's.
    static plat::DispatchQueue queue = plat::DispatchQueue::serial("channel.device-code.store");
    return queue;
}

}  // namespace

// ---- Fingerprint -----------------------------------------------------------------------------

KXJHDeviceInfoUUID::Facts KXJHDeviceInfoUUID::currentFacts() {
    Facts facts;
    const plat::Rect bounds = plat::Screen::main().bounds();
    // Sorting the two sides keeps the fingerprint the same when the screen is rotated.
    facts.shortSide = std::min(bounds.size.width, bounds.size.height);
    facts.longSide = std::max(bounds.size.width, bounds.size.height);
    facts.systemVersion = plat::systemVersion();
    // Dividing drops the last four digits: 1700012345 becomes "170001", so a small shift in the
    // reported boot time usually changes nothing, while a later reboot can.
    if (auto boot = plat::bootTime()) facts.bootPart = std::to_string(static_cast<long>(boot->seconds / 10000));
    facts.deviceName = plat::deviceName();
    // Memory read into a signed 32-bit number, as the kernel query does.
    const auto memory = static_cast<std::int32_t>(static_cast<std::uint32_t>(plat::physicalMemory()));
    // Only the low 32 bits of the memory size survive, so 3 GiB (3221225472) reads as -1073741824
    // and 4 GiB as 0. The hash depends on this exact text.
    facts.hardwareText = plat::hardwareModel() + "," + plat::machineName() + "," + std::to_string(memory);
    const plat::FileDates dates = plat::fileDates("System/Library/CoreServices");
    // A missing date becomes "(null)" rather than nothing, so the text keeps its two fields.
    facts.datesText = (dates.creation ? plat::describeDate(*dates.creation) : std::string("(null)")) + "," +
                      (dates.modification ? plat::describeDate(*dates.modification) : std::string("(null)"));
    if (auto space = plat::fileSystemSpace(plat::homeDirectory()))
        facts.fileSystemSize = std::to_string(space->totalBytes);
    else
        facts.fileSystemSize = "0";
    return facts;
}

// Two digests are made so that each half of the code follows its own facts: screen length,
// hardware, dates and disk size drive the first 16 hex digits; short side, system version, boot
// time and device name drive the last 16. Field order and commas are part of the hashed text.
std::string KXJHDeviceInfoUUID::fingerprint(const Facts& facts) {
    const std::string systemString =
        formatF(facts.shortSide) + "," + facts.systemVersion + "," + facts.bootPart + "," + facts.deviceName;
    const std::string hardwareString =
        formatF(facts.longSide) + "," + facts.hardwareText + "," + facts.datesText + "," + facts.fileSystemSize;
    const auto hardware = plat::md5(hardwareString);
    const auto system = plat::md5(systemString);
    std::uint8_t bytes[16];
    // Takes the middle eight bytes, 4 to 11, of each 16-byte digest, hardware first.
    for (int i = 0; i < 8; ++i) {
        bytes[i] = hardware[4 + i];
        bytes[8 + i] = system[4 + i];
    }
    std::string code;
    code.reserve(36);
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (int i = 0; i < 16; ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 fall at text positions 8, 13, 18 and 23, where
        // KXJHIsDeviceCodeForm expects them. With 32 hex digits that makes the 36 reserved
        // characters.
        if (i == 4 || i == 6 || i == 8 || i == 10) code.push_back('-');
        code.push_back(kHex[bytes[i] >> 4]);
        code.push_back(kHex[bytes[i] & 0x0F]);
    }
    return code;
}

// Reads the facts afresh on each call; the remembered answer is uuidForDevice's.
std::string KXJHDeviceInfoUUID::createDeviceInfoUUID() { return fingerprint(currentFacts()); }

// ---- Secure-store items ----------------------------------------------------------------------

bool KXJHKeyChain::setData(std::string_view text, std::string_view serviceDomain) {
    const plat::Status status = plat::SecureStore::replaceText(serviceDomain, serviceDomain, text);
    // The log names the item but not the text that could not be stored.
    if (!status) plat::logWarning("channel", "could not store keychain item " + std::string(serviceDomain));
    return static_cast<bool>(status);
}

std::optional<std::string> KXJHKeyChain::getDataWithServiceDomain(std::string_view serviceDomain) {
    auto value = plat::SecureStore::readText(serviceDomain, serviceDomain);
    // A read without a value comes back as nullopt whatever the reason, so callers treat a failed
    // read like a missing item.
    if (!value) return std::nullopt;
    return std::move(value).value();
}

bool KXJHKeyChain::deleteDataWithServiceDomain(std::string_view serviceDomain) {
    return static_cast<bool>(plat::SecureStore::remove(serviceDomain, serviceDomain));
}

// ---- Identifiers -----------------------------------------------------------------------------

KXJHUUID& KXJHUUID::shareManager() {
    auto manager = managerSlot.get();
    if (!manager) {
        // The constructor is private, so std::make_shared could not reach it.
        manager.reset(new KXJHUUID());
        managerSlot.install(manager);
    }
    // The slot keeps the object alive; a reference taken before resetForTesting must not be used
    // after it.
    return *manager;
}

std::string KXJHUUID::uuid() { return upper(plat::randomUUIDString()); }

std::string KXJHUUID::uuidForDeviceInfo() { return KXJHDeviceInfoUUID::createDeviceInfoUUID(); }

std::string KXJHUUID::uuidForIDFA() {
    // Reads the leading number, so "17.4.1" counts as 17.4. A version that does not parse becomes
    // 0 and takes the last branch.
    const double version = plat::leadingDouble(plat::systemVersion()).value_or(0);
    const plat::DeviceProfile profile = plat::deviceProfile();
    if (version >= 14) {
        return profile.trackingAuthorizationStatus == plat::TrackingAuthorizationStatus::Authorized
                   ? profile.advertisingIdentifier
                   : std::string(plat::kZeroUUID);
    }
    if (version >= 10)
        return profile.advertisingTrackingEnabled ? profile.advertisingIdentifier : std::string(plat::kZeroUUID);
    return profile.advertisingIdentifier;
}

std::string KXJHUUID::uuidForIDFV() { return plat::deviceProfile().identifierForVendor; }

// An empty stored text counts as missing. If the write fails the caller still gets an identifier,
// but the next call makes a different one.
std::string KXJHUUID::uuidForInstall() {
    auto& defaults = plat::UserDefaults::standardUserDefaults();
    if (auto stored = defaults.stringForKey(kKXJHUUIDInstallKey); stored && !stored->empty()) return *stored;
    std::string fresh = uuid();
    if (!defaults.setObject(kKXJHUUIDInstallKey, fresh))
        plat::logWarning("channel", "could not keep the install identifier");
    return fresh;
}

std::string KXJHUUID::uuidForAppOpen() {
    std::string code;
    runState.update([&](RunState& state) {
        // Made inside the update, so callers arriving together share one value. Setting nullopt or
        // "" through setAppOpenUUID makes the next call create a new one.
        if (!state.appOpen || state.appOpen->empty()) state.appOpen = uuid();
        code = *state.appOpen;
    });
    return code;
}

std::optional<std::string> KXJHUUID::appOpenUUID() const { return runState.get().appOpen; }

void KXJHUUID::setAppOpenUUID(std::optional<std::string> value) {
    runState.update([&](RunState& state) { state.appOpen = std::move(value); });
}

std::string KXJHUUID::uuidForKeychain() {
    if (auto stored = KXJHKeyChain::getDataWithServiceDomain(kKXJHUUIDServiceDomainItem); stored && !stored->empty()) {
        return *stored;
    }
    std::string fresh = uuid();
    KXJHKeyChain::setData(fresh, kKXJHUUIDServiceDomainItem);
    return fresh;
}

std::string KXJHUUID::deviceCodeFor(const std::string& fingerprint) {
    if (!fingerprint.empty()) {
        // The code is the fingerprint; the item only keeps it. The secure store may take seconds
        // (or fail after its bound with no keyring), so it is brought up to date in the
        // background and the caller, often the main queue, never waits on it. Written only
        // when it changed: the item is not rewritten on every request.
        storeQueue().async([fingerprint] {
            // The fingerprint is captured by copy, since the caller's string may be gone when this
            // block runs.
            const auto stored = KXJHKeyChain::getDataWithServiceDomain(kKXJHUUIDDeviceItem);
            if (!stored || *stored != fingerprint) KXJHKeyChain::setData(fingerprint, kKXJHUUIDDeviceItem);
        });
        return fingerprint;
    }
    // Reached only with an empty fingerprint, which uuidForDevice does not pass because
    // fingerprint() builds 36 characters. Unlike the path above, this one reads and writes the
    // secure store on the caller's thread.
    const auto stored = KXJHKeyChain::getDataWithServiceDomain(kKXJHUUIDDeviceItem);
    if (isUsable(stored)) return *stored;
    if (std::optional<std::string> idfa = uuidForIDFA(); isUsable(idfa)) {
        KXJHKeyChain::setData(*idfa, kKXJHUUIDDeviceItem);
        return *idfa;
    }
    std::string fresh = uuid();
    if (fresh.empty()) return {};
    KXJHKeyChain::setData(fresh, kKXJHUUIDDeviceItem);
    return fresh;
}

std::string KXJHUUID::uuidForDevice() {
    std::string code;
    runState.update([&](RunState& state) {
        // Runs inside the slot's update, so deviceCodeFor and what it calls must stay clear of
        // runState, as they do now.
        if (!state.deviceCode) state.deviceCode = deviceCodeFor(uuidForDeviceInfo());
        code = *state.deviceCode;
    });
    return code;
}

void KXJHUUID::setDeviceCodeForTesting(std::string code) {
    runState.update([&](RunState& state) { state.deviceCode = std::move(code); });
}

void KXJHUUID::resetForTesting() {
    runState.reset();
    managerSlot.reset();
}

bool KXJHIsDeviceCodeForm(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // These positions must hold a hyphen and the others 0-9 or A-F, so a lower-case UUID is
        // refused.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}
