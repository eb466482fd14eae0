#pragma once
// The props transport: GET with a query and POST with a form body to the props server, on the
// shared request-and-reply core (json_transport.h: queues, "400" toast, failure texts) with the
// façade's identity values. The loading overlay shows unless the address holds one of the quiet
// paths; no counting: the first completion hides it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kit/json_transport.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/session.h"
#include "platform/dispatch/weak_call.h"
#include "platform/foundation/json.h"
#include "platform/net/url_request.h"
#include "platform/net/url_session.h"

class KXJHNetworkManager : public KXJHTransportManager {
public:
    // GET blocks run on the main queue; POST blocks on the session's delegate queue.
    static void getWithURL(const std::string& url, const plat::Json& params, Success success, Failure failure);
    static void PostWithURL(const std::string& url, const plat::Json& params, Success success, Failure failure);

    // Whether a request to the address shows the loading overlay.
    static bool showsOverlay(std::string_view address);
    // The seven identity headers, in order.
    static plat::HTTPHeaders identityHeaders();

    // The façade's identity values, stored at initialisation.
    static void setIdentity(std::string platformId, std::string devicesInfo);
    // The loader requests go through (the shared one unless set).
    static void setSessionForTesting(std::shared_ptr<plat::URLSession> session);
};

// The main-queue hop of a props answer. The transport drops the answer of an ended session where
// it arrives, but a POST's answer arrives off the main queue, and a sign-out may land before the
// hop runs. Made as the request is sent, the hop keeps that session: what it hops does nothing
// once that player has signed out.
class KXJHAnswerHop {
    template <class F>
    auto bound(F fn) const {
        return plat::inSession(session_, std::move(fn));
    }

public:
    KXJHAnswerHop() : session_(plat::SignInSession::current()) {}

    void async(plat::Task task) const { plat::DispatchQueue::main().async(bound(std::move(task))); }
    void asyncUnlessCurrent(plat::Task task) const {
        plat::DispatchQueue::main().asyncUnlessCurrent(bound(std::move(task)));
    }
    // plat::onMainIfAlive and plat::weaklyOnMain, bound the same way.
    template <class T, class F>
    void onMainIfAlive(std::weak_ptr<T> weak, F fn) const {
        plat::onMainIfAlive(std::move(weak), bound(std::move(fn)));
    }
    template <class T, class F>
    auto weaklyOnMain(std::weak_ptr<T> weak, F fn) const {
        return plat::weaklyOnMain(std::move(weak), bound(std::move(fn)));
    }

private:
    plat::SignInSession::Token session_;
};
