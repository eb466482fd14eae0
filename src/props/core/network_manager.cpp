#include "props/core/network_manager.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/dispatch/queue.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/log.h"
#include "platform/net/form_encoding.h"
#include "props/core/data_format.h"
#include "props/core/overlay.h"

namespace {

constexpr plat::Duration kTimeout = std::chrono::seconds(3);
// The loader times out on the real clock; tests shorten the wait instead of sleeping through it.
std::atomic<std::int64_t> timeoutMs{std::chrono::duration_cast<std::chrono::milliseconds>(kTimeout).count()};
plat::Duration requestTimeout() { return std::chrono::milliseconds(timeoutMs.load()); }

struct Identity {
    std::string platformId;
    std::string devicesInfo;
    std::shared_ptr<plat::URLSession> session;
};

std::mutex& identityMutex() {
    static std::mutex m;
    return m;
}
Identity& identity() {
    static Identity value;
    return value;
}

std::shared_ptr<plat::URLSession> session() {
    std::lock_guard lock(identityMutex());
    return identity().session ? identity().session : plat::URLSession::shared();
}

std::string packageName() {
    auto info = plat::Bundle::mainBundle().plistResource("Info");
    return info ? plat::stringAt(*info, "CFBundleIdentifier").value_or("") : std::string();
}

// The overlay is driven on the main queue only.
void onMain(std::function<void()> work) {
    if (plat::DispatchQueue::main().isCurrent()) {
        work();
    } else {
        plat::DispatchQueue::main().async(std::move(work));
    }
}

plat::Json parseReply(const std::string& body) {
    auto parsed = plat::parseJson(body);
    return parsed ? std::move(parsed).value() : plat::Json();
}

}  // namespace

void KXJHNetworkManager::setIdentity(std::string platformId, std::string devicesInfo) {
    std::lock_guard lock(identityMutex());
    identity().platformId = std::move(platformId);
    identity().devicesInfo = std::move(devicesInfo);
}

void KXJHNetworkManager::setTimeoutForTesting(std::optional<plat::Duration> timeout) {
    timeoutMs = std::chrono::duration_cast<std::chrono::milliseconds>(timeout.value_or(kTimeout)).count();
}

void KXJHNetworkManager::setSessionForTesting(std::shared_ptr<plat::URLSession> session) {
    std::lock_guard lock(identityMutex());
    identity().session = std::move(session);
}

plat::HTTPHeaders KXJHNetworkManager::identityHeaders() {
    std::string platformId, devicesInfo;
    {
        std::lock_guard lock(identityMutex());
        platformId = identity().platformId;
        devicesInfo = identity().devicesInfo;
    }
    return {
        {"gameId", KXJHDataFormat::KXJHGetGameID()},
        {"platformId", platformId},
        {"packageName", packageName()},
        {"osType", "2"},
        {"deviceName", KXJHDataFormat::getCurrentDeviceModel()},
        {"sdkVersion", "2.3.0"},
        {"devicesInfo", devicesInfo},
    };
}

std::string KXJHNetworkManager::dealWithParam(const plat::Json& params) { return plat::formText(params); }

std::optional<std::string> KXJHNetworkManager::showErrorInfoWithStatusCode(int status) {
    switch (status) {
        case -1001: return "网络请求超时，请稍后重试！";
        case -1002: return "不支持的URL！";
        case -1003: return "未能找到指定的服务器！";
        case -1004: return "服务器连接失败！";
        case -1005: return "连接丢失，请稍后重试！";
        case -1009: return "互联网连接似乎是离线！";
        case -1012: return "操作无法完成！";
        case 500: return "服务器异常！";
        case 401: return std::nullopt;
        default: return "网络请求发生未知错误，请稍后再试！";
    }
}

bool KXJHNetworkManager::showsOverlay(std::string_view address) {
    static constexpr std::array<std::string_view, 8> kQuiet = {
        "/report/online", "/boot/level", "/crash/index", "/report/boot",
        "/newmenu/index", "/shop/gift",  "/shop/index",  "/boot/redlist",
    };
    for (const auto quiet : kQuiet) {
        if (address.find(quiet) != std::string_view::npos) return false;
    }
    return true;
}

void KXJHNetworkManager::getWithURL(const std::string& url, const plat::Json& params, Success success, Failure failure) {
    std::string address = plat::encodeURLForQuery(url);
    if (!params.is_null()) address += "?" + dealWithParam(params);
    const bool overlay = showsOverlay(address);
    plat::DispatchQueue::main().async([overlay] {
        if (overlay) KXJHOverlay::shared()->showProgress();
    });

    plat::URLRequest request(address, "GET");
    request.timeout = requestTimeout();
    request.headers = identityHeaders();
    session()->send(std::move(request), [success = std::move(success), failure = std::move(failure)](plat::URLResult result) {
        plat::DispatchQueue::main().async([success, failure, result = std::move(result)] {
            KXJHOverlay::shared()->dismissProgress();
            if (result.ok() && result.response) {
                if (success) success(parseReply(result.response->body));
                return;
            }
            if (result.error) plat::logWarning("props", "GET failed: " + result.error->message);
            if (failure) failure(showErrorInfoWithStatusCode(result.failureCode()));
        });
    });
}

void KXJHNetworkManager::PostWithURL(const std::string& url, const plat::Json& params, Success success, Failure failure) {
    plat::URLRequest request(url, "POST");
    if (showsOverlay(url)) onMain([] { KXJHOverlay::shared()->showProgress(); });
    request.setFormBody(dealWithParam(params));
    request.timeout = requestTimeout();
    for (auto& [name, value] : identityHeaders()) request.setValue(std::move(value), name);

    session()->send(std::move(request), [success = std::move(success), failure = std::move(failure)](plat::URLResult result) {
        plat::DispatchQueue::main().async([] { KXJHOverlay::shared()->dismissProgress(); });
        if (result.ok() && result.response) {
            const plat::Json reply = parseReply(result.response->body);
            if (plat::describeAt(reply, "code") == "400") KXJHShowErrorToast(plat::describeAt(reply, "msg"));
            if (success) success(reply);
            return;
        }
        if (result.error) plat::logWarning("props", "POST failed: " + result.error->message);
        if (failure) failure(showErrorInfoWithStatusCode(result.failureCode()));
    });
}
