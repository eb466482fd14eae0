/*
 * Sends JSON requests over a caller's URL session and turns each outcome into a call of either the
 * success or the failure block. `get` and `post` take the same path: bind the blocks to the
 * session that is current, queue the overlay if asked, build the request, send it, then sort the
 * result in the completion. They differ in where the blocks run: `get` decodes first and hops to
 * the main queue, while `post` calls them straight from the completion. The one piece of shared
 * state is the timeout, read afresh for each request.
 */
#include "kit/json_transport.h"

#include <atomic>
#include <cstdint>
#include <optional>

#include "kit/overlay.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/session.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/log.h"
#include "platform/net/form_encoding.h"

namespace {

constexpr plat::Duration kTimeout = std::chrono::seconds(3);
// Atomic because a request may read it on one thread while a test sets it on another. Held as a
// plain count, so the default of 3 s is stored as 3000.
std::atomic<std::int64_t> timeoutMs{std::chrono::duration_cast<std::chrono::milliseconds>(kTimeout).count()};

using Session = std::optional<plat::SignInSession::Token>;

// The session a call's blocks belong to, when it asks for one: the one current as it is sent.
Session sessionOf(const KXJHJsonTransport::Call& call) {
    return call.sessionBound ? Session(plat::SignInSession::current()) : std::nullopt;
}

// The block bound to the call's session, when it has one (an empty block stays empty).
template <class Block>
Block bound(const Session& session, Block block) {
    // An empty block has to come back empty: wrapped, it would test as set, and the `if (success)`
    // and `if (failure)` checks further down would call through to nothing.
    if (!session || !block) return block;
    return Block(plat::inSession(*session, std::move(block)));
}

// A body that does not parse gives a null Json rather than a failure, so a success block must be
// ready for null.
plat::Json parseReply(const std::string& body) {
    auto parsed = plat::parseJson(body);
    return parsed ? std::move(parsed).value() : plat::Json();
}

}  // namespace

plat::Duration KXJHJsonTransport::timeout() { return std::chrono::milliseconds(timeoutMs.load()); }

void KXJHJsonTransport::setTimeoutForTesting(std::optional<plat::Duration> value) {
    // No value restores the default. The cast drops fractions of a millisecond, so 1500 µs is
    // stored as 1 and anything under 1 ms as 0.
    timeoutMs = std::chrono::duration_cast<std::chrono::milliseconds>(value.value_or(kTimeout)).count();
}

std::string KXJHJsonTransport::formText(const plat::Json& params) { return plat::formText(params); }

std::optional<std::string> KXJHJsonTransport::errorText(int status) {
    switch (status) {
        case -1001:
            return "网络请求超时，请稍后重试！";
        case -1002:
            return "不支持的URL！";
        case -1003:
            return "未能找到指定的服务器！";
        case -1004:
            return "服务器连接失败！";
        case -1005:
            return "连接丢失，请稍后重试！";
        case -1009:
            return "互联网连接似乎是离线！";
        case -1012:
            return "操作无法完成！";
        case 500:
            return "服务器异常！";
        // No text, yet the failure block still runs: it has to check the optional before showing
        // anything.
        case 401:
            return std::nullopt;
        default:
            return "网络请求发生未知错误，请稍后再试！";
    }
}

std::string KXJHJsonTransport::packageName() {
    // Looked up on each call; a missing "Info" resource and a missing identifier both end as "".
    auto info = plat::Bundle::mainBundle().plistResource("Info");
    return info ? plat::stringAt(*info, "CFBundleIdentifier").value_or("") : std::string();
}

plat::HTTPHeaders KXJHJsonTransport::identityHeaders(std::string gameId, std::string platformId, std::string deviceName,
                                                     std::string devicesInfo) {
    return {
        {"gameId", std::move(gameId)},           {"platformId", std::move(platformId)},
        {"packageName", packageName()},          {"osType", "2"},
        {"deviceName", std::move(deviceName)},   {"sdkVersion", "2.3.0"},
        {"devicesInfo", std::move(devicesInfo)},
    };
}

std::string KXJHJsonTransport::queryAddress(const std::string& url, const plat::Json& params) {
    std::string address = plat::encodeURLForQuery(url);
    // The test is for null, not for emptiness: an empty object still adds the "?", with nothing
    // after it.
    if (!params.is_null()) address += "?" + formText(params);
    return address;
}

void KXJHJsonTransport::get(const Call& call, const std::string& address, Success success, Failure failure) {
    // Taken before the send, on the caller's thread; taken in the completion it would be whoever
    // is signed in by then.
    const Session session = sessionOf(call);
    success = bound(session, std::move(success));
    failure = bound(session, std::move(failure));
    const Overlay overlay = call.overlay;
    if (overlay == Overlay::ShowAndHide) {
        // Queued ahead of the send, so on the serial main queue the show runs before the dismissal
        // that the completion queues.
        plat::DispatchQueue::main().async([] { KXJHOverlay::sharedInstance()->showProgress(); });
    }
    plat::URLRequest request(address, "GET");
    request.timeout = timeout();
    request.headers = call.headers;
    const std::string log = call.log;
    call.session->send(std::move(request), [success = std::move(success), failure = std::move(failure), overlay,
                                            log](plat::URLResult result) mutable {
        // A reply is decoded here, off the main queue: a large one would hold the game's frames.
        std::optional<plat::Json> reply;
        // `reply` being set means that a response came, not that it was JSON: an unreadable body
        // leaves it holding a null Json, which still goes to `success`.
        if (result.ok() && result.response) reply = parseReply(result.response->body);
        // The blocks move on to the main queue, so what they keep is released there.
        plat::DispatchQueue::main().async([success = std::move(success), failure = std::move(failure), overlay, log,
                                           result = std::move(result), reply = std::move(reply)] {
            // Not bound to the session, so the overlay goes away even when the player has signed
            // out and the blocks stay silent. It comes before the blocks, so one that shows the
            // overlay again is not undone.
            if (overlay != Overlay::Untouched) KXJHOverlay::sharedInstance()->dismissProgress();
            if (reply) {
                if (success) success(*reply);
                return;
            }
            if (result.error) plat::logWarning(log, "GET failed: " + result.error->message);
            if (failure) failure(errorText(result.failureCode()));
        });
    });
}

void KXJHJsonTransport::post(const Call& call, const std::string& url, const plat::Json& params, Success success,
                             Failure failure) {
    const Session session = sessionOf(call);
    success = bound(session, std::move(success));
    failure = bound(session, std::move(failure));
    const Overlay overlay = call.overlay;
    if (overlay == Overlay::ShowAndHide) {
        plat::DispatchQueue::main().asyncUnlessCurrent([] { KXJHOverlay::sharedInstance()->showProgress(); });
    }
    plat::URLRequest request(url, "POST");
    request.setFormBody(formText(params));
    request.timeout = timeout();
    // Set one by one, not assigned as a whole as in `get`, so that what is already on the request
    // is kept.
    for (const auto& [name, value] : call.headers)
        request.setValue(value, name);
    const std::string log = call.log;
    call.session->send(std::move(request), [success = std::move(success), failure = std::move(failure), overlay, log,
                                            session](plat::URLResult result) {
        if (overlay != Overlay::Untouched) {
            // Queued first, so it runs before the toast queued below; `success` does not wait for
            // it.
            plat::DispatchQueue::main().async([] { KXJHOverlay::sharedInstance()->dismissProgress(); });
        }
        if (result.ok() && result.response) {
            const plat::Json reply = parseReply(result.response->body);
            // This is the "code" field inside the JSON body, not the HTTP status.
            if (plat::describeAt(reply, "code") == "400") {
                // A refusal without a message says nothing here; the caller tells it.
                const plat::Json* msg = plat::findKey(reply, "msg");
                // A message such as " \n" counts as none. `msg` points into `reply`, which ends
                // with this completion, so the toast task takes its own copy of the text.
                if (msg && msg->is_string() &&
                    msg->get<std::string>().find_first_not_of(" \t\r\n") != std::string::npos) {
                    // Told on the main queue, and like the answer, to nobody once its player has gone.
                    plat::DispatchQueue::main().async(bound(session, plat::Task([text = msg->get<std::string>()] {
                                                                KXJHOverlay::sharedInstance()->showErrorToast(text);
                                                            })));
                }
            }
            // Runs after a "400" too, so the caller sees the refusal itself and may add to the
            // toast.
            if (success) success(reply);
            return;
        }
        if (result.error) plat::logWarning(log, "POST failed: " + result.error->message);
        if (failure) failure(errorText(result.failureCode()));
    });
}
