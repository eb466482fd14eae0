#include "platform/secure/secure_store.h"

#include <libsecret/secret.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/foundation/log.h"

namespace plat {
namespace {

constexpr const char* kContentType = "application/octet-stream";

std::atomic<std::chrono::milliseconds::rep> g_timeoutMs{5000};
// libsecret's shared service object is not meant for racing first uses from several threads, and
// keychain calls are rare: one at a time.
std::mutex g_callMutex;
std::atomic<void (*)()> g_callHook{nullptr};

std::unique_lock<std::mutex> enterCall() {
    if (auto hook = g_callHook.load()) hook();
    return std::unique_lock(g_callMutex);
}

const SecretSchema* schema() {
    static const SecretSchema s = [] {
        SecretSchema v{};
        v.name = "io.gameclient.GenericPassword";
        v.flags = SECRET_SCHEMA_NONE;
        v.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        v.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return v;
    }();
    return &s;
}

// Cancels the call it guards when the time-out passes first.
class Deadline {
public:
    explicit Deadline(std::chrono::milliseconds timeout)
        : cancellable_(g_cancellable_new()), watcher_([this, timeout] {
              std::unique_lock lock(mutex_);
              if (!finished_.wait_for(lock, timeout, [this] { return done_; })) g_cancellable_cancel(cancellable_);
          }) {}
    ~Deadline() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        finished_.notify_one();
        watcher_.join();
        g_object_unref(cancellable_);
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    GCancellable* cancellable() const { return cancellable_; }

private:
    GCancellable* cancellable_;
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    std::thread watcher_;  // last: starts after the members it uses
};

Error toError(GError* error, std::string_view operation) {
    SecureStoreError code = SecureStoreError::Failed;
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        code = SecureStoreError::TimedOut;
    } else if (error->domain == G_IO_ERROR || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
               g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
               g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NO_SERVER) ||
               g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_DISCONNECTED) ||
               g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_FILE_NOT_FOUND) ||
               g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_EXEC_FAILED) ||
               g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_CHILD_EXITED) ||
               g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND)) {
        code = SecureStoreError::Unavailable;
    }
    std::string message = "secure store ";
    message += operation;
    message += ": ";
    message += error->message ? error->message : "unknown error";
    g_error_free(error);
    // The message names the failure, never the item's value.
    logWarning("secure", message);
    return Error{static_cast<int>(code), std::move(message)};
}

Error notFound() { return Error{static_cast<int>(SecureStoreError::NotFound), "secure store: no such item"}; }

}  // namespace

Result<std::vector<std::uint8_t>> SecureStore::read(std::string_view service, std::string_view account) {
    const std::string s(service), a(account);
    const auto call = enterCall();
    Deadline deadline(timeout());
    GError* error = nullptr;
    SecretValue* value = secret_password_lookup_binary_sync(schema(), deadline.cancellable(), &error, "service",
                                                            s.c_str(), "account", a.c_str(), nullptr);
    if (error) {
        if (value) secret_value_unref(value);
        return toError(error, "read");
    }
    if (!value) return notFound();
    gsize length = 0;
    const auto* data = reinterpret_cast<const std::uint8_t*>(secret_value_get(value, &length));
    std::vector<std::uint8_t> bytes(data, data + length);
    secret_value_unref(value);
    return bytes;
}

Result<std::string> SecureStore::readText(std::string_view service, std::string_view account) {
    auto bytes = read(service, account);
    if (!bytes) return bytes.error();
    return std::string(bytes->begin(), bytes->end());
}

Status SecureStore::replace(std::string_view service, std::string_view account, std::span<const std::uint8_t> value) {
    const std::string s(service), a(account);
    const std::string label = s + " (" + a + ")";
    // SecretValue copies the bytes into non-pageable memory and wipes them when released.
    SecretValue* secret =
        secret_value_new(reinterpret_cast<const gchar*>(value.data()), static_cast<gssize>(value.size()), kContentType);
    const auto call = enterCall();
    Deadline deadline(timeout());
    GError* error = nullptr;
    const gboolean stored = secret_password_store_binary_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                              secret, deadline.cancellable(), &error, "service",
                                                              s.c_str(), "account", a.c_str(), nullptr);
    secret_value_unref(secret);
    if (error) return toError(error, "replace");
    if (!stored) return Error{static_cast<int>(SecureStoreError::Failed), "secure store replace: not stored"};
    return Status::success();
}

Status SecureStore::replaceText(std::string_view service, std::string_view account, std::string_view value) {
    return replace(service, account, std::span(reinterpret_cast<const std::uint8_t*>(value.data()), value.size()));
}

Status SecureStore::remove(std::string_view service, std::string_view account) {
    const std::string s(service), a(account);
    const auto call = enterCall();
    Deadline deadline(timeout());
    GError* error = nullptr;
    const gboolean removed = secret_password_clear_sync(schema(), deadline.cancellable(), &error, "service", s.c_str(),
                                                        "account", a.c_str(), nullptr);
    if (error) return toError(error, "remove");
    if (!removed) return notFound();
    return Status::success();
}

void SecureStore::setTimeout(std::chrono::milliseconds timeout) { g_timeoutMs.store(timeout.count()); }

void SecureStore::setCallHookForTesting(void (*hook)()) { g_callHook.store(hook); }

std::chrono::milliseconds SecureStore::timeout() { return std::chrono::milliseconds(g_timeoutMs.load()); }

}  // namespace plat
