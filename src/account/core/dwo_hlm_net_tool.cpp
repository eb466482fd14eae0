#include "account/core/dwo_hlm_net_tool.h"

#include <mutex>

#include "account/core/account_settings.h"
#include "account/core/net_work_manager.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/log.h"
#include "platform/foundation/service_slot.h"
#include "platform/foundation/settings.h"
#include "platform/net/form_encoding.h"

namespace {

plat::ServiceSlot<std::shared_ptr<DWOHlmNetTool>> gSharedHlmTool{
    "plain account transport", [] { return std::make_shared<DWOHlmNetTool>(); }, plat::StandIn::RealDefault};

void logFailure(const char* prefix, const plat::URLError& error) {
    // The code only: an address may carry a query with the parameters.
    plat::logWarning("account", std::string(prefix) + std::string(plat::describeURLErrorCode(error.code)) + " (" +
                                    std::to_string(error.value()) + ")");
}

}  // namespace

DWOHlmNetTool::DWOHlmNetTool() {
    plat::URLSessionConfiguration configuration;
    // Replies are decoded on the session's queue; the blocks run on the main queue.
    configuration.delivery = plat::URLDelivery::DelegateQueue;
    session_ = plat::URLSession::create(std::move(configuration), "account.plain");
}

std::shared_ptr<DWOHlmNetTool> DWOHlmNetTool::sharedTool() { return gSharedHlmTool.get(); }

void DWOHlmNetTool::resetForTesting() { gSharedHlmTool.reset(); }

void DWOHlmNetTool::requestWithURLString(const std::string& address, const plat::Json& parameters, int method,
                                         Success success, Failure failure) {
    success = accountSessionBound(std::move(success));
    failure = accountSessionBound(std::move(failure));
    auto failLocally = [&](std::string message) {
        const auto error = accountLocalFailure(address, std::move(message));
        logFailure(method == kMethodGet ? "" : "error = ", error);
        plat::DispatchQueue::main().async([failure = std::move(failure), error] {
            if (failure) failure(error);
        });
    };
    if (method != kMethodPost && method != kMethodGet) {
        failLocally("unknown request method " + std::to_string(method));
        return;
    }
    if (!plat::isAllowedServerAddress(address)) {
        failLocally("the account server must be reached over https");
        return;
    }
    plat::URLRequest request;
    if (method == kMethodPost) {
        request = plat::URLRequest(address, "POST");
        request.setFormBody(plat::formText(parameters));
    } else {
        request = plat::URLRequest(plat::appendQuery(address, plat::formText(parameters)), "GET");
    }
    request.requireSuccessStatus = true;
    request.acceptableContentTypes = {"application/json", "text/json", "text/javascript", "text/html"};
    request.cachePolicy = plat::URLCachePolicy::ReloadIgnoringLocalCacheData;
    const char* prefix = method == kMethodPost ? "error = " : "";
    session_->send(std::move(request), [success = std::move(success), failure = std::move(failure),
                                        prefix](plat::URLResult result) mutable {
        // Both blocks move on to the main queue: what they keep is released there.
        auto deliver = [&](std::optional<plat::Json> reply) {
            plat::DispatchQueue::main().async(
                [success = std::move(success), failure = std::move(failure), reply = std::move(reply)]() mutable {
                    if (success) success(std::move(reply));
                });
        };
        auto fail = [&](plat::URLError error) {
            logFailure(prefix, error);
            plat::DispatchQueue::main().async(
                [success = std::move(success), failure = std::move(failure), error = std::move(error)] {
                    if (failure) failure(error);
                });
        };
        if (result.ok() && result.response) {
            const std::string& body = result.response->body;
            if (body.empty()) {
                deliver(std::nullopt);
                return;
            }
            auto parsed = plat::parseJson(body);
            if (parsed) {
                deliver(std::move(parsed).value());
                return;
            }
            plat::URLError error;
            error.code = plat::URLErrorCode::CannotParseResponse;
            error.message = "the reply is not JSON";
            error.url = result.response->url;
            fail(std::move(error));
            return;
        }
        fail(result.error.value_or(plat::URLError{}));
    });
}

void DWOHlmNetTool::PostWithURLString(std::string_view path, const plat::Json& parameters, Success success,
                                      Failure failure) {
    requestWithURLString(AccountSettings::current().baseAddress + std::string(path), parameters, kMethodPost,
                         std::move(success), std::move(failure));
}

void setObjectForField(plat::Json& parameters, const std::optional<plat::Json>& value, const std::string& key) {
    parameters[key] = value ? *value : plat::Json("");
}
void setObjectForFKField(plat::Json& parameters, const std::optional<plat::Json>& value, const std::string& key) {
    parameters[key] = value ? *value : plat::Json(nullptr);
}
void setObjectForTMField(plat::Json& parameters, const std::optional<plat::Json>& value, const std::string& key) {
    parameters[key] = value ? *value : plat::Json(0);
}
void setObjectForOPField(plat::Json& parameters, const std::optional<plat::Json>& value, const std::string& key) {
    if (value) parameters[key] = *value;
}
