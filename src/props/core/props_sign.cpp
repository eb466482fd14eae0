/*
 * Builds the parameters of props requests, signed and unsigned. For a signed set, describe()
 * supplies two lists of sources, one for what is sent and one for what is signed, and valueOf()
 * turns each source into text from the role, the slots or the game id. KXJHBuildSignedParams()
 * joins the signed values with the nonce and key, hashes them and adds the result to the
 * parameters. KXJHSignedParams() feeds it the configured values, while the boot and redlist sets
 * are put together directly.
 */
#include "props/core/props_sign.h"

#include <utility>
#include <vector>

#include "kit/data_format.h"
#include "props/core/props_settings.h"

namespace {

// Where a value of a set comes from.
enum class Source {
    GameId,       // the configured game id
    SuperroleId,  // sent as "role_id"
    RoleId,       // sent as "player_id"
    ServiceId,    // sent as "server_id"
    RoleName,
    PlatformId,
    SuperUserId,
    RoleLevel,  // sent as "player_level" or "level"
    MenuId,
    GoodId,
    Remarks,
    One,  // the literal "1"
};

// Holds references only, so it must not outlive the call whose arguments it wraps.
struct Inputs {
    const KXJSuperRoleModel& role;
    const KXJHRequestSlots& slots;
    const std::string& gameId;
};

// Gives nullopt for an absent role field. The slots are plain strings, so an empty menu_id still
// counts as present: it is sent as "" and adds nothing to the signature text.
std::optional<std::string> valueOf(Source source, const Inputs& in) {
    switch (source) {
        case Source::GameId:
            return in.gameId;
        case Source::SuperroleId:
            return in.role.superrole_id;
        case Source::RoleId:
            return in.role.role_id;
        case Source::ServiceId:
            return in.role.service_id;
        case Source::RoleName:
            return in.role.role_name;
        case Source::PlatformId:
            return in.role.platform_id;
        case Source::SuperUserId:
            return in.role.super_user_id;
        case Source::RoleLevel:
            return in.role.role_level;
        case Source::MenuId:
            return in.slots.menu_id;
        case Source::GoodId:
            return in.slots.good_id;
        case Source::Remarks:
            return in.slots.remarks;
        case Source::One:
            return std::string("1");
    }
    // A source added to the enum without a case above would end here, be signed as "(null)" and be
    // left out of the parameters.
    return std::nullopt;
}

struct Param {
    const char* key;
    Source source;
};

struct SetDescription {
    std::vector<Param> params;    // sent, in this order, before "random" and "sign"
    // Kept apart from `params` because the order differs in some sets and a sent value may be
    // unsigned: role_name in the standard and shop sets, player_level in the online report.
    // Reordering this list changes the text that is hashed.
    std::vector<Source> signing;  // signed, in this order, before the nonce and the key
};

const SetDescription& describe(KXJHParamSet set) {
    using S = Source;
    // The descriptions are static because the function returns a reference to one of them; each is
    // built once.
    static const SetDescription standard{{{"game_id", S::GameId},
                                          {"role_id", S::SuperroleId},
                                          {"role_name", S::RoleName},
                                          {"server_id", S::ServiceId},
                                          {"menu_id", S::MenuId},
                                          {"good_id", S::GoodId},
                                          {"platform_id", S::PlatformId},
                                          {"super_user_id", S::SuperUserId},
                                          {"player_id", S::RoleId},
                                          {"remarks", S::Remarks}},
                                         {S::MenuId, S::GoodId, S::PlatformId, S::SuperUserId, S::SuperroleId,
                                          S::RoleId, S::ServiceId, S::GameId, S::Remarks}};
    static const SetDescription shop{
        {{"game_id", S::GameId},
         {"role_id", S::SuperroleId},
         {"role_name", S::RoleName},
         {"server_id", S::ServiceId},
         {"platform_id", S::PlatformId},
         {"super_user_id", S::SuperUserId},
         {"player_id", S::RoleId},
         {"remarks", S::One}},
        {S::PlatformId, S::SuperUserId, S::SuperroleId, S::RoleId, S::ServiceId, S::GameId, S::One}};
    static const SetDescription online{{{"super_user_id", S::SuperUserId},
                                        {"game_id", S::GameId},
                                        {"role_id", S::SuperroleId},
                                        {"server_id", S::ServiceId},
                                        {"player_level", S::RoleLevel}},
                                       {S::GameId, S::SuperroleId, S::ServiceId, S::SuperUserId}};
    // The one set that signs all its values in the order they are sent.
    static const SetDescription level{{{"game_id", S::GameId},
                                       {"role_id", S::SuperroleId},
                                       {"server_id", S::ServiceId},
                                       {"platform_id", S::PlatformId},
                                       {"level", S::RoleLevel}},
                                      {S::GameId, S::SuperroleId, S::ServiceId, S::PlatformId, S::RoleLevel}};
    switch (set) {
        case KXJHParamSet::Standard:
            return standard;
        case KXJHParamSet::Shop:
            return shop;
        case KXJHParamSet::OnlineReport:
            return online;
        case KXJHParamSet::LevelCheck:
            return level;
    }
    return standard;
}

// An absent value leaves the key out altogether instead of storing a JSON null.
void putPresent(plat::Json& params, const char* key, const std::optional<std::string>& value) {
    if (value) params[key] = *value;
}

}  // namespace

// Values are joined without separators. For OnlineReport with game id "9", no superrole_id,
// service_id "3", super_user_id "u", nonce "n" and key "k", the text is "9(null)3unk" and the
// parameters have no "role_id".
KXJHSignedRequest KXJHBuildSignedParams(KXJHParamSet set, const KXJSuperRoleModel& role, const KXJHRequestSlots& slots,
                                        const std::string& gameId, const std::string& nonce, const std::string& key) {
    const Inputs in{role, slots, gameId};
    const SetDescription& description = describe(set);
    KXJHSignedRequest out;
    for (const Source source : description.signing) {
        // The placeholder keeps an absent field's position in the text, although putPresent()
        // drops its key from the parameters.
        out.signatureText += valueOf(source, in).value_or("(null)");
    }
    out.signatureText += nonce;
    out.signatureText += key;
    for (const Param& param : description.params)
        putPresent(out.params, param.key, valueOf(param.source, in));
    // Must be the same nonce that went into the text above, or "sign" would not match the "random"
    // sent with it.
    out.params["random"] = nonce;
    // Hashed only once the nonce and the key are in the text; the key itself is not put into the
    // parameters.
    out.params["sign"] = KXJHDataFormat::KXJHMD5WithNSString(out.signatureText);
    return out;
}

// The slots matter to the standard set alone, as no other description names a slot source. Taking
// just `.params` drops the signature text, which contains the key.
plat::Json KXJHSignedParams(KXJHParamSet set, const KXJSuperRoleModel& role, const KXJHRequestSlots& slots) {
    return KXJHBuildSignedParams(set, role, slots, KXJHDataFormat::KXJHGetGameID(),
                                 KXJHDataFormat::KXJHMD5GetRandomStr(), KXJHPropsSettings::current().signKey)
        .params;
}

// Uses the same crossed names as the signed sets: superrole_id goes out as "role_id" and role_id
// as "player_id". The game id is a plain string, so its key is present even when it is empty.
plat::Json KXJHBootParams(const KXJSuperRoleModel& role, const std::string& gameId) {
    plat::Json params = plat::Json::object();
    putPresent(params, "super_user_id", role.super_user_id);
    params["game_id"] = gameId;
    putPresent(params, "role_id", role.superrole_id);
    putPresent(params, "server_id", role.service_id);
    putPresent(params, "player_id", role.role_id);
    return params;
}

// The boot set without super_user_id.
plat::Json KXJHRedlistParams(const KXJSuperRoleModel& role, const std::string& gameId) {
    plat::Json params = plat::Json::object();
    params["game_id"] = gameId;
    putPresent(params, "role_id", role.superrole_id);
    putPresent(params, "server_id", role.service_id);
    putPresent(params, "player_id", role.role_id);
    return params;
}
