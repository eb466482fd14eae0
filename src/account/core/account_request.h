#pragma once
// Helpers shared by the account request sets: parameter sets that leave absent values out, the
// status reading of the answers and the failure texts.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/json.h"
#include "platform/net/url_error.h"

inline constexpr std::string_view kAccountServerErrorText = "服务器错误";
inline constexpr std::string_view kAccountCannotConnectText = "无法连接服务器";
inline constexpr std::string_view kAccountTransportFailureCode = "501";

// Failure blocks: a message (absent when the answer has none) and, for the requests that pass
// one, the answer's status as sent (text or number) or "501".
using AccountFailed = std::function<void(std::optional<std::string> message)>;
using AccountFailedWithCode = std::function<void(std::optional<std::string> message, plat::Json code)>;
// A request that charges on the server went out and no readable answer came back: whether it was
// charged is for the server to say. `answered`: a status line came back (an error page, a bad
// status, an answer cut or not JSON), so the server is done with the request; false after a
// time-out or a connection lost before any answer, when it may still be running it.
using AccountOutcomeUnknown = std::function<void(bool answered)>;

// A request's transport-failure handler: `failed`, when there is one, with `text` (and, for the
// requests that pass a code, "501").
inline std::function<void(plat::URLError)> transportFailure(AccountFailed failed, std::string_view text) {
    return [failed = std::move(failed), text = std::string(text)](plat::URLError) {
        if (failed) failed(text);
    };
}
inline std::function<void(plat::URLError)> transportFailure(AccountFailedWithCode failed, std::string_view text) {
    return [failed = std::move(failed), text = std::string(text)](plat::URLError) {
        if (failed) failed(text, plat::Json(std::string(kAccountTransportFailureCode)));
    };
}

namespace account_request {

// A parameter set in the order values are put; absent values are left out.
class Params {
public:
    Params& put(std::string_view key, const std::optional<std::string>& value) {
        if (value) json_[std::string(key)] = *value;
        return *this;
    }
    Params& put(std::string_view key, const char* value) { return put(key, std::optional<std::string>(value)); }
    Params& put(std::string_view key, const std::string& value) { return put(key, std::optional<std::string>(value)); }
    const plat::Json& json() const { return json_; }

private:
    plat::Json json_ = plat::Json::object();
};

// The status under `key` as an integer: a number or numeric text; 0 when absent or for no answer.
inline std::int64_t status(const std::optional<plat::Json>& answer, std::string_view key) {
    if (!answer) return 0;
    return plat::asInt64(plat::findKey(*answer, key)).value_or(0);
}
// The status compared as the text "1" (a number 1 does not count).
inline bool statusIsTextOne(const std::optional<plat::Json>& answer, std::string_view key) {
    if (!answer) return false;
    const plat::Json* value = plat::findKey(*answer, key);
    return value != nullptr && value->is_string() && value->get_ref<const std::string&>() == "1";
}
// A value of the answer as it stands (null when absent).
inline plat::Json value(const std::optional<plat::Json>& answer, std::string_view key) {
    if (!answer) return nullptr;
    const plat::Json* found = plat::findKey(*answer, key);
    return found != nullptr ? *found : plat::Json();
}
// A message of the answer: a text as it is, a number in its text form; absent otherwise.
inline std::optional<std::string> message(const std::optional<plat::Json>& answer, std::string_view key) {
    if (!answer) return std::nullopt;
    return plat::asString(plat::findKey(*answer, key));
}
// The answer as an object for the models (an empty object for no answer).
inline const plat::Json& object(const std::optional<plat::Json>& answer) {
    static const plat::Json empty = plat::Json::object();
    return answer && answer->is_object() ? *answer : empty;
}

// The platform's advertising identifier as upper-case UUID text (zeros when withheld).
std::string advertisingIdentifier();
// The sub-account requests' common part: player "z", game "c", channel "e" and application "f"
// of the shared values, as they stand now.
Params subAccount();

}  // namespace account_request
