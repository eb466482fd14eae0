/*
 * Runs the store against a live Secret Service: the tests write, read and remove items through
 * SecureStore and compare what comes back. One test also counts items with itemCount, which asks
 * the service over D-Bus, so a duplicate or leftover that a plain read might hide still shows.
 * Items outlive the test that wrote them unless it removes them, so each test keeps to service and
 * account pairs that no other test here uses.
 */
#include "platform/secure/secure_store.h"

#include <gio/gio.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using plat::SecureStore;
using plat::SecureStoreError;
using Bytes = std::vector<std::uint8_t>;

class SecureStoreTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The wrapper gives every run a throwaway keyring; refuse to touch a real one.
        ASSERT_NE(std::getenv("GAME_WITH_KEYRING_INNER"), nullptr) << "run under tests/support/with-keyring";
    }
};

// How many items the keyring holds for a service and account, asked of the Secret Service
// directly over the bus, behind the store's back.
std::size_t itemCount(const std::string& service, const std::string& account) {
    // Both calls below share this pointer. It must be null when passed in, which holds because the
    // first failure returns before the second call.
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        ADD_FAILURE() << error->message;
        g_error_free(error);
        // Zero is also the count of a missing item, so the recorded failure is what tells the two
        // apart.
        return 0;
    }
    GVariantBuilder attributes;
    g_variant_builder_init(&attributes, G_VARIANT_TYPE("a{ss}"));
    // The search matches on all three attributes together; if the schema name here differed from
    // the one stored with the item, the count would be 0.
    g_variant_builder_add(&attributes, "{ss}", "xdg:schema", "io.gameclient.GenericPassword");
    g_variant_builder_add(&attributes, "{ss}", "service", service.c_str());
    g_variant_builder_add(&attributes, "{ss}", "account", account.c_str());
    // The call takes over the floating parameters, which also end the builder, so neither is freed
    // here. A reply of another type counts as an error, as does none within 5000 ms.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "SearchItems",
        g_variant_new("(a{ss})", &attributes), G_VARIANT_TYPE("(aoao)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    // Released before the reply is checked, so the failure path needs no release of its own.
    g_object_unref(bus);
    if (!reply) {
        ADD_FAILURE() << error->message;
        g_error_free(error);
        return 0;
    }
    GVariant* unlocked = g_variant_get_child_value(reply, 0);
    GVariant* locked = g_variant_get_child_value(reply, 1);
    // The service lists unlocked and locked matches apart; adding them counts an item whatever its
    // state, so one unlocked and none locked gives 1.
    const std::size_t n = g_variant_n_children(unlocked) + g_variant_n_children(locked);
    g_variant_unref(unlocked);
    g_variant_unref(locked);
    g_variant_unref(reply);
    return n;
}

TEST_F(SecureStoreTest, MissingItemsAreNotFound) {
    auto read = SecureStore::read("TN_pwd", "nobody");
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(plat::isSecureStoreError(read.error(), SecureStoreError::NotFound)) << read.error().message;
    auto removed = SecureStore::remove("TN_pwd", "nobody");
    ASSERT_FALSE(removed.ok());
    EXPECT_TRUE(plat::isSecureStoreError(removed.error(), SecureStoreError::NotFound));
}

TEST_F(SecureStoreTest, StoreReadReplaceDelete) {
    const std::string item = "KXJHUUID-KeyChain-Device-Idfa";
    ASSERT_TRUE(SecureStore::replaceText(item, item, "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9").ok());
    EXPECT_EQ(SecureStore::readText(item, item).value(), "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");

    // Replacing updates the one item instead of adding a second.
    ASSERT_TRUE(SecureStore::replaceText(item, item, "FFFFFFFF-4E5F-6071-8293-A4B5C6D7E8F9").ok());
    EXPECT_EQ(SecureStore::readText(item, item).value(), "FFFFFFFF-4E5F-6071-8293-A4B5C6D7E8F9");
    EXPECT_EQ(itemCount(item, item), 1u);

    ASSERT_TRUE(SecureStore::remove(item, item).ok());
    EXPECT_TRUE(plat::isSecureStoreError(SecureStore::read(item, item).error(), SecureStoreError::NotFound));
    EXPECT_EQ(itemCount(item, item), 0u);
}

TEST_F(SecureStoreTest, ValuesAreBytesKeptExactly) {
    // An empty value must read back as a success, not as a missing item. The zero bytes at
    // positions 0 and 3 would cut the value short if it were handled as a C string.
    const std::pair<const char*, Bytes> cases[] = {
        {"empty", {}},
        {"zero bytes and non-UTF-8", {0x00, 0xff, 0xfe, 0x00, 0x80, 0x41}},
        {"UTF-8 text", Bytes{'[', '"', 0xe5, 0xb0, 0x8f, 0xe6, 0x98, 0x8e, '"', ']'}},
        {"64 KiB", Bytes(64 * 1024, 0x5a)},
    };
    for (const auto& [name, value] : cases) {
        ASSERT_TRUE(SecureStore::replace("TN_accounts", name, value).ok()) << name;
        auto read = SecureStore::read("TN_accounts", name);
        ASSERT_TRUE(read.ok()) << name << ": " << read.error().message;
        EXPECT_EQ(*read, value) << name;
    }
}

TEST_F(SecureStoreTest, ItemsAreKeyedByServiceAndAccountTogether) {
    ASSERT_TRUE(SecureStore::replaceText("TN_loginToken", "alice", "token-a").ok());
    ASSERT_TRUE(SecureStore::replaceText("TN_loginToken", "bob", "token-b").ok());
    // Shares its account with the first item and its service with neither, so a lookup by account
    // alone would mix them up.
    ASSERT_TRUE(SecureStore::replaceText("TN_pwd", "alice", "password-a").ok());
    EXPECT_EQ(SecureStore::readText("TN_loginToken", "alice").value(), "token-a");
    EXPECT_EQ(SecureStore::readText("TN_loginToken", "bob").value(), "token-b");
    EXPECT_EQ(SecureStore::readText("TN_pwd", "alice").value(), "password-a");

    ASSERT_TRUE(SecureStore::remove("TN_loginToken", "alice").ok());
    EXPECT_FALSE(SecureStore::read("TN_loginToken", "alice").ok());
    EXPECT_EQ(SecureStore::readText("TN_loginToken", "bob").value(), "token-b");
    EXPECT_EQ(SecureStore::readText("TN_pwd", "alice").value(), "password-a");
}

TEST_F(SecureStoreTest, CallsFromSeveralThreads) {
    std::vector<std::thread> threads;
    // Sized before the threads start and never resized; each thread writes only its own element,
    // so no lock is needed.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &failures] {
            // With an account per thread, a read must return that thread's latest value, whatever
            // the others are writing.
            const std::string account = "thread-" + std::to_string(t);
            for (int i = 0; i < 10; ++i) {
                const std::string value = account + "-" + std::to_string(i);
                if (!SecureStore::replaceText("threads", account, value).ok()) ++failures[t];
                auto read = SecureStore::readText("threads", account);
                if (!read.ok() || *read != value) ++failures[t];
            }
        });
    }
    for (auto& th : threads)
        th.join();
    for (int f : failures)
        EXPECT_EQ(f, 0);
}

}  // namespace
