// Role and order field checks.
#include <gtest/gtest.h>

#include "kit/detect_param.h"

namespace detect_param_test {

// Covers the checks that look for blank required fields in a role or an order, and the handlers
// that fill in defaults in place. A check stops at the first blank field, passes its text to a
// callback and returns true; with nothing blank it returns false and stays silent. The tests start
// from a role with every required field set, spoil one field at a time, and read the reported
// texts from a Recorder.
KXJSuperRoleModel fullRole() {
    return plat::modelFromJson<KXJSuperRoleModel>(plat::Json::parse(
        R"({"super_user_id":"u","service_id":"s","service_name":"n","role_name":"r","role_level":"3",
            "game_id":"g","role_id":"i","platform_id":"p"})"));
}

struct Recorder {
    std::vector<std::string> texts;
    // The callback captures this, so a Recorder must stay where it was built: a copy would still
    // report into the texts of the first one.
    KXDetectParam detect{[this](const std::string& t) { texts.push_back(t); }};
};

TEST(DetectParam, RoleFieldsInOrderWithTheirTexts) {
    struct Case {
        // A pointer to member lets each row name the field that the loop overwrites.
        std::optional<std::string> KXJSuperRoleModel::*field;
        std::optional<std::string> value;
        const char* text;
    };
    using R = KXJSuperRoleModel;
    // The rows also vary the kind of blank: no value, empty text, "NULL", "(null)" and white
    // space.
    const Case cases[] = {
        {&R::super_user_id, std::nullopt, "未检测到您的登录信息"},
        {&R::service_id, "", "区服ID为空"},
        {&R::service_name, "NULL", "区服名称为空"},
        {&R::role_name, "(null)", "角色名为空"},
        {&R::role_level, " ", "角色等级为空"},
        {&R::game_id, "\n", "填入的游戏ID有误"},
        {&R::role_id, std::nullopt, "角色ID为空"},
        {&R::platform_id, "", "未检测到您的初始化信息"},
    };
    for (const auto& c : cases) {
        // A new recorder and a full role for each row leave exactly one blank field, so exactly
        // one text is expected.
        Recorder r;
        auto role = fullRole();
        role.*c.field = c.value;
        EXPECT_TRUE(r.detect.kx_detectContainsEmptyString(role));
        EXPECT_EQ(r.texts, std::vector<std::string>{c.text});
    }
    Recorder ok;
    EXPECT_FALSE(ok.detect.kx_detectContainsEmptyString(fullRole()));
    EXPECT_TRUE(ok.texts.empty());
}

TEST(DetectParam, OnlyTheFirstBlankFieldIsShown) {
    Recorder r;
    KXJSuperRoleModel role;  // nothing reported yet
    EXPECT_TRUE(r.detect.kx_detectContainsEmptyString(role));
    EXPECT_TRUE(r.detect.kx_detectContainsEmptyString(nullptr));
    // Every field of the role is blank, yet each call adds one text. A null role is reported like
    // a missing login.
    EXPECT_EQ(r.texts, (std::vector<std::string>{"未检测到您的登录信息", "未检测到您的登录信息"}));
}

TEST(DetectParam, RoleDefaults) {
    Recorder r;
    auto role = fullRole();
    role.money = "金币";
    role.experience = "abc";
    r.detect.kx_handleRoleParam(role);
    // fullRole leaves power_value and describe unset, so they get "1" and "". Text that is not a
    // number, as in money and experience, is replaced by "1".
    EXPECT_EQ(role.power_value, "1");
    EXPECT_EQ(role.experience, "1");
    EXPECT_EQ(role.describe, "");
    EXPECT_EQ(role.money, "1");
    role.money = "12";
    role.experience = "0";
    role.describe = "d";
    r.detect.kx_handleRoleParam(role);
    EXPECT_EQ(role.money, "12");
    // Zero is replaced as well, while the valid money "12" and the given description are kept.
    EXPECT_EQ(role.experience, "1");
    EXPECT_EQ(role.describe, "d");
}

TEST(DetectParam, OrderChecksAndDefault) {
    Recorder r;
    KXJVeyPayModel order;
    EXPECT_TRUE(r.detect.kx_detectPayContainsEmptyString(order));
    order = plat::modelFromJson<KXJVeyPayModel>(plat::Json::parse(
        R"({"role_id":"1","superrole_id":"2","super_user_id":"3","good_id":"4","good_name":"5","platform_id":"6",
            "game_order_sn":"7","money":"8","service_id":" ","service_name":"","role_name":"r"})"));
    EXPECT_TRUE(r.detect.kx_detectPayContainsEmptyString(order));
    // Both service fields are blank in the second order, but only the id, which is checked first,
    // is reported.
    EXPECT_EQ(r.texts, (std::vector<std::string>{"role_id为空", "区服id为空"}));
    order.service_id = "9";
    order.service_name = "n";
    EXPECT_FALSE(r.detect.kx_detectPayContainsEmptyString(order));
    r.detect.kx_handlePayParam(order, nullptr);
    // The order never set remark, so the handler turns the missing value into empty text.
    EXPECT_EQ(order.remark, "");
}

}  // namespace detect_param_test
