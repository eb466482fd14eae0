// The secure store without a working Secret Service: every call must fail cleanly and promptly,
// never fall back to another store. The bus environment is set before the first call, because
// the session bus connection is kept once it succeeds; the steps therefore run in one test, in
// order: no bus, a bus without the service, a service that never answers.
#include "platform/secure/secure_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "private_bus.h"

namespace {

using plat::SecureStore;
using plat::SecureStoreError;

void expectAllFail(SecureStoreError expected, const char* situation) {
    SCOPED_TRACE(situation);
    auto read = SecureStore::read("TN_pwd", "TN_pwd");
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(plat::isSecureStoreError(read.error(), expected)) << read.error().code << " " << read.error().message;

    auto stored = SecureStore::replaceText("TN_pwd", "TN_pwd", "secret");
    ASSERT_FALSE(stored.ok());
    EXPECT_TRUE(plat::isSecureStoreError(stored.error(), expected)) << stored.error().message;
    EXPECT_EQ(stored.error().message.find("secret\""), std::string::npos);

    auto removed = SecureStore::remove("TN_pwd", "TN_pwd");
    ASSERT_FALSE(removed.ok());
    EXPECT_TRUE(plat::isSecureStoreError(removed.error(), expected)) << removed.error().message;

    // Nothing was kept anywhere: still nothing to read.
    EXPECT_FALSE(SecureStore::read("TN_pwd", "TN_pwd").ok());
}

TEST(SecureStoreUnavailable, FailsCleanlyWithoutASecretService) {
    SecureStore::setTimeout(std::chrono::seconds(10));
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");

    // 1. No session bus at all.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus/socket", 1);
    expectAllFail(SecureStoreError::Unavailable, "bus address pointing nowhere");

    // 2. A bus, but nobody offers the Secret Service and nothing can be activated.
    secure_test::PrivateBus bus;
    ASSERT_FALSE(bus.address().empty()) << "could not start dbus-daemon";
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    expectAllFail(SecureStoreError::Unavailable, "bus without the service");

    // 3. A service that takes calls and never answers: the time-out ends each call.
    secure_test::BusService silent(
        bus.address(),
        "<node><node name='/org/freedesktop/secrets'><interface name='org.freedesktop.Secret.Service'>"
        "<method name='OpenSession'><arg type='s' direction='in'/><arg type='v' direction='in'/>"
        "<arg type='v' direction='out'/><arg type='o' direction='out'/></method>"
        "<method name='SearchItems'><arg type='a{ss}' direction='in'/>"
        "<arg type='ao' direction='out'/><arg type='ao' direction='out'/></method>"
        "</interface></node></node>",
        // Keeps every call open: the caller's time-out must end it.
        [](secure_test::BusService& self, const std::string&, const std::string&, GVariant*,
           GDBusMethodInvocation* invocation) { self.hold(invocation); });
    ASSERT_TRUE(silent.ready());
    SecureStore::setTimeout(std::chrono::milliseconds(300));
    expectAllFail(SecureStoreError::TimedOut, "service that never answers");
    SecureStore::setTimeout(std::chrono::seconds(5));
}

}  // namespace
