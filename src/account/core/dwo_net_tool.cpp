#include "account/core/dwo_net_tool.h"

#include <mutex>

#include "account/core/decode_gzip_base64.h"
#include "account/core/net_work_manager.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/log.h"
#include "platform/foundation/service_slot.h"

namespace {

plat::ServiceSlot<std::shared_ptr<DWONetTool>> gSharedNetTool{
    "older scrambled account transport", [] { return std::make_shared<DWONetTool>(); }, plat::StandIn::RealDefault};

}  // namespace

DWONetTool::DWONetTool() : session_(scrambledAccountSession("account.scrambled-older")) {}

std::shared_ptr<DWONetTool> DWONetTool::sharedInstance() { return gSharedNetTool.get(); }

void DWONetTool::distroyInstance() { gSharedNetTool.reset(); }

void DWONetTool::POST(const std::string& address, const plat::Json& parameters, Success success, Failure failure) {
    success = accountSessionBound(std::move(success));
    failure = accountSessionBound(std::move(failure));
    auto request = scrambledAccountRequest(address, parameters);
    if (!request) {
        failAccountRequestLocally(address, request.error().message, std::move(failure));
        return;
    }
    // The loader hands over the reply whole: a gzip stream decoded piece by piece would not inflate.
    session_->send(std::move(*request),
                   [success = std::move(success), failure = std::move(failure)](plat::URLResult result) mutable {
                       // Both blocks move on to the main queue: what they keep is released there.
                       if (result.ok() && result.response) {
                           plat::logInfo("account", "*********************请求开始*********************");
                           plat::DispatchQueue::main().async(
                               [success = std::move(success), failure = std::move(failure),
                                reply = DecodeGzipBase64::dwo_decodingJSON(result.response->body)]() mutable {
                                   if (success) success(std::move(reply));
                               });
                           return;
                       }
                       plat::URLError error = result.error.value_or(plat::URLError{});
                       plat::logWarning("account", "***********************请求失败**************");
                       // The code only: the message may name the address.
                       plat::logWarning("account", "失败信息: " + std::string(plat::describeURLErrorCode(error.code)) +
                                                       " (" + std::to_string(error.value()) + ")");
                       plat::DispatchQueue::main().async(
                           [success = std::move(success), failure = std::move(failure), error = std::move(error)] {
                               if (failure) failure(error);
                           });
                   });
}
