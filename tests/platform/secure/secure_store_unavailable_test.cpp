// The secure store without a working Secret Service: every call must fail cleanly and promptly,
// never fall back to another store. The bus environment is set before the first call, because
// the session bus connection is kept once it succeeds; the steps therefore run in one test, in
// order: no bus, a bus without the service, a service that never answers.
#include "platform/secure/secure_store.h"

#include <gio/gio.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

extern char** environ;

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

// A session bus of our own with no service files, so nothing can be started on demand.
class PrivateBus {
public:
    PrivateBus() {
        char dir[] = "/tmp/secure-nobus-XXXXXX";
        if (!mkdtemp(dir)) return;
        dir_ = dir;
        const std::string config = dir_ + "/bus.conf";
        std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                 " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                 "<busconfig><type>session</type><listen>unix:dir="
                              << dir_
                              << "</listen><auth>EXTERNAL</auth>"
                                 "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                 "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string configArg = "--config-file=" + config;
        char* argv[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>(configArg.c_str()),
                        const_cast<char*>("--nofork"), const_cast<char*>("--print-address=1"), nullptr};
        const int rc = posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (rc != 0) {
            pid_ = -1;
            close(out[0]);
            return;
        }
        // The daemon prints its address once it listens.
        FILE* in = fdopen(out[0], "r");
        char line[1024] = {};
        if (in && fgets(line, sizeof line, in)) address_ = line;
        if (in) fclose(in);
        while (!address_.empty() && (address_.back() == '\n' || address_.back() == '\r'))
            address_.pop_back();
    }
    ~PrivateBus() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    const std::string& address() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string dir_;
    std::string address_;
};

// Owns the Secret Service's name on the bus and never answers a call.
class SilentService {
public:
    explicit SilentService(const std::string& address) {
        context_ = g_main_context_new();
        loop_ = g_main_loop_new(context_, FALSE);
        g_main_context_push_thread_default(context_);
        GError* error = nullptr;
        connection_ = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        if (connection_) {
            static const char* kXml =
                "<node><interface name='org.freedesktop.Secret.Service'>"
                "<method name='OpenSession'><arg type='s' direction='in'/><arg type='v' direction='in'/>"
                "<arg type='v' direction='out'/><arg type='o' direction='out'/></method>"
                "<method name='SearchItems'><arg type='a{ss}' direction='in'/>"
                "<arg type='ao' direction='out'/><arg type='ao' direction='out'/></method>"
                "</interface></node>";
            info_ = g_dbus_node_info_new_for_xml(kXml, nullptr);
            static const GDBusInterfaceVTable vtable = {
                [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                   GDBusMethodInvocation* invocation, gpointer self) {
                    // Keep the call open: the caller's time-out must end it.
                    static_cast<SilentService*>(self)->held_ =
                        g_list_prepend(static_cast<SilentService*>(self)->held_, invocation);
                    g_object_ref(invocation);
                },
                nullptr,
                nullptr,
                {}};
            g_dbus_connection_register_object(connection_, "/org/freedesktop/secrets", info_->interfaces[0], &vtable,
                                              this, nullptr, nullptr);
            GVariant* reply = g_dbus_connection_call_sync(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                          "org.freedesktop.DBus", "RequestName",
                                                          g_variant_new("(su)", "org.freedesktop.secrets", 0u), nullptr,
                                                          G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
            if (reply) {
                owned_ = true;
                g_variant_unref(reply);
            }
        }
        if (error) g_error_free(error);
        g_main_context_pop_thread_default(context_);
        thread_ = std::thread([this] {
            g_main_context_push_thread_default(context_);
            g_main_loop_run(loop_);
            g_main_context_pop_thread_default(context_);
        });
    }
    ~SilentService() {
        g_main_loop_quit(loop_);
        thread_.join();
        g_list_free_full(held_, g_object_unref);
        if (connection_) {
            g_dbus_connection_close_sync(connection_, nullptr, nullptr);
            g_object_unref(connection_);
        }
        if (info_) g_dbus_node_info_unref(info_);
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
    }
    bool ready() const { return owned_; }

private:
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    GDBusConnection* connection_ = nullptr;
    GDBusNodeInfo* info_ = nullptr;
    GList* held_ = nullptr;  // touched only on the loop's thread, then after it stopped
    bool owned_ = false;
    std::thread thread_;
};

TEST(SecureStoreUnavailable, FailsCleanlyWithoutASecretService) {
    SecureStore::setTimeout(std::chrono::seconds(10));
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");

    // 1. No session bus at all.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus/socket", 1);
    expectAllFail(SecureStoreError::Unavailable, "bus address pointing nowhere");

    // 2. A bus, but nobody offers the Secret Service and nothing can be activated.
    PrivateBus bus;
    ASSERT_FALSE(bus.address().empty()) << "could not start dbus-daemon";
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    expectAllFail(SecureStoreError::Unavailable, "bus without the service");

    // 3. A service that takes calls and never answers: the time-out ends each call.
    SilentService silent(bus.address());
    ASSERT_TRUE(silent.ready());
    SecureStore::setTimeout(std::chrono::milliseconds(300));
    expectAllFail(SecureStoreError::TimedOut, "service that never answers");
    SecureStore::setTimeout(std::chrono::seconds(5));
}

}  // namespace
