// The secure store over a Secret Service that takes a call and never ends it: an item whose unlock
// prompt is shown and never completes, as on a desktop whose keyring prompt cannot appear. libsecret
// answers the deadline's cancel by dismissing the prompt and then waits for the prompt's end, which
// never comes, so the call inside libsecret never returns. The store's call must still end at its
// deadline, and the calls after it must not wait behind it. Its own process and bus: libsecret keeps
// the service it found for the whole process.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

#include "platform/secure/secure_store.h"
#include "private_bus.h"

namespace {

using namespace std::chrono_literals;
using plat::SecureStore;
using plat::SecureStoreError;

constexpr const char* kItems = "/org/freedesktop/secrets/collection/login/";
constexpr const char* kPrompt = "/org/freedesktop/secrets/prompt/p1";
constexpr const char* kSession = "/org/freedesktop/secrets/session/s1";

// A service with two items: "locked" needs an unlock whose prompt never ends, "open" is readable.
class StuckPromptService {
public:
    explicit StuckPromptService(const std::string& address)
        : service_(address, kXml,
                   [this](secure_test::BusService& self, const std::string& path, const std::string& method,
                          GVariant* parameters,
                          GDBusMethodInvocation* invocation) { answer(self, path, method, parameters, invocation); }) {}
    bool ready() const { return service_.ready(); }
    int promptsTaken() const { return prompts_.load(); }
    // Ends the prompt at last (dismissed, nothing unlocked), which ends every call waiting on it.
    // The result must have the unlock's type: libsecret answers any other by never ending the call.
    void dismissPrompt() {
        service_.emit(kPrompt, "org.freedesktop.Secret.Prompt", "Completed",
                      g_variant_new("(bv)", TRUE, g_variant_new_objv(nullptr, 0)));
    }

private:
    static constexpr const char* kXml =
        "<node>"
        "<node name='/org/freedesktop/secrets'><interface name='org.freedesktop.Secret.Service'>"
        "<method name='OpenSession'><arg type='s' direction='in'/><arg type='v' direction='in'/>"
        "<arg type='v' direction='out'/><arg type='o' direction='out'/></method>"
        "<method name='SearchItems'><arg type='a{ss}' direction='in'/>"
        "<arg type='ao' direction='out'/><arg type='ao' direction='out'/></method>"
        "<method name='Unlock'><arg type='ao' direction='in'/>"
        "<arg type='ao' direction='out'/><arg type='o' direction='out'/></method>"
        "<method name='GetSecrets'><arg type='ao' direction='in'/><arg type='o' direction='in'/>"
        "<arg type='a{o(oayays)}' direction='out'/></method>"
        "</interface></node>"
        "<node name='/org/freedesktop/secrets/prompt/p1'><interface name='org.freedesktop.Secret.Prompt'>"
        "<method name='Prompt'><arg type='s' direction='in'/></method><method name='Dismiss'/>"
        "<signal name='Completed'><arg type='b'/><arg type='v'/></signal>"
        "</interface></node>"
        "<node name='/org/freedesktop/secrets/session/s1'><interface name='org.freedesktop.Secret.Session'>"
        "<method name='Close'/></interface></node>"
        "</node>";

    void answer(secure_test::BusService& self, const std::string& path, const std::string& method, GVariant* parameters,
                GDBusMethodInvocation* invocation) {
        const std::string locked = std::string(kItems) + "1", open = std::string(kItems) + "2";
        if (method == "OpenSession") {
            const char* algorithm = nullptr;
            g_variant_get(parameters, "(&sv)", &algorithm, nullptr);
            if (std::string(algorithm) != "plain") {
                g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.NotSupported",
                                                           "plain only");
                return;
            }
            g_dbus_method_invocation_return_value(invocation,
                                                  g_variant_new("(vo)", g_variant_new_string(""), kSession));
        } else if (method == "SearchItems") {
            GVariant* attributes = g_variant_get_child_value(parameters, 0);
            const char* account = nullptr;
            const bool hasAccount = g_variant_lookup(attributes, "account", "&s", &account);
            const std::string which = hasAccount ? account : "";
            g_variant_unref(attributes);
            const char* unlockedItems[] = {open.c_str(), nullptr};
            const char* lockedItems[] = {locked.c_str(), nullptr};
            const char* none[] = {nullptr};
            g_dbus_method_invocation_return_value(invocation,
                                                  g_variant_new("(^ao^ao)", which == "open" ? unlockedItems : none,
                                                                which == "locked" ? lockedItems : none));
        } else if (method == "Unlock") {
            const char* none[] = {nullptr};
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(^aoo)", none, kPrompt));
        } else if (method == "Prompt") {
            // Taken; its Completed signal is what never comes.
            ++prompts_;
            g_dbus_method_invocation_return_value(invocation, nullptr);
        } else if (method == "GetSecrets") {
            GVariantBuilder secrets;
            g_variant_builder_init(&secrets, G_VARIANT_TYPE("a{o(oayays)}"));
            static const char kValue[] = "token-open";
            g_variant_builder_add(&secrets, "{o(o@ay@ays)}", open.c_str(), kSession,
                                  g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0, 1),
                                  g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, kValue, sizeof kValue - 1, 1),
                                  "text/plain");
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(a{o(oayays)})", &secrets));
        } else {
            // Dismiss and Close: answered, and the prompt still never completes.
            g_dbus_method_invocation_return_value(invocation, nullptr);
        }
        (void)self;
        (void)path;
    }

    secure_test::BusService service_;
    std::atomic<int> prompts_{0};
};

// The test's bus, ended with the process when a call never comes back.
pid_t g_busPid = -1;

// A store call, failed when it has not come back long after its deadline (where the store waited
// on libsecret, it never would).
plat::Result<std::string> readWithin(const char* account) {
    auto done = std::make_shared<std::promise<plat::Result<std::string>>>();
    auto result = done->get_future();
    std::thread([done, account] { done->set_value(SecureStore::readText("TN_loginToken", account)); }).detach();
    if (result.wait_for(60s) != std::future_status::ready) {
        ADD_FAILURE() << "the read of \"" << account << "\" never came back";
        std::fflush(nullptr);
        if (g_busPid > 0) kill(g_busPid, SIGTERM);
        std::_Exit(1);
    }
    return result.get();
}

TEST(SecureStoreStuckPrompt, CallsEndAtTheirDeadlineAndLaterCallsGoOn) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    secure_test::PrivateBus bus;
    ASSERT_FALSE(bus.address().empty()) << "could not start dbus-daemon";
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    g_busPid = bus.pid();
    StuckPromptService service(bus.address());
    ASSERT_TRUE(service.ready());
    ASSERT_EQ(readWithin("open").value(), "token-open");

    // Wide: the call reaches the prompt after four round trips on loopback, which take milliseconds
    // on a quiet machine and well under a second on a crowded one.
    SecureStore::setTimeout(3s);
    const auto started = std::chrono::steady_clock::now();
    auto stuck = readWithin("locked");
    ASSERT_FALSE(stuck.ok());
    EXPECT_TRUE(plat::isSecureStoreError(stuck.error(), SecureStoreError::TimedOut)) << stuck.error().message;
    EXPECT_GE(std::chrono::steady_clock::now() - started, 3s);
    EXPECT_EQ(service.promptsTaken(), 1) << "the call did not reach the prompt that never ends";
    EXPECT_EQ(readWithin("open").value(), "token-open") << "the next call waits behind the stuck one";

    // Calls that never ended are bounded: past two, a call fails at once instead of leaving one more.
    auto second = readWithin("locked");
    EXPECT_TRUE(plat::isSecureStoreError(second.error(), SecureStoreError::TimedOut)) << second.error().message;
    EXPECT_EQ(service.promptsTaken(), 2);
    const auto refused = readWithin("open");
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(plat::isSecureStoreError(refused.error(), SecureStoreError::Unavailable)) << refused.error().message;
    EXPECT_EQ(service.promptsTaken(), 2);

    // Once the service ends its prompt, the given-up calls end and the store serves again.
    service.dismissPrompt();
    const auto watchdog = std::chrono::steady_clock::now() + 60s;
    plat::Result<std::string> again = readWithin("open");
    while (!again.ok() && std::chrono::steady_clock::now() < watchdog) {
        std::this_thread::sleep_for(10ms);
        again = readWithin("open");
    }
    ASSERT_TRUE(again.ok()) << again.error().message;
    EXPECT_EQ(*again, "token-open");
}

}  // namespace
