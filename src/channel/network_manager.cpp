/*
 * Sends the channel's GET and POST requests through the shared JSON transport. Each request first
 * builds a call from the current session and fresh identity headers, then hands over the address,
 * parameters and blocks. SKXJHURLTransport offers the same POST behind the channel core's
 * interface.
 */
#include "channel/network_manager.h"

#include <mutex>

#include "channel/core_entity.h"
#include "channel/device_code.h"
#include "kit/data_format.h"
#include "kit/json_transport.h"
#include "platform/foundation/service_slot.h"

namespace {

// The shared URL session; tests put a session of their own in place.
plat::ServiceSlot<std::shared_ptr<plat::URLSession>> sessionSlot{
    "channel URL session", [] { return plat::URLSession::shared(); }, plat::StandIn::RealDefault};

// The channel transport shows no loading overlay of its own.
KXJHJsonTransport::Call call() {
    // Built anew for each request, so a session put in place by a test or a changed platform id
    // takes effect with the next one.
    return {sessionSlot.get(), SKXJHNetworkManager::identityHeaders(), KXJHJsonTransport::Overlay::Untouched,
            "channel"};
}

}  // namespace

void SKXJHNetworkManager::setSessionForTesting(std::shared_ptr<plat::URLSession> session) {
    sessionSlot.install(std::move(session));
}

std::string SKXJHNetworkManager::packageName() { return KXJHJsonTransport::packageName(); }

plat::HTTPHeaders SKXJHNetworkManager::identityHeaders() {
    // The first request of a run may compute the device code here; later ones get the remembered
    // text.
    return KXJHJsonTransport::identityHeaders(KXJHVeyDataFormat::KXJHGetGameID(),
                                              ZIRCoreEntity::lightChannel()->platformId(),
                                              KXJHVeyDataFormat::getCurrentDeviceModel(), KXJHUUID::uuidForDevice());
}

// The channel's form text and failure texts are the props transport's, character for character.
void SKXJHNetworkManager::getWithURL(const std::string& url, const plat::Json& params, Success success,
                                     Failure failure) {
    // A GET carries its parameters in the address, so they are joined to it first; PostWithURL
    // passes them on separately.
    KXJHJsonTransport::get(call(), KXJHJsonTransport::queryAddress(url, params), std::move(success),
                           std::move(failure));
}

void SKXJHNetworkManager::PostWithURL(const std::string& url, const plat::Json& params, Success success,
                                      Failure failure) {
    KXJHJsonTransport::post(call(), url, params, std::move(success), std::move(failure));
}

void SKXJHURLTransport::post(const std::string& url, const plat::Json& params, Success success, Failure failure) {
    // The interface's failure block takes plain text, so a missing text becomes "". An empty block
    // is skipped rather than called, which would throw std::bad_function_call.
    SKXJHNetworkManager::PostWithURL(url, params, std::move(success),
                                     [failure = std::move(failure)](const std::optional<std::string>& text) {
                                         if (failure) failure(text.value_or(""));
                                     });
}
