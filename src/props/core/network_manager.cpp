#include "props/core/network_manager.h"

#include <array>
#include <mutex>

#include "kit/data_format.h"

namespace {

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

KXJHJsonTransport::Call callFor(std::string_view address) {
    return {session(), KXJHNetworkManager::identityHeaders(),
            KXJHNetworkManager::showsOverlay(address) ? KXJHJsonTransport::Overlay::ShowAndHide
                                                      : KXJHJsonTransport::Overlay::HideAfter,
            "props"};
}

}  // namespace

void KXJHNetworkManager::setIdentity(std::string platformId, std::string devicesInfo) {
    std::lock_guard lock(identityMutex());
    identity().platformId = std::move(platformId);
    identity().devicesInfo = std::move(devicesInfo);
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
    return KXJHJsonTransport::identityHeaders(KXJHDataFormat::KXJHGetGameID(), std::move(platformId),
                                              KXJHDataFormat::getCurrentDeviceModel(), std::move(devicesInfo));
}

std::string KXJHNetworkManager::dealWithParam(const plat::Json& params) { return KXJHJsonTransport::formText(params); }

std::optional<std::string> KXJHNetworkManager::showErrorInfoWithStatusCode(int status) {
    return KXJHJsonTransport::errorText(status);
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
    // The quiet paths are matched on the whole address, query included.
    const std::string address = KXJHJsonTransport::queryAddress(url, params);
    KXJHJsonTransport::get(callFor(address), address, std::move(success), std::move(failure));
}

void KXJHNetworkManager::PostWithURL(const std::string& url, const plat::Json& params, Success success, Failure failure) {
    KXJHJsonTransport::post(callFor(url), url, params, std::move(success), std::move(failure));
}
