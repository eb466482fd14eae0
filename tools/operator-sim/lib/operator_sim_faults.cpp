#include "operator_sim_faults.h"

#include <array>
#include <utility>

namespace opsim {

namespace {

constexpr std::array<std::pair<FaultKind, std::string_view>, 11> kKindNames{{
    {FaultKind::Delay, "delay"},
    {FaultKind::NoAnswer, "no-answer"},
    {FaultKind::CloseMidBody, "close-mid-body"},
    {FaultKind::DropConnection, "drop-connection"},
    {FaultKind::MalformedBody, "malformed-body"},
    {FaultKind::MalformedStatus, "malformed-status"},
    {FaultKind::Status, "status"},
    {FaultKind::ContentType, "content-type"},
    {FaultKind::StallMidBody, "stall-mid-body"},
    {FaultKind::HeldAnswer, "held-answer"},
    {FaultKind::RunLate, "run-late"},
}};

Fault make(FaultKind kind, std::string path) {
    Fault fault;
    fault.kind = kind;
    fault.path = std::move(path);
    return fault;
}

plat::Error bad(std::string message) { return plat::Error{1, "fault: " + std::move(message)}; }

}  // namespace

bool Fault::matches(std::string_view requestMethod, std::string_view requestPath) const {
    if (times == 0) return false;
    if (!method.empty() && method != requestMethod) return false;
    return path == "*" || path == requestPath;
}

Fault Fault::delayed(std::string path, std::chrono::milliseconds delay) {
    Fault fault = make(FaultKind::Delay, std::move(path));
    fault.delay = delay;
    return fault;
}
Fault Fault::noAnswer(std::string path) { return make(FaultKind::NoAnswer, std::move(path)); }
Fault Fault::closeMidBody(std::string path) { return make(FaultKind::CloseMidBody, std::move(path)); }
Fault Fault::stallMidBody(std::string path) { return make(FaultKind::StallMidBody, std::move(path)); }
Fault Fault::heldAnswer(std::string path) { return make(FaultKind::HeldAnswer, std::move(path)); }
Fault Fault::runLate(std::string path, std::chrono::milliseconds after) {
    Fault fault = make(FaultKind::RunLate, std::move(path));
    fault.runAfter = after;
    return fault;
}
Fault Fault::dropConnection(std::string path) { return make(FaultKind::DropConnection, std::move(path)); }
Fault Fault::malformedBody(std::string path) { return make(FaultKind::MalformedBody, std::move(path)); }
Fault Fault::malformedStatus(std::string path) { return make(FaultKind::MalformedStatus, std::move(path)); }
Fault Fault::httpStatus(std::string path, int status) {
    Fault fault = make(FaultKind::Status, std::move(path));
    fault.status = status;
    return fault;
}
Fault Fault::wrongContentType(std::string path, std::string type) {
    Fault fault = make(FaultKind::ContentType, std::move(path));
    fault.contentType = std::move(type);
    return fault;
}

std::string_view faultKindName(FaultKind kind) {
    for (const auto& [k, name] : kKindNames) {
        if (k == kind) return name;
    }
    return "delay";
}

std::optional<FaultKind> faultKindNamed(std::string_view name) {
    for (const auto& [k, n] : kKindNames) {
        if (n == name) return k;
    }
    return std::nullopt;
}

plat::Result<Fault> faultFromJson(const plat::Json& value) {
    if (!value.is_object()) return bad("not an object");
    Fault fault;
    for (const auto& [key, member] : value.items()) {
        if (key == "path") {
            if (!member.is_string() || member.get<std::string>().empty()) return bad("\"path\" must be a text");
            fault.path = member.get<std::string>();
        } else if (key == "method") {
            if (!member.is_string()) return bad("\"method\" must be a text");
            fault.method = member.get<std::string>();
        } else if (key == "kind") {
            const auto kind = member.is_string() ? faultKindNamed(member.get<std::string>()) : std::nullopt;
            if (!kind) return bad("unknown \"kind\" " + plat::writeJsonCompact(member));
            fault.kind = *kind;
        } else if (key == "delayMs") {
            if (!member.is_number_integer() || member.get<long long>() < 0) return bad("\"delayMs\" must be >= 0");
            fault.delay = std::chrono::milliseconds(member.get<long long>());
        } else if (key == "runAfterMs") {
            if (!member.is_number_integer() || member.get<long long>() < 0) return bad("\"runAfterMs\" must be >= 0");
            fault.runAfter = std::chrono::milliseconds(member.get<long long>());
        } else if (key == "status") {
            if (!member.is_number_integer()) return bad("\"status\" must be an integer");
            fault.status = member.get<int>();
        } else if (key == "times") {
            if (!member.is_number_integer() || member.get<int>() < -1) return bad("\"times\" must be -1 or more");
            fault.times = member.get<int>();
        } else if (key == "contentType") {
            if (!member.is_string()) return bad("\"contentType\" must be a text");
            fault.contentType = member.get<std::string>();
        } else if (key == "body") {
            if (!member.is_string()) return bad("\"body\" must be a text");
            fault.body = member.get<std::string>();
        } else {
            return bad("unknown member \"" + key + "\"");
        }
    }
    if (!value.contains("path")) return bad("\"path\" is required");
    return fault;
}

plat::Json faultToJson(const Fault& fault) {
    plat::Json out = {{"path", fault.path}, {"kind", std::string(faultKindName(fault.kind))}};
    if (!fault.method.empty()) out["method"] = fault.method;
    if (fault.delay.count() > 0) out["delayMs"] = fault.delay.count();
    if (fault.kind == FaultKind::Status) out["status"] = fault.status;
    if (fault.kind == FaultKind::RunLate) out["runAfterMs"] = fault.runAfter.count();
    if (fault.kind == FaultKind::ContentType) out["contentType"] = fault.contentType;
    if (fault.body) out["body"] = *fault.body;
    if (fault.times >= 0) out["times"] = fault.times;
    return out;
}

}  // namespace opsim
