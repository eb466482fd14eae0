#include "account/core/net_work_manager.h"

#include <atomic>
#include <mutex>

#include "account/core/account_settings.h"
#include "account/core/decode_gzip_base64.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/log.h"
#include "platform/foundation/service_slot.h"
#include "platform/foundation/settings.h"

namespace {

plat::ServiceSlot<std::shared_ptr<NetWorkManager>> gSharedManager{
    "scrambled account transport", [] { return std::make_shared<NetWorkManager>(); }, plat::StandIn::RealDefault};

constexpr auto kTimeout = std::chrono::seconds(10);
std::atomic<std::int64_t> timeoutMs{std::chrono::duration_cast<std::chrono::milliseconds>(kTimeout).count()};

}  // namespace

plat::URLError accountLocalFailure(std::string address, std::string message) {
    plat::URLError error;
    error.code = plat::URLErrorCode::CannotDecodeRawData;
    error.message = std::move(message);
    error.url = std::move(address);
    error.nothingSent = true;
    return error;
}

std::shared_ptr<plat::URLSession> scrambledAccountSession(std::string label) {
    plat::URLSessionConfiguration configuration;
    // Replies are decoded on the session's queue; the blocks run on the main queue.
    configuration.delivery = plat::URLDelivery::DelegateQueue;
    configuration.usesCache = false;
    return plat::URLSession::create(std::move(configuration), std::move(label));
}

NetWorkManager::NetWorkManager() : session_(scrambledAccountSession("account.scrambled")) {}

std::shared_ptr<NetWorkManager> NetWorkManager::sharedInstance() { return gSharedManager.get(); }

void NetWorkManager::resetForTesting() { gSharedManager.reset(); }

void NetWorkManager::setTimeoutForTesting(std::optional<plat::Duration> timeout) {
    timeoutMs = std::chrono::duration_cast<std::chrono::milliseconds>(timeout.value_or(kTimeout)).count();
}

void NetWorkManager::PostCouponURL(std::string_view path, const plat::Json& parameters, Success success,
                                   Failure failure, Binding binding) {
    POST(AccountSettings::current().baseAddress + std::string(path), parameters, std::move(success), std::move(failure),
         binding);
}

plat::Result<plat::URLRequest> scrambledAccountRequest(const std::string& address, const plat::Json& parameters) {
    if (!plat::isAllowedServerAddress(address)) {
        return plat::Error{1, "the account server must be reached over https"};
    }
    // A body that cannot be coded is never sent empty.
    auto body = DecodeGzipBase64::codingJSON(parameters);
    if (!body) return plat::Error{2, "the parameters cannot be coded"};
    plat::URLRequest request(address, "POST");
    request.timeout = std::chrono::milliseconds(timeoutMs.load());
    request.cachePolicy = plat::URLCachePolicy::ReloadIgnoringLocalCacheData;
    request.setValue("text/html", "Content-Type");
    request.body = std::move(*body);
    return request;
}

void failAccountRequestLocally(const std::string& address, std::string message,
                               std::function<void(plat::URLError)> failure) {
    plat::logWarning("account", "request not sent: " + message);
    plat::DispatchQueue::main().async(
        [failure = std::move(failure), error = accountLocalFailure(address, std::move(message))] {
            if (failure) failure(error);
        });
}

void NetWorkManager::POST(const std::string& address, const plat::Json& parameters, Success success, Failure failure,
                          Binding binding) {
    if (binding == Binding::Session) {
        success = accountSessionBound(std::move(success));
        failure = accountSessionBound(std::move(failure));
    }
    auto request = scrambledAccountRequest(address, parameters);
    if (!request) {
        failAccountRequestLocally(address, request.error().message, std::move(failure));
        return;
    }
    request->acceptableContentTypes = {"application/json", "text/html", "text/json", "text/javascript", "text/plain"};
    // Both blocks move on to the main queue, so the pages they keep are released there, never on
    // the session's queue.
    session_->send(std::move(*request), [success = std::move(success),
                                         failure = std::move(failure)](plat::URLResult result) mutable {
        if (result.ok() && result.response) {
            plat::DispatchQueue::main().async(
                [success = std::move(success), failure = std::move(failure),
                 reply = DecodeGzipBase64::decodingJSON(result.response->body)]() mutable {
                    if (success) success(std::move(reply));
                });
            return;
        }
        plat::URLError error = result.error.value_or(plat::URLError{});
        plat::logWarning("account", "request failed: " + std::string(plat::describeURLErrorCode(error.code)));
        plat::DispatchQueue::main().async(
            [success = std::move(success), failure = std::move(failure), error = std::move(error)] {
                if (failure) failure(error);
            });
    });
}
