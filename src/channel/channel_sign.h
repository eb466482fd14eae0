#pragma once
// The channel request signature: lower-case MD5 hex of the signed values joined without
// separators, then the five-digit nonce ("random"), then the channel signing key. An absent value
// enters as "(null)". The key comes from the channel settings and never leaves these functions.
//
// Signed requests: "/role/index" over super_user_id, game_id, service_id; "/order/index" over
// super_user_id, platform_id, game_order_sn, game_id; the web pay page over order_id, pay_type.
#include <optional>
#include <string>
#include <vector>

#include "kit/role_model.h"
#include "platform/foundation/json.h"

// With the configured key.
std::string SKXJHChannelSignature(const std::vector<std::optional<std::string>>& values, const std::string& nonce);
// With a given key (signature vectors, the simulator's expectations).
std::string SKXJHChannelSignatureWithKey(const std::vector<std::optional<std::string>>& values,
                                         const std::string& nonce, const std::string& key);

// "/role/index": fourteen keys from the role record (defaults already applied), the channel user
// id and the game id, signed with `key` and `nonce`.
plat::Json SKXJHRoleParams(const KXJSuperRoleModel& role, const std::optional<std::string>& superUserId,
                           const std::string& gameId, const std::string& nonce, const std::string& key);

// "/order/index": seventeen keys from the order (remark default applied), the last role record, the
// package name and the channel user id, signed with `key` and `nonce`.
plat::Json SKXJHOrderParams(const KXJVeyPayModel& order, const KXJSuperRoleModel& role, const std::string& package,
                            const std::optional<std::string>& superUserId, const std::string& nonce,
                            const std::string& key);
