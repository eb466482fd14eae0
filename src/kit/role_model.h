#pragma once
// The role record and the channel order: the user info every props request, window and check
// receives, and the order the channel core validates. Plain records of texts; a field the source
// did not carry stays absent (nullopt), which request signing tells apart from an empty text.
// The channel core uses these same records.
#include <optional>
#include <string>

#include "platform/foundation/model.h"

struct KXJSuperRoleModel {
    std::optional<std::string> power_value;
    std::optional<std::string> super_user_id;
    std::optional<std::string> role_id;
    std::optional<std::string> superrole_id;
    std::optional<std::string> game_id;
    std::optional<std::string> service_id;
    std::optional<std::string> service_name;
    std::optional<std::string> role_name;
    std::optional<std::string> role_level;
    std::optional<std::string> describe;
    std::optional<std::string> money;
    std::optional<std::string> experience;
    std::optional<std::string> platform_id;
};
PLAT_MODEL(KXJSuperRoleModel, power_value, super_user_id, role_id, superrole_id, game_id, service_id, service_name,
           role_name, role_level, describe, money, experience, platform_id)

struct KXJVeyPayModel {
    std::optional<std::string> good_id;
    std::optional<std::string> good_name;
    std::optional<std::string> role_id;
    std::optional<std::string> superrole_id;
    std::optional<std::string> game_order_sn;
    std::optional<std::string> package;
    std::optional<std::string> money;
    std::optional<std::string> service_id;
    std::optional<std::string> service_name;
    std::optional<std::string> role_name;
    std::optional<std::string> role_level;
    std::optional<std::string> platform_id;
    std::optional<std::string> super_user_id;
    std::optional<std::string> remark;
    std::optional<std::string> superOrderID;
};
PLAT_MODEL(KXJVeyPayModel, good_id, good_name, role_id, superrole_id, game_order_sn, package, money, service_id,
           service_name, role_name, role_level, platform_id, super_user_id, remark, superOrderID)

// Same fields, no part in any flow.
using KXJHVeyRoleModel = KXJSuperRoleModel;
using KXJSuperPayModel = KXJVeyPayModel;
