#include "kit/detect_param.h"

#include <utility>

#include "kit/data_format.h"
#include "kit/overlay.h"
#include "platform/foundation/json.h"

namespace {

template <class Model>
struct Check {
    std::optional<std::string> Model::*field;
    const char* text;
};

constexpr Check<KXJSuperRoleModel> kRoleChecks[] = {
    {&KXJSuperRoleModel::super_user_id, "未检测到您的登录信息"},
    {&KXJSuperRoleModel::service_id, "区服ID为空"},
    {&KXJSuperRoleModel::service_name, "区服名称为空"},
    {&KXJSuperRoleModel::role_name, "角色名为空"},
    {&KXJSuperRoleModel::role_level, "角色等级为空"},
    {&KXJSuperRoleModel::game_id, "填入的游戏ID有误"},
    {&KXJSuperRoleModel::role_id, "角色ID为空"},
    {&KXJSuperRoleModel::platform_id, "未检测到您的初始化信息"},
};

constexpr Check<KXJVeyPayModel> kPayChecks[] = {
    {&KXJVeyPayModel::role_id, "role_id为空"},
    {&KXJVeyPayModel::superrole_id, "未检测到您的角色信息"},
    {&KXJVeyPayModel::super_user_id, "未检测到您的登录信息"},
    {&KXJVeyPayModel::good_id, "商品ID为空"},
    {&KXJVeyPayModel::good_name, "商品名称为空"},
    {&KXJVeyPayModel::platform_id, "未检测到您的初始化信息"},
    {&KXJVeyPayModel::game_order_sn, "订单号为空"},
    {&KXJVeyPayModel::money, "支付金额为空"},
    {&KXJVeyPayModel::service_id, "区服id为空"},
    {&KXJVeyPayModel::service_name, "区服名称为空"},
    {&KXJVeyPayModel::role_name, "角色名为空"},
};

template <class Model, std::size_t N>
bool firstBlank(const Model* model, const Check<Model> (&checks)[N], const KXDetectParam::Toast& toast) {
    for (const auto& check : checks) {
        if (model == nullptr || KXJHDataFormat::isBlankString(model->*check.field)) {
            if (toast) toast(check.text);
            return true;
        }
    }
    return false;
}

// Blank, or leading decimal digits worth 0 (none counts as 0).
bool blankOrZero(const std::optional<std::string>& text) {
    if (KXJHDataFormat::isBlankString(text)) return true;
    return plat::leadingInt64(*text).value_or(0) == 0;
}

}  // namespace

KXDetectParam::KXDetectParam() : toast_(KXJHShowErrorToast) {}

KXDetectParam::KXDetectParam(Toast toast) : toast_(std::move(toast)) {}

bool KXDetectParam::kx_detectContainsEmptyString(const KXJSuperRoleModel* role) const {
    return firstBlank(role, kRoleChecks, toast_);
}

KXJSuperRoleModel& KXDetectParam::kx_handleRoleParam(KXJSuperRoleModel& role) const {
    if (KXJHDataFormat::isBlankString(role.power_value)) role.power_value = "1";
    if (blankOrZero(role.experience)) role.experience = "1";
    if (KXJHDataFormat::isBlankString(role.describe)) role.describe = "";
    if (blankOrZero(role.money)) role.money = "1";
    return role;
}

bool KXDetectParam::kx_detectPayContainsEmptyString(const KXJVeyPayModel* order) const {
    return firstBlank(order, kPayChecks, toast_);
}

KXJVeyPayModel& KXDetectParam::kx_handlePayParam(KXJVeyPayModel& order, const KXJSuperRoleModel*) const {
    if (KXJHDataFormat::isBlankString(order.remark)) order.remark = "";
    return order;
}
