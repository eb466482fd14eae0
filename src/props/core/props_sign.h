#pragma once
// Parameter sets of the props requests and their signature: the lower-case MD5 hex of the set's
// signed values in its signing order, then the nonce ("random"), then the props signing key.
// An absent role field enters the signature text as "(null)" and its key is left out of the
// parameters. The signing key comes from the settings and never leaves this file's functions.
#include <optional>
#include <string>

#include "kit/role_model.h"
#include "platform/foundation/json.h"

enum class KXJHParamSet {
    Standard,      // twelve keys, POST form
    Shop,          // ten keys, "remarks" always "1", POST form
    OnlineReport,  // seven keys, GET query
    LevelCheck,    // seven keys, GET query
};

// The three request slots of the standard set.
struct KXJHRequestSlots {
    std::string menu_id;
    std::string good_id;
    std::string remarks;
};

struct KXJHSignedRequest {
    plat::Json params = plat::Json::object();  // keys in the set's order, "random" and "sign" last
    std::string signatureText;                 // holds the key: for tests only, never log it
};

// Builds a set with a fresh nonce, the configured game id and the configured signing key.
plat::Json KXJHSignedParams(KXJHParamSet set, const KXJSuperRoleModel& role, const KXJHRequestSlots& slots = {});
inline plat::Json KXJHStandardParams(const KXJSuperRoleModel& role, std::string menu_id, std::string good_id,
                                     std::string remarks) {
    return KXJHSignedParams(KXJHParamSet::Standard, role, {std::move(menu_id), std::move(good_id), std::move(remarks)});
}

// The same with every input given (signature vectors, the simulator's expectations).
KXJHSignedRequest KXJHBuildSignedParams(KXJHParamSet set, const KXJSuperRoleModel& role, const KXJHRequestSlots& slots,
                                        const std::string& gameId, const std::string& nonce, const std::string& key);

// Unsigned sets. "/report/boot": super_user_id, game_id, role_id, server_id, player_id.
plat::Json KXJHBootParams(const KXJSuperRoleModel& role, const std::string& gameId);
// "/boot/redlist": game_id, role_id, server_id, player_id.
plat::Json KXJHRedlistParams(const KXJSuperRoleModel& role, const std::string& gameId);
