#pragma once
// What the product parts' routes share: a decoded body's parameters as text, the JSON envelope
// the channel and props servers answer with, and the state's sections over their defaults.
#include <string>
#include <string_view>

#include "operator_sim.h"

namespace opsim {

// A member of a decoded request body as text (a number or boolean in its "%@" form); empty when
// absent or of another kind.
inline std::string textParam(const Json& params, std::string_view key) {
    return plat::asString(plat::findKey(params, key)).value_or("");
}

// The {"code", "msg", "data"} answer.
inline SimReply codedReply(int code, const std::string& msg, Json data = Json::array()) {
    return SimReply::json({{"code", code}, {"msg", msg}, {"data", std::move(data)}});
}

// The signing key of the server part `part` ("channel", "props"): the scenario's "<part>.signKey",
// else the one in the client's settings document of that name; empty when neither has one.
inline std::string partSignKey(const Json& state, std::string_view part) {
    if (auto key = plat::stringAt(state, std::string(part) + ".signKey")) return *key;
    const Json key = clientSetting(part, "signKey");
    return key.is_string() ? key.get<std::string>() : std::string();
}

// The state's "<part>.<name>", or the defaults' `name` when the scenario left it out.
inline const Json& stateSection(const Json& state, std::string_view part, const std::string& name,
                                const Json& defaults) {
    const Json* value = plat::findKeyPath(state, std::string(part) + "." + name);
    return value != nullptr ? *value : defaults[name];
}

}  // namespace opsim
