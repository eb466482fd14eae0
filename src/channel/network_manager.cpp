#include "channel/network_manager.h"

#include <mutex>

#include "channel/core_entity.h"
#include "channel/device_code.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/log.h"
#include "platform/net/form_encoding.h"
#include "props/core/data_format.h"
#include "props/core/network_manager.h"
#include "props/core/overlay.h"

namespace {

constexpr plat::Duration kTimeout = std::chrono::seconds(3);

std::mutex& sessionMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<plat::URLSession>& sessionSlot() {
    static std::shared_ptr<plat::URLSession> slot;
    return slot;
}
std::shared_ptr<plat::URLSession> session() {
    std::lock_guard lock(sessionMutex());
    return sessionSlot() ? sessionSlot() : plat::URLSession::shared();
}

plat::Json parseReply(const std::string& body) {
    auto parsed = plat::parseJson(body);
    return parsed ? std::move(parsed).value() : plat::Json();
}

}  // namespace

void SKXJHNetworkManager::setSessionForTesting(std::shared_ptr<plat::URLSession> session) {
    std::lock_guard lock(sessionMutex());
    sessionSlot() = std::move(session);
}

std::string SKXJHNetworkManager::packageName() {
    auto info = plat::Bundle::mainBundle().plistResource("Info");
    return info ? plat::stringAt(*info, "CFBundleIdentifier").value_or("") : std::string();
}

plat::HTTPHeaders SKXJHNetworkManager::identityHeaders() {
    return {
        {"gameId", KXJHVeyDataFormat::KXJHGetGameID()},
        {"platformId", ZIRCoreEntity::lightChannel()->platformId()},
        {"packageName", packageName()},
        {"osType", "2"},
        {"deviceName", KXJHVeyDataFormat::getCurrentDeviceModel()},
        {"sdkVersion", "2.3.0"},
        {"devicesInfo", KXJHUUID::uuidForDevice()},
    };
}

// The channel's form text and failure texts are the props transport's, character for character.
std::string SKXJHNetworkManager::dealWithParam(const plat::Json& params) { return KXJHNetworkManager::dealWithParam(params); }

std::optional<std::string> SKXJHNetworkManager::showErrorInfoWithStatusCode(int status) {
    return KXJHNetworkManager::showErrorInfoWithStatusCode(status);
}

void SKXJHNetworkManager::getWithURL(const std::string& url, const plat::Json& params, Success success, Failure failure) {
    std::string address = plat::encodeURLForQuery(url);
    if (!params.is_null()) address += "?" + dealWithParam(params);
    plat::URLRequest request(address, "GET");
    request.timeout = kTimeout;
    request.headers = identityHeaders();
    session()->send(std::move(request), [success = std::move(success), failure = std::move(failure)](plat::URLResult result) {
        plat::DispatchQueue::main().async([success, failure, result = std::move(result)] {
            if (result.ok() && result.response) {
                if (success) success(parseReply(result.response->body));
                return;
            }
            if (result.error) plat::logWarning("channel", "GET failed: " + result.error->message);
            if (failure) failure(showErrorInfoWithStatusCode(result.failureCode()));
        });
    });
}

void SKXJHNetworkManager::PostWithURL(const std::string& url, const plat::Json& params, Success success, Failure failure) {
    plat::URLRequest request(url, "POST");
    request.setFormBody(dealWithParam(params));
    request.timeout = kTimeout;
    for (auto& [name, value] : identityHeaders()) request.setValue(std::move(value), name);
    session()->send(std::move(request), [success = std::move(success), failure = std::move(failure)](plat::URLResult result) {
        if (result.ok() && result.response) {
            const plat::Json reply = parseReply(result.response->body);
            if (plat::describeAt(reply, "code") == "400") KXJHShowErrorToast(plat::describeAt(reply, "msg"));
            if (success) success(reply);
            return;
        }
        if (result.error) plat::logWarning("channel", "POST failed: " + result.error->message);
        if (failure) failure(showErrorInfoWithStatusCode(result.failureCode()));
    });
}

void SKXJHURLTransport::post(const std::string& url, const plat::Json& params, Success success, Failure failure) {
    SKXJHNetworkManager::PostWithURL(url, params, std::move(success),
                                     [failure = std::move(failure)](const std::optional<std::string>& text) {
                                         if (failure) failure(text.value_or(""));
                                     });
}
