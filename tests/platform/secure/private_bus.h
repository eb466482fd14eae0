#pragma once
// A session bus of the test's own (dbus-daemon, no service files) and Secret Service doubles on
// it, for secure-store tests that need a service which misbehaves. libsecret keeps its session
// bus and service for the whole process, so a test that uses these runs in a process of its own
// and points DBUS_SESSION_BUS_ADDRESS at the bus before the store's first call.
#include <gio/gio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

extern char** environ;

namespace secure_test {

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
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::string dir_;
    std::string address_;
};

// Owns the Secret Service's name on a bus and serves the objects of `xml` (one interface a node,
// each at the path named by the node) on a thread of its own; `handle` answers each method call,
// or keeps it with `hold` to leave it open.
class BusService {
public:
    using Handler = std::function<void(BusService& self, const std::string& path, const std::string& method,
                                       GVariant* parameters, GDBusMethodInvocation* invocation)>;

    BusService(const std::string& address, const char* xml, Handler handle) : handle_(std::move(handle)) {
        context_ = g_main_context_new();
        loop_ = g_main_loop_new(context_, FALSE);
        g_main_context_push_thread_default(context_);
        GError* error = nullptr;
        connection_ = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        info_ = g_dbus_node_info_new_for_xml(xml, &error);
        if (connection_ && info_) {
            static const GDBusInterfaceVTable vtable = {
                [](GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar* method,
                   GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
                    auto* service = static_cast<BusService*>(self);
                    service->handle_(*service, path, method, parameters, invocation);
                },
                nullptr,
                nullptr,
                {}};
            for (GDBusNodeInfo** node = info_->nodes; node && *node; ++node) {
                g_dbus_connection_register_object(connection_, (*node)->path, (*node)->interfaces[0], &vtable, this,
                                                  nullptr, nullptr);
            }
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
    ~BusService() {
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
    BusService(const BusService&) = delete;
    BusService& operator=(const BusService&) = delete;

    bool ready() const { return owned_; }
    // Keeps a call open for as long as the service lives (on the service's thread; the handler owns
    // the invocation it is given and hands it over here).
    void hold(GDBusMethodInvocation* invocation) { held_ = g_list_prepend(held_, invocation); }
    // Emits a signal from the service (any thread).
    void emit(const char* path, const char* interface, const char* name, GVariant* parameters) {
        g_dbus_connection_emit_signal(connection_, nullptr, path, interface, name, parameters, nullptr);
    }

private:
    Handler handle_;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    GDBusConnection* connection_ = nullptr;
    GDBusNodeInfo* info_ = nullptr;
    GList* held_ = nullptr;  // touched only on the loop's thread, then after it stopped
    bool owned_ = false;
    std::thread thread_;
};

}  // namespace secure_test
