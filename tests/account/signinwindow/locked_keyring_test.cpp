// The sign-in window over a keyring that is locked, as on a desktop whose keyring was never
// unlocked: every secure-store call then takes up to its whole time-out and stores nothing. The
// sign-in still ends with the sub-account, and no turn of the main queue waits for the keyring.
// A binary of its own: the keyring stays locked for the rest of the process.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "platform/secure/secure_store.h"
#include "support/ui_driver.h"
#include "window_fixture.h"

namespace {

using namespace std::chrono_literals;
using window_test::kSubAccount;
using window_test::WindowTest;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr auto kLongestTurn = 1000ms;  // sanitizers run the same work several times slower
#else
constexpr auto kLongestTurn = 100ms;
#endif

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
    // Long enough that a call waiting on the main queue would show.
    plat::SecureStore::setTimeout(1s);
    const auto started = std::chrono::steady_clock::now();
    const bool locked = !plat::SecureStore::replaceText("probe", "probe", "x").ok();
    const auto oneCall = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(locked) << "the keyring is still unlocked";

    editAccount([](plat::Json& account) { account["notices"] = plat::Json::array(); });
    open();
    env.advance(1s);
    env.resetLongestMainTurn();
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
    // A call waiting on the main queue would hold a turn about as long as the call itself; a loaded
    // machine stretches ordinary turns, so the bound grows with the call's measured time.
    const auto bound = std::max<std::chrono::steady_clock::duration>(kLongestTurn, oneCall / 2);
    EXPECT_LT(env.longestMainTurn(), bound)
        << "one secure-store call on the locked keyring took "
        << std::chrono::duration_cast<std::chrono::milliseconds>(oneCall).count() << " ms";
    plat::SecureStore::setTimeout(timeout);
}

}  // namespace
