// The channel's helper box, device fingerprint and field checks, as the channel core uses them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "channel/channel_models.h"
#include "channel/channel_settings.h"
#include "channel/device_code.h"
#include "kit/data_format.h"
#include "platform/foundation/settings.h"
#include "support/temp_dir.h"

namespace channel_helpers_test {

// The lookup needs an exact, case-sensitive match and returns any other identifier unchanged,
// including the empty one. Several identifiers may share a name, as iPad8,1 and iPad8,3 do. The
// mix of blanks and underscores is part of the expected values, so tidying the table breaks this
// test.
TEST(ChannelHelpers, DeviceModelTableKeepsItsOddNamesAndPassesUnknownIdsThrough) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"iPad8,3", "iPad Pro (11-inch) "},  // trailing blank kept
        {"iPad8,1", "iPad Pro (11-inch) "},
        {"iPhone10,4", "iPhone_8"},
        {"iPhone10,5", "iPhone_8_Plus"},
        {"iPhone14,5", "iPhone 13"},
        {"iPhone12,8", "iPhone SE2"},
        {"iPod5,1", "iPod Touch (5 Gen)"},
        {"AppleTV5,3", "Apple TV 4"},
        {"i386", "Simulator"},
        {"x86_64", "Simulator"},
        {"iPad14,2", "iPad mini 6"},
        {"iphone14,5", "iphone14,5"},  // case matters
        {"iPhone99,1", "iPhone99,1"},
        {"", ""},
    };
    for (const auto& [machine, name] : cases) {
        EXPECT_EQ(KXJHVeyDataFormat::deviceModelForMachine(machine), name) << machine;
    }
}

// Blank means empty, whitespace only, or exactly "NULL" or "(null)". Other spellings such as
// "null" and "Null" count as text, and so does "0". The field checks further down rely on these
// rules.
TEST(ChannelHelpers, BlankTestsFollowTheChannelRules) {
    const std::vector<std::pair<std::string, bool>> texts = {
        {"", true},      {" \n\t", true}, {"NULL", true},  {"(null)", true},
        {"null", false}, {"0", false},    {"Null", false}, {" a ", false},
    };
    for (const auto& [text, blank] : texts)
        EXPECT_EQ(KXJHVeyDataFormat::isBlankString(text), blank) << '"' << text << '"';
    // An absent value counts as blank too, so callers can pass optional fields straight in.
    EXPECT_TRUE(KXJHVeyDataFormat::isBlankString(std::optional<std::string>{}));
}

TEST(ChannelHelpers, NoncesAlwaysHaveFiveDigits) {
    std::set<std::string> seen;
    for (int i = 0; i < 2000; ++i) {
        const std::string nonce = KXJHVeyDataFormat::KXJHMD5GetRandomStr();
        ASSERT_EQ(nonce.size(), 5u) << nonce;
        // These are string comparisons. They agree with numeric order only because the length was
        // asserted to be five first.
        ASSERT_GE(nonce, "10000");
        ASSERT_LE(nonce, "99999");
        seen.insert(nonce);
    }
    // With 90000 possible values, 2000 even draws would repeat only about 22 times, so 1000
    // distinct ones is a loose bound that chance will not break.
    EXPECT_GT(seen.size(), 1000u);  // not a constant
}

// Fixed inputs in place of the real device's, so that fingerprints can be compared between calls.
// Tests change one field of a copy to see its effect.
KXJHDeviceInfoUUID::Facts sampleFacts() {
    KXJHDeviceInfoUUID::Facts facts;
    facts.shortSide = 375;
    facts.longSide = 667;
    facts.systemVersion = "14.4";
    facts.bootPart = "171724";
    facts.deviceName = "Player's phone";
    facts.hardwareText = "Board,x86_64,-1";
    facts.datesText = "(null),(null)";
    facts.fileSystemSize = "1000000";
    return facts;
}

// The form is 8-4-4-4-12 decimal digits joined by hyphens. It looks like a UUID but allows no hex
// letters. The rejected samples are, in order, empty, one digit short in front, a letter, one
// digit too many at the end and a wrong separator.
TEST(ChannelDeviceCode, FingerprintHasTheDeviceCodeForm) {
    EXPECT_TRUE(KXJHIsDeviceCodeForm(KXJHDeviceInfoUUID::fingerprint(sampleFacts())));
    EXPECT_TRUE(KXJHIsDeviceCodeForm(KXJHDeviceInfoUUID::createDeviceInfoUUID()));
    for (const char* bad : {"", "0000000-0000-0000-0000-000000000000", "0000000a-0000-0000-0000-000000000000",
                            "00000000-0000-0000-0000-0000000000000", "00000000_0000-0000-0000-000000000000"}) {
        EXPECT_FALSE(KXJHIsDeviceCodeForm(bad)) << bad;
    }
}

// Equal facts must give an equal code, and a change in any of the four facts listed here must give
// a different one that still has the valid form.
TEST(ChannelDeviceCode, FingerprintMovesOnlyWithItsInputs) {
    const std::string base = KXJHDeviceInfoUUID::fingerprint(sampleFacts());
    EXPECT_EQ(KXJHDeviceInfoUUID::fingerprint(sampleFacts()), base);

    struct Change {
        const char* what;
        void (*apply)(KXJHDeviceInfoUUID::Facts&);
    };
    const Change changes[] = {
        {"boot bucket", [](KXJHDeviceInfoUUID::Facts& f) { f.bootPart = "171725"; }},
        {"device name", [](KXJHDeviceInfoUUID::Facts& f) { f.deviceName = "Other"; }},
        {"system update", [](KXJHDeviceInfoUUID::Facts& f) { f.systemVersion = "14.5"; }},
        {"hardware", [](KXJHDeviceInfoUUID::Facts& f) { f.hardwareText = "Board,x86_64,1"; }},
    };
    for (const auto& change : changes) {
        // Each change starts from a fresh sample, so a difference from base comes from that one
        // fact.
        auto facts = sampleFacts();
        change.apply(facts);
        const std::string moved = KXJHDeviceInfoUUID::fingerprint(facts);
        EXPECT_NE(moved, base) << change.what;
        EXPECT_TRUE(KXJHIsDeviceCodeForm(moved)) << change.what;
    }
    // The first half digests the hardware string, the second the system string.
    auto renamed = sampleFacts();
    renamed.deviceName = "Other";
    // The first 19 characters are 16 of the 32 digits plus three hyphens, 8+1+4+1+4+1. The device
    // name belongs to the second half, so renaming the device leaves these untouched.
    EXPECT_EQ(KXJHDeviceInfoUUID::fingerprint(renamed).substr(0, 19), base.substr(0, 19));
}

TEST(ChannelDeviceCode, CurrentFactsUseShortAndLongSidesNotWidthAndHeight) {
    const auto facts = KXJHDeviceInfoUUID::currentFacts();
    // Ordering the sides by length keeps the two values the same when the screen is turned. Equal
    // sides are allowed.
    EXPECT_LE(facts.shortSide, facts.longSide);
}

struct RoleCase {
    const char* name;
    void (*apply)(KXJSuperRoleModel&);
    const char* toast;  // nullptr: passes
};

// Every field the check looks at is filled, so blanking one of them is the only possible cause of
// a toast.
KXJSuperRoleModel completeRole() {
    KXJSuperRoleModel role;
    role.super_user_id = "u1";
    role.service_id = "s1";
    role.service_name = "一区";
    role.role_name = "侠客";
    role.role_level = "3";
    role.game_id = "1001";
    role.role_id = "r1";
    role.platform_id = "256";
    return role;
}

// The check stops at the first blank field and shows one toast for it. With both user and server
// id blank, only the missing login is reported. Absent, empty, whitespace, "NULL" and "(null)"
// values all count as blank.
TEST(ChannelFieldChecks, RoleReportsItsFirstBlankFieldInOrder) {
    const RoleCase cases[] = {
        {"complete", [](KXJSuperRoleModel&) {}, nullptr},
        {"no user", [](KXJSuperRoleModel& r) { r.super_user_id.reset(); }, "未检测到您的登录信息"},
        {"user and server blank",
         [](KXJSuperRoleModel& r) {
             r.super_user_id = "(null)";
             r.service_id = "";
         },
         "未检测到您的登录信息"},
        {"server id", [](KXJSuperRoleModel& r) { r.service_id = "NULL"; }, "区服ID为空"},
        {"server name", [](KXJSuperRoleModel& r) { r.service_name = ""; }, "区服名称为空"},
        {"role name", [](KXJSuperRoleModel& r) { r.role_name = "(null)"; }, "角色名为空"},
        {"level blank", [](KXJSuperRoleModel& r) { r.role_level = " "; }, "角色等级为空"},
        {"game id", [](KXJSuperRoleModel& r) { r.game_id = ""; }, "填入的游戏ID有误"},
        {"role id", [](KXJSuperRoleModel& r) { r.role_id.reset(); }, "角色ID为空"},
        {"platform", [](KXJSuperRoleModel& r) { r.platform_id = "\n"; }, "未检测到您的初始化信息"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> toasts;
        SKXDetectParam detect([&](const std::string& text) { toasts.push_back(text); });
        auto role = completeRole();
        c.apply(role);
        EXPECT_EQ(detect.kx_detectContainsEmptyString(role), c.toast != nullptr) << c.name;
        // A passing role expects an empty list, so the check must stay silent as well as return
        // false.
        const std::vector<std::string> expected =
            c.toast ? std::vector<std::string>{c.toast} : std::vector<std::string>{};
        EXPECT_EQ(toasts, expected) << c.name;
    }
}

// Money is treated differently from the other numbers. 金币 and "0" become "1", yet "3元" is kept
// although it is no plain number. Experience and power must be decimal: "abc" and "0x5" become
// "1", while a power of "0" stays. A blank description becomes an empty string.
TEST(ChannelFieldChecks, RoleDefaultsTurnBridgeMoneyAndBadNumbersIntoOne) {
    struct Case {
        std::optional<std::string> money, experience, power, describe;
        std::string wantMoney, wantExperience, wantPower, wantDescribe;
    };
    const Case cases[] = {
        {"金币", "", std::nullopt, std::nullopt, "1", "1", "1", ""},
        {"0", "abc", "(null)", "NULL", "1", "1", "1", ""},
        {"12", "7", "900", "hero", "12", "7", "900", "hero"},
        {"3元", "0x5", "0", "", "3元", "1", "0", ""},
    };
    SKXDetectParam detect([](const std::string&) {});
    for (const auto& c : cases) {
        auto role = completeRole();
        role.money = c.money;
        role.experience = c.experience;
        role.power_value = c.power;
        role.describe = c.describe;
        detect.kx_handleRoleParam(role);
        // The model's fields are optionals, so these comparisons also fail if a field was left
        // unset.
        EXPECT_EQ(role.money, c.wantMoney);
        EXPECT_EQ(role.experience, c.wantExperience);
        EXPECT_EQ(role.power_value, c.wantPower);
        EXPECT_EQ(role.describe, c.wantDescribe);
    }
}

// Orders follow the same first-blank rule as roles but with their own fields and texts.
TEST(ChannelFieldChecks, OrderReportsItsFirstBlankFieldAndDefaultsRemark) {
    std::vector<std::string> toasts;
    SKXDetectParam detect([&](const std::string& text) { toasts.push_back(text); });

    // Almost everything is blank here, yet only role_id is reported, so it must be checked before
    // the other missing fields.
    KXJVeyPayModel beforeRole;  // an order before any role report
    beforeRole.good_id = "g";
    EXPECT_TRUE(detect.kx_detectPayContainsEmptyString(beforeRole));
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts.back(), "role_id为空");

    KXJVeyPayModel order;
    order.role_id = "r1";
    order.superrole_id = "sr1";
    order.super_user_id = "u1";
    order.good_id = "g1";
    order.good_name = "钻石";
    order.platform_id = "256";
    order.game_order_sn = "cp1";
    order.money = "6";
    // The single blank field of this order. Filling it in below is enough to make the same order
    // pass.
    order.service_id = "";
    order.service_name = "一区";
    order.role_name = "侠客";
    EXPECT_TRUE(detect.kx_detectPayContainsEmptyString(order));
    EXPECT_EQ(toasts.back(), "区服id为空");  // lower-case "id" for orders
    order.service_id = "s1";
    toasts.clear();
    EXPECT_FALSE(detect.kx_detectPayContainsEmptyString(order));
    EXPECT_TRUE(toasts.empty());

    // A blank remark becomes empty text and any other is kept. Unlike the fields above, it never
    // blocks an order.
    order.remark = "(null)";
    detect.kx_handlePayParam(order, nullptr);
    EXPECT_EQ(order.remark, "");
    order.remark = "back";
    detect.kx_handlePayParam(order, nullptr);
    EXPECT_EQ(order.remark, "back");
}

// Keys absent from the override keep their base values. All trailing slashes are removed from the
// server address, so "c//" becomes "c" and paths can be appended with a slash of their own.
TEST(ChannelSettings, OverrideReplacesOnlyTheMembersItNames) {
    SKXJHChannelSettings base{"http://a.example/channel", "http://a.example/zone/kexo.php", "k1"};
    const auto merged = SKXJHChannelSettings::merged(base, plat::Json{{"serverBaseURL", "http://b.example/c//"}});
    EXPECT_EQ(merged.serverBaseURL, "http://b.example/c");
    EXPECT_EQ(merged.startPageURL, base.startPageURL);
    EXPECT_EQ(merged.signKey, "k1");
}

TEST(ChannelSettings, ShippedSettingsNameEveryMember) {
    const auto settings = SKXJHChannelSettings::load();
    EXPECT_FALSE(settings.serverBaseURL.empty());
    EXPECT_NE(settings.startPageURL.find("/zone/kexo.php"), std::string::npos);
    EXPECT_EQ(settings.signKey.size(), 32u);
}

// Plain http is accepted only for the loopback address, and not when a user part precedes the
// host, even if that host is 127.0.0.1.
TEST(ChannelSettings, ServerAddressesMustBeHttpsExceptOnLoopback) {
    const test::ScopedConfigHome config;
    const struct {
        const char* address;
        const char* loaded;
    } cases[] = {
        {"https://channel.example/c/", "https://channel.example/c"},
        {"http://127.0.0.1:9/c", "http://127.0.0.1:9/c"},
        {"http://channel.example/c", ""},
        {"http://user@127.0.0.1/c", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // Each case overwrites the same override file, and load() has to read it again every time
        // for the next address to count.
        test::TempDir::write(plat::settingsOverridePath("channel"),
                             plat::Json{{"serverBaseURL", c.address}, {"noticeBaseURL", c.address}}.dump());
        const auto settings = SKXJHChannelSettings::load();
        // A refused address leaves the member empty. It does not fall back to the shipped address,
        // so a bad override can't go unnoticed by quietly using another server.
        EXPECT_EQ(settings.serverBaseURL, c.loaded);
        EXPECT_EQ(settings.noticeBaseURL, c.loaded);
        EXPECT_FALSE(settings.startPageURL.empty());  // the rest still loads
    }
}

}  // namespace channel_helpers_test
