#pragma once
// The device code: the 36-character identifier (8-4-4-4-12 upper-case hex) by which the client
// names the device to the channel and props servers, derived from a device fingerprint and kept
// in a secure-store item.
#include <optional>
#include <string>
#include <string_view>

// The device fingerprint from screen, system and hardware facts.
class KXJHDeviceInfoUUID {
public:
    // Never empty; the same for the whole uptime unless the device name, system version, screen
    // or hardware change.
    static std::string createDeviceInfoUUID();

    // The inputs of the fingerprint; split out so tests can show which inputs move the code.
    struct Facts {
        double shortSide = 0;
        double longSide = 0;
        std::string systemVersion;
        std::string bootPart;  // boot seconds / 10000, or "" when unknown
        std::string deviceName;
        std::string hardwareText;  // "model,machine,memory"
        std::string datesText;     // "creation,modification"
        std::string fileSystemSize;
    };
    static Facts currentFacts();
    static std::string fingerprint(const Facts& facts);
};

// One text per item name in the secure store (service and account both the item name).
class KXJHKeyChain {
public:
    static bool setData(std::string_view text, std::string_view serviceDomain);
    static std::optional<std::string> getDataWithServiceDomain(std::string_view serviceDomain);
    static bool deleteDataWithServiceDomain(std::string_view serviceDomain);
};

inline constexpr const char* kKXJHUUIDDeviceItem = "KXJHUUID-KeyChain-Device-Idfa";
inline constexpr const char* kKXJHUUIDServiceDomainItem = "KXJHUUID-KeyChain-ServiceDomain";
inline constexpr const char* kKXJHUUIDInstallKey = "KXJHUUID-Install";

class KXJHUUID {
public:
    static KXJHUUID& shareManager();

    // A fresh random UUID text (upper case).
    static std::string uuid();
    static std::string uuidForDeviceInfo();
    // The advertising identifier, or the all-zero identifier when tracking is not allowed.
    static std::string uuidForIDFA();
    static std::string uuidForIDFV();
    static std::string uuidForInstall();
    static std::string uuidForAppOpen();
    static std::string uuidForKeychain();

    // The device code. Computed once per run: later calls (from any thread) answer the same text
    // without touching the secure store again, and the item is rewritten only when it changed.
    static std::string uuidForDevice();

    // The device code for a given fingerprint, with the fallbacks for an empty one.
    static std::string deviceCodeFor(const std::string& fingerprint);

    std::optional<std::string> appOpenUUID() const;
    void setAppOpenUUID(std::optional<std::string> value);

    // Fixes this run's device code, so tests not about it need no secure store.
    static void setDeviceCodeForTesting(std::string code);
    // Forgets the per-run values (device code, app-open identifier).
    static void resetForTesting();

private:
    KXJHUUID() = default;
};

// 36 characters, hyphens at 8, 13, 18, 23, upper-case hex digits elsewhere.
bool KXJHIsDeviceCodeForm(std::string_view text);
