#include "platform/secure/secure_store.h"

#include <libsecret/secret.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/foundation/log.h"

namespace plat {
namespace {

constexpr const char* kContentType = "application/octet-stream";

std::atomic<std::chrono::milliseconds::rep> g_timeoutMs{5000};
// libsecret's shared service object is not meant for racing first uses from several threads, and
// keychain calls are rare: one at a time. A call given up at its deadline lets go of it.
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

// Calls given up at their deadline whose worker has not ended yet.
std::atomic<int> g_abandoned{0};
// Past this many, a call fails at once: the service took calls it never ended, and every new worker
// would likely be one more stuck thread.
constexpr int kMaxAbandoned = 2;

// One call's outcome, shared by its caller and its worker: whichever leaves last frees it.
template <typename R>
struct CallState {
    std::mutex mutex;
    std::condition_variable ended;
    std::optional<R> result;
    bool abandoned = false;
    GCancellable* cancellable = g_cancellable_new();
    CallState() = default;
    CallState(const CallState&) = delete;
    CallState& operator=(const CallState&) = delete;
    ~CallState() { g_object_unref(cancellable); }
};

// Runs `work` on a worker of its own and waits for it up to the time-out. libsecret may never end
// a call whatever its cancellable says (a prompt that never completes), so the caller does not
// wait on libsecret: past the deadline it gets TimedOut and goes on, and the worker's late result
// is dropped whenever it comes.
template <typename R>
R bounded(std::string_view operation, std::function<R(GCancellable*)> work) {
    const auto timeout = SecureStore::timeout();
    if (g_abandoned.load() >= kMaxAbandoned) {
        std::string message = "secure store " + std::string(operation) + ": earlier calls never ended";
        logWarning("secure", message);
        return Error{static_cast<int>(SecureStoreError::Unavailable), std::move(message)};
    }
    auto call = std::make_shared<CallState<R>>();
    try {
        std::thread([call, work = std::move(work)] {
            R result = work(call->cancellable);
            std::lock_guard lock(call->mutex);
            if (call->abandoned) {
                g_abandoned.fetch_sub(1);
                return;
            }
            call->result.emplace(std::move(result));
            call->ended.notify_one();
        }).detach();
    } catch (const std::system_error& e) {
        return Error{static_cast<int>(SecureStoreError::Failed),
                     "secure store " + std::string(operation) + ": no worker (" + e.what() + ")"};
    }
    std::unique_lock lock(call->mutex);
    if (call->ended.wait_for(lock, timeout, [&] { return call->result.has_value(); })) {
        return std::move(*call->result);
    }
    call->abandoned = true;
    g_abandoned.fetch_add(1);
    lock.unlock();
    // Where libsecret still watches it, the worker ends soon.
    g_cancellable_cancel(call->cancellable);
    std::string message =
        "secure store " + std::string(operation) + ": no answer within " + std::to_string(timeout.count()) + " ms";
    logWarning("secure", message);
    return Error{static_cast<int>(SecureStoreError::TimedOut), std::move(message)};
}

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
    const auto call = enterCall();
    using Bytes = Result<std::vector<std::uint8_t>>;
    return bounded<Bytes>(
        "read", [s = std::string(service), a = std::string(account)](GCancellable* cancellable) -> Bytes {
            GError* error = nullptr;
            SecretValue* value = secret_password_lookup_binary_sync(schema(), cancellable, &error, "service", s.c_str(),
                                                                    "account", a.c_str(), nullptr);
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
        });
}

Result<std::string> SecureStore::readText(std::string_view service, std::string_view account) {
    auto bytes = read(service, account);
    if (!bytes) return bytes.error();
    return std::string(bytes->begin(), bytes->end());
}

Status SecureStore::replace(std::string_view service, std::string_view account, std::span<const std::uint8_t> value) {
    std::string s(service), a(account);
    std::string label = s + " (" + a + ")";
    // SecretValue copies the bytes into non-pageable memory and wipes them when released.
    // The worker shares the value: it may outlive this call.
    std::shared_ptr<SecretValue> secret(
        secret_value_new(reinterpret_cast<const gchar*>(value.data()), static_cast<gssize>(value.size()), kContentType),
        secret_value_unref);
    const auto call = enterCall();
    return bounded<Status>(
        "replace",
        [s = std::move(s), a = std::move(a), label = std::move(label),
         secret = std::move(secret)](GCancellable* cancellable) -> Status {
            GError* error = nullptr;
            const gboolean stored = secret_password_store_binary_sync(
                schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.get(), cancellable, &error, "service",
                s.c_str(), "account", a.c_str(), nullptr);
            if (error) return toError(error, "replace");
            if (!stored) return Error{static_cast<int>(SecureStoreError::Failed), "secure store replace: not stored"};
            return Status::success();
        });
}

Status SecureStore::replaceText(std::string_view service, std::string_view account, std::string_view value) {
    return replace(service, account, std::span(reinterpret_cast<const std::uint8_t*>(value.data()), value.size()));
}

Status SecureStore::remove(std::string_view service, std::string_view account) {
    const auto call = enterCall();
    return bounded<Status>("remove",
                           [s = std::string(service), a = std::string(account)](GCancellable* cancellable) -> Status {
                               GError* error = nullptr;
                               const gboolean removed = secret_password_clear_sync(
                                   schema(), cancellable, &error, "service", s.c_str(), "account", a.c_str(), nullptr);
                               if (error) return toError(error, "remove");
                               if (!removed) return notFound();
                               return Status::success();
                           });
}

void SecureStore::setTimeout(std::chrono::milliseconds timeout) { g_timeoutMs.store(timeout.count()); }

void SecureStore::setCallHookForTesting(void (*hook)()) { g_callHook.store(hook); }

std::chrono::milliseconds SecureStore::timeout() { return std::chrono::milliseconds(g_timeoutMs.load()); }

}  // namespace plat
