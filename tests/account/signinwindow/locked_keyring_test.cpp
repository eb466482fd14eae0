// The sign-in window over a keyring that is locked, as on a desktop whose keyring was never
// unlocked: every secure-store call then takes up to its whole time-out and stores nothing. The
// sign-in still ends with the sub-account, and no secure-store call runs on the main thread.
// A binary of its own: the keyring stays locked for the rest of the process.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>

#include "platform/dispatch/run_loop.h"
#include "platform/secure/secure_store.h"
#include "support/ui_driver.h"
#include "window_fixture.h"

namespace locked_keyring_test {

using namespace std::chrono_literals;
using window_test::kSubAccount;
using window_test::WindowTest;

// Every secure-store call of the sign-in, and those made on the main thread.
std::atomic<int> storeCalls{0};
std::atomic<int> storeCallsOnMain{0};
void countStoreCall() {
    ++storeCalls;
    if (plat::MainRunLoop::isMainThread()) ++storeCallsOnMain;
}

void lockDefaultKeyring() {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    ASSERT_NE(bus, nullptr) << (error ? error->message : "no session bus");
    const char* collections[] = {"/org/freedesktop/secrets/aliases/default", nullptr};
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "Lock",
        g_variant_new("(^ao)", collections), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    EXPECT_NE(reply, nullptr) << (error ? error->message : "");
    if (reply) g_variant_unref(reply);
    if (error) g_error_free(error);
    g_object_unref(bus);
}

TEST_F(WindowTest, LockedKeyringNeverHoldsTheMainQueue) {
    lockDefaultKeyring();
    const auto timeout = plat::SecureStore::timeout();
    // A locked call ends within its time-out; a short one keeps the test short.
    plat::SecureStore::setTimeout(1s);
    ASSERT_FALSE(plat::SecureStore::replaceText("probe", "probe", "x").ok()) << "the keyring is still unlocked";

    editAccount([](plat::Json& account) { account["notices"] = plat::Json::array(); });
    open();
    env.advance(1s);
    plat::SecureStore::setCallHookForTesting(&countStoreCall);
    auto page = vc->phoneView();
    ui.tap(*page->phoneF());
    test::UiDriver::type("13800138000");
    tapAndWait(*page->codeButton());
    const std::string code = accountState()["smsCodes"]["13800138000"].value("code", "");
    ui.tap(*page->codeF());
    test::UiDriver::type(code);
    env.advance(3s);
    // The phone sign-in writes the login token and the password.
    ui.tap(*page->loginButton());
    until([&] { return vc->loginData() != nullptr; }, "phone sign-in");
    passGatesAndPick();
    ASSERT_EQ(successes.size(), 1u);
    EXPECT_EQ(successes[0], kSubAccount);
    plat::SecureStore::setCallHookForTesting(nullptr);
    EXPECT_GT(storeCalls.load(), 0) << "the sign-in stores its token and password";
    EXPECT_EQ(storeCallsOnMain.load(), 0) << "a secure-store call on the main thread holds a frame for its whole time";
    plat::SecureStore::setTimeout(timeout);
}

}  // namespace locked_keyring_test
