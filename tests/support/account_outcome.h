#pragma once
// What an account request's blocks reported: that one ran, whether it was the success block, the
// failure text and the failure code.
#include <optional>
#include <string>
#include <utility>

#include "account/core/account_request.h"
#include "platform/foundation/json.h"

namespace test {

struct AccountOutcome {
    bool done = false;
    bool succeeded = false;
    std::optional<std::string> message;
    plat::Json code;
};

inline AccountFailed failed(AccountOutcome& o) {
    return [&o](std::optional<std::string> message) {
        o.done = true;
        o.message = std::move(message);
    };
}

inline AccountFailedWithCode failedWithCode(AccountOutcome& o) {
    return [&o](std::optional<std::string> message, plat::Json code) {
        o.done = true;
        o.message = std::move(message);
        o.code = std::move(code);
    };
}

}  // namespace test
