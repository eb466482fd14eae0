#pragma once
// The fault script of the operator simulator: what an endpoint does instead of (or before) its
// normal answer.
//
// As JSON: {"path": "/channel/init", "method": "POST", "kind": "status", "status": 500,
//           "delayMs": 0, "times": 1, "contentType": "text/html", "body": "..."}
// - "path": the full request path, or "*" for every path; "method": empty or absent for any.
// - "kind":
//     "delay"            answer normally after "delayMs"
//     "no-answer"        read the request and never answer (until the simulator stops); the
//                        endpoint does not run: an order the server never charged, its answer lost
//     "run-late"         read the request and never answer it, as "no-answer"; the endpoint runs
//                        "runAfterMs" after the request on the platform clock
//                        (`plat::Clock::now()`), its reply lost: a server that runs an order
//                        after the client has given up waiting
//     "close-mid-body"   send the head and half of the body, then close the connection
//     "stall-mid-body"   send the head and half of the body, then send nothing more (until the
//                        simulator stops)
//     "drop-connection"  read the request, then close the connection without a byte of answer
//     "malformed-body"   answer 200 with a body that is not valid JSON ("body" if given)
//     "malformed-status" answer with a status line no HTTP client accepts
//     "status"           answer with "status" (default 500) and "body" (default a short page)
//     "content-type"     the normal answer under "contentType" (default "text/html")
//     "held-answer"      run the endpoint, then hold its answer until the test releases it
//                        (`OperatorSim::releaseHeldAnswers`) or the simulator stops
// - "status" and "malformed-status" answer in place of the endpoint, which does not run, and so
//   does "no-answer"; "run-late" runs it later; the other kinds spoil the answer of an endpoint that
//   did run (its state changes, the reply is lost).
// - "delayMs" applies before any kind; "times": how many requests the fault applies to (absent or
//   -1: all). The first matching fault with uses left applies.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/json.h"
#include "platform/foundation/result.h"

namespace opsim {

enum class FaultKind {
    Delay,
    NoAnswer,
    CloseMidBody,
    DropConnection,
    MalformedBody,
    MalformedStatus,
    Status,
    ContentType,
    StallMidBody,
    HeldAnswer,
    RunLate
};

struct Fault {
    FaultKind kind = FaultKind::Delay;
    std::string path = "*";
    std::string method;
    std::chrono::milliseconds delay{0};
    std::chrono::milliseconds runAfter{0};  // "run-late": when the endpoint runs, after the request
    int status = 500;
    std::string contentType = "text/html";
    std::optional<std::string> body;
    int times = -1;

    bool matches(std::string_view requestMethod, std::string_view requestPath) const;

    static Fault delayed(std::string path, std::chrono::milliseconds delay);
    static Fault noAnswer(std::string path);
    static Fault closeMidBody(std::string path);
    static Fault stallMidBody(std::string path);
    static Fault heldAnswer(std::string path);
    static Fault runLate(std::string path, std::chrono::milliseconds after);
    static Fault dropConnection(std::string path);
    static Fault malformedBody(std::string path);
    static Fault malformedStatus(std::string path);
    static Fault httpStatus(std::string path, int status);
    static Fault wrongContentType(std::string path, std::string type = "text/html");
};

std::string_view faultKindName(FaultKind kind);
std::optional<FaultKind> faultKindNamed(std::string_view name);

plat::Result<Fault> faultFromJson(const plat::Json& value);
plat::Json faultToJson(const Fault& fault);

}  // namespace opsim
