/*
 * Sends GET and POST requests through KXJHJsonTransport, adding what they have in common. Each
 * request passes through callFor, which gathers the URL session, freshly built identity headers
 * and the overlay choice for its address. Identity and session sit in service slots, so
 * setIdentity has to run before the first request that should carry its values.
 */
#include "props/core/network_manager.h"

#include <array>

#include "kit/data_format.h"
#include "platform/foundation/service_slot.h"

namespace {

// What the façade stored at initialisation.
struct Identity {
    std::string platformId;
    std::string devicesInfo;
};
plat::ServiceSlot<Identity> identitySlot{"props identity", {}, plat::StandIn::RealDefault};

// The shared URL session; tests put a session of their own in place.
plat::ServiceSlot<std::shared_ptr<plat::URLSession>> sessionSlot{
    "props URL session", [] { return plat::URLSession::shared(); }, plat::StandIn::RealDefault};

// Every props request belongs to the signed-in player: its answer after a sign-out acts on nothing.
KXJHJsonTransport::Call callFor(std::string_view address) {
    // Both slots are read per request, so a newly installed session or identity applies from the
    // next request on. A quiet address asks for HideAfter: it does not show the overlay but still
    // hides it at the end.
    return {sessionSlot.get(), KXJHNetworkManager::identityHeaders(),
            KXJHNetworkManager::showsOverlay(address) ? KXJHJsonTransport::Overlay::ShowAndHide
                                                      : KXJHJsonTransport::Overlay::HideAfter,
            "props", /*sessionBound=*/true};
}

}  // namespace

void KXJHNetworkManager::setIdentity(std::string platformId, std::string devicesInfo) {
    identitySlot.install({std::move(platformId), std::move(devicesInfo)});
}

void KXJHNetworkManager::setSessionForTesting(std::shared_ptr<plat::URLSession> session) {
    sessionSlot.install(std::move(session));
}

plat::HTTPHeaders KXJHNetworkManager::identityHeaders() {
    // A local value, so its strings can be moved into the headers.
    Identity identity = identitySlot.get();
    return KXJHJsonTransport::identityHeaders(KXJHDataFormat::KXJHGetGameID(), std::move(identity.platformId),
                                              KXJHDataFormat::getCurrentDeviceModel(), std::move(identity.devicesInfo));
}

bool KXJHNetworkManager::showsOverlay(std::string_view address) {
    static constexpr std::array<std::string_view, 8> kQuiet = {
        "/report/online", "/boot/level", "/crash/index", "/report/boot",
        "/newmenu/index", "/shop/gift",  "/shop/index",  "/boot/redlist",
    };
    for (const auto quiet : kQuiet) {
        // Matches anywhere in the address, not just at its end: "/shop/index?page=2" is quiet,
        // "/shop/list" is not.
        if (address.find(quiet) != std::string_view::npos) return false;
    }
    return true;
}

void KXJHNetworkManager::getWithURL(const std::string& url, const plat::Json& params, Success success,
                                    Failure failure) {
    // The quiet paths are matched on the whole address, query included.
    const std::string address = KXJHJsonTransport::queryAddress(url, params);
    KXJHJsonTransport::get(callFor(address), address, std::move(success), std::move(failure));
}

void KXJHNetworkManager::PostWithURL(const std::string& url, const plat::Json& params, Success success,
                                     Failure failure) {
    // The parameters travel in the body, so the quiet paths are matched on the URL alone.
    KXJHJsonTransport::post(callFor(url), url, params, std::move(success), std::move(failure));
}
