#include "account/core/net_work_manager.h"

#include <mutex>

#include "account/core/account_settings.h"
#include "account/core/decode_gzip_base64.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/log.h"

namespace {

std::mutex gMutex;
std::shared_ptr<NetWorkManager> gShared;

constexpr auto kTimeout = std::chrono::seconds(10);

}  // namespace

plat::URLError accountLocalFailure(std::string address, std::string message) {
    plat::URLError error;
    error.code = plat::URLErrorCode::CannotDecodeRawData;
    error.message = std::move(message);
    error.url = std::move(address);
    return error;
}

NetWorkManager::NetWorkManager() {
    plat::URLSessionConfiguration configuration;
    configuration.delivery = plat::URLDelivery::MainQueue;
    configuration.usesCache = false;
    session_ = plat::URLSession::create(std::move(configuration), "account.scrambled");
}

std::shared_ptr<NetWorkManager> NetWorkManager::sharedInstance() {
    std::lock_guard lock(gMutex);
    if (!gShared) gShared = std::make_shared<NetWorkManager>();
    return gShared;
}

void NetWorkManager::resetForTesting() {
    std::lock_guard lock(gMutex);
    gShared.reset();
}

void NetWorkManager::PostCouponURL(std::string_view path, const plat::Json& parameters, Success success,
                                   Failure failure) {
    POST(AccountSettings::current().baseAddress + std::string(path), parameters, std::move(success), std::move(failure));
}

void NetWorkManager::POST(const std::string& address, const plat::Json& parameters, Success success, Failure failure) {
    auto failLocally = [&](std::string message) {
        plat::logWarning("account", "request not sent: " + message);
        plat::DispatchQueue::main().async(
            [failure = std::move(failure), error = accountLocalFailure(address, std::move(message))] {
                if (failure) failure(error);
            });
    };
    if (!isAcceptableAccountBaseAddress(address)) {
        failLocally("the account server must be reached over https");
        return;
    }
    // A body that cannot be coded is never sent empty.
    auto body = DecodeGzipBase64::codingJSON(parameters);
    if (!body) {
        failLocally("the parameters cannot be coded");
        return;
    }
    plat::URLRequest request(address, "POST");
    request.timeout = kTimeout;
    request.cachePolicy = plat::URLCachePolicy::ReloadIgnoringLocalCacheData;
    request.setValue("text/html", "Content-Type");
    request.body = std::move(*body);
    request.acceptableContentTypes = {"application/json", "text/html", "text/json", "text/javascript", "text/plain"};
    session_->send(std::move(request), [success = std::move(success), failure = std::move(failure)](plat::URLResult result) {
        if (result.ok() && result.response) {
            if (success) success(DecodeGzipBase64::decodingJSON(result.response->body));
            return;
        }
        plat::URLError error = result.error.value_or(plat::URLError{});
        plat::logWarning("account", "request failed: " + std::string(plat::describeURLErrorCode(error.code)));
        if (failure) failure(std::move(error));
    });
}
