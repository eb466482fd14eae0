/*
 * Builds the form parameters of role reports and orders and signs them. Both builders fill a JSON
 * object from the records, leave absent optional fields out, and send the nonce beside the digest
 * made with it. They take nonce and key as arguments and read no settings, so equal inputs give
 * equal parameters; `SKXJHChannelSignature` is the one that looks up the configured key.
 */
#include "channel/channel_sign.h"

#include "channel/channel_settings.h"
#include "kit/data_format.h"

namespace {

std::string orNull(const std::optional<std::string>& value) { return value.value_or("(null)"); }

// A parameter as the form sends it: an absent field is left out of the body.
void put(plat::Json& params, const char* key, const std::optional<std::string>& value) {
    // A present but empty value is still sent; a missing one drops the key from the form, while
    // the signature takes it in as "(null)".
    if (value) params[key] = *value;
}

}  // namespace

// The order of `values` matters, and an absent one still adds text: {"7", absent} with nonce
// "12345" hashes "7(null)12345" followed by the key.
std::string SKXJHChannelSignatureWithKey(const std::vector<std::optional<std::string>>& values,
                                         const std::string& nonce, const std::string& key) {
    std::string text;
    for (const auto& value : values)
        text += orNull(value);
    return KXJHVeyDataFormat::KXJHMD5WithNSString(text + nonce + key);
}

std::string SKXJHChannelSignature(const std::vector<std::optional<std::string>>& values, const std::string& nonce) {
    return SKXJHChannelSignatureWithKey(values, nonce, SKXJHChannelSettings::current().signKey);
}

plat::Json SKXJHRoleParams(const KXJSuperRoleModel& role, const std::optional<std::string>& superUserId,
                           const std::string& gameId, const std::string& nonce, const std::string& key) {
    plat::Json params = plat::Json::object();
    put(params, "super_user_id", superUserId);
    params["game_id"] = gameId;
    put(params, "service_id", role.service_id);
    put(params, "service_name", role.service_name);
    put(params, "role_id", role.role_id);
    put(params, "role_name", role.role_name);
    put(params, "role_level", role.role_level);
    put(params, "power_value", role.power_value);
    put(params, "describe", role.describe);
    put(params, "money", role.money);
    put(params, "experience", role.experience);
    params["random"] = nonce;
    // Must take the same values and nonce as the form carries, or a receiver that recomputes the
    // digest gets another result. The game id is the argument, not `role.game_id`.
    params["sign"] = SKXJHChannelSignatureWithKey({superUserId, gameId, role.service_id}, nonce, key);
    params["os_type"] = "2";
    return params;
}

plat::Json SKXJHOrderParams(const KXJVeyPayModel& order, const KXJSuperRoleModel& role, const std::string& package,
                            const std::optional<std::string>& superUserId, const std::string& nonce,
                            const std::string& key) {
    plat::Json params = plat::Json::object();
    put(params, "good_id", order.good_id);
    put(params, "good_name", order.good_name);
    put(params, "game_order_sn", order.game_order_sn);
    put(params, "money", order.money);
    // Unlike the optional fields, an absent remark is sent, as empty text; it is not part of the
    // signature.
    params["remark"] = order.remark.value_or("");
    put(params, "platform_id", role.platform_id);
    put(params, "game_id", role.game_id);
    put(params, "power_value", role.power_value);
    put(params, "service_id", role.service_id);
    put(params, "service_name", role.service_name);
    put(params, "role_id", role.role_id);
    put(params, "role_name", role.role_name);
    params["package"] = package;
    put(params, "super_user_id", superUserId);
    params["os_type"] = "2";
    params["random"] = nonce;
    // The values stand in signing order, which differs from the order the keys are set in above.
    // Here the game id comes from the role record.
    params["sign"] =
        SKXJHChannelSignatureWithKey({superUserId, role.platform_id, order.game_order_sn, role.game_id}, nonce, key);
    return params;
}
