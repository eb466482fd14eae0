// The simulator's activity endpoints through the request layer: what a player can do once, what
// runs out, what costs coins, and that every signed endpoint refuses a bad signature.
#include "requests_fixture.h"
#include "support/operator_sim_fixture.h"

namespace props_requests_test {
namespace activities_sim_test {

class ActivitiesSimTest : public PropsRequestsTest {
protected:
    // Sends and returns the outcome (no block expected when `expectBlock` is false).
    std::shared_ptr<Outcome> send(const std::function<void(Outcome&)>& request, bool expectBlock = true) {
        auto o = std::make_shared<Outcome>();
        run(request, *o, expectBlock);
        return o;
    }
    std::shared_ptr<KXJHPropsModel> giftMenu(const std::string& id) {
        Outcome o;
        run(
            [&](Outcome& out) {
                vm_->loadMenuDataWithDic(
                    {{"menu_id", id}, {"role_id", "sr1"}, {"server_id", "s1"}},
                    [&out](auto*) { out.record("success", nullptr); }, fail(out));
            },
            o, true);
        return activityModelAs<KXJHPropsModel>(vm_->mDict().at(id));
    }
    // The demo world's activities (the default scenario).
    void useDefaultScenarioMenus() {
        plat::Json scenario = test::scenarioState("default.json");
        ASSERT_FALSE(scenario.empty());
        sim_->withState([&](plat::Json& s) { s["props"]["menus"] = scenario["props"]["menus"]; });
    }
    // The activity's model as the page gets it, for the player `role`.
    plat::Json served(const std::string& menu, const KXJSuperRoleModel& role) {
        Outcome o;
        run(
            [&](Outcome& out) {
                vm_->loadMenuDataWithDic(
                    {{"menu_id", menu}, {"role_id", *role.superrole_id}, {"server_id", "s1"}},
                    [&out](auto*) { out.record("success", nullptr); }, fail(out));
            },
            o, true);
        return activityModelToJson(vm_->mDict().at(menu));
    }
    KXJSuperRoleModel r = role();
};

TEST_F(ActivitiesSimTest, DailyGiftAndClaimsAreTakenOnce) {
    EXPECT_EQ(giftMenu("3")->day_gift_get, 0);
    auto first = send([&](Outcome& o) { vm_->dayGiftImageGetByMenuID("3", r, items(o), fail(o)); });
    ASSERT_EQ(first->value.size(), 1u);
    EXPECT_EQ(first->value[0]["mid"], "2001");
    EXPECT_EQ(send([&](Outcome& o) { vm_->dayGiftImageGetByMenuID("3", r, items(o), fail(o)); }, false)->calls, 0);
    EXPECT_EQ(giftMenu("3")->day_gift_get, 1);
    // A new day brings it back.
    sim_->withState([](plat::Json& s) { s["props"]["dayGift"]["day"] = 2; });
    EXPECT_EQ(giftMenu("3")->day_gift_get, 0);

    auto claim = [&](Outcome& o) {
        vm_->getpropWithMenuID("6", "61", "61", r, "/getprop/cumulative", json(o), fail(o));
    };
    EXPECT_EQ(send(claim)->block, "success");
    EXPECT_EQ(send(claim, false)->calls, 0);
}

// A claim taken through its route reads as claimed when the page reloads its activity: exactly
// the rows the claim names, in the field the page reads, for the player who claimed only. Rows of
// the demo world (the default scenario).
TEST_F(ActivitiesSimTest, ClaimedRowsReadClaimedOnReloadForThatPlayerOnly) {
    useDefaultScenarioMenus();
    if (HasFatalFailure()) return;

    KXJSuperRoleModel other = r;
    other.superrole_id = "sr2";
    // Whether the claim was taken (a refused one calls no block).
    auto claim = [&](const std::string& menu, const char* path, const std::string& good, const std::string& remark,
                     const KXJSuperRoleModel& role, bool expectTaken) {
        const bool tier = std::string(path) == "/getprop/infinite" || std::string(path) == "/getprop/supportpower";
        RPList model;
        model.ID = good;
        return send(
                   [&](Outcome& o) {
                       if (tier) {
                           vm_->getpropInfiniteWithMenuID(menu, role, model, path, json(o), fail(o));
                       } else {
                           vm_->getpropWithMenuID(menu, good, remark, role, path, json(o), fail(o));
                       }
                   },
                   expectTaken)
                   ->calls.load() == 1;
    };

    const struct {
        const char* menu;
        const char* path;
        const char* good;
        const char* remark;
        std::vector<const char*> marked;  // where the served model reads claimed afterwards
    } cases[] = {
        {"3", "/getprop/privilege", "31", "31", {"/menu_info/list/0/is_get"}},
        {"4", "/getprop/privilege4", "42", "42", {"/menu_info/list/1/is_get"}},
        {"5", "/getprop/privilege5", "51", "51", {"/menu_info/list/0/is_get"}},
        {"6", "/getprop/cumulative", "611", "61", {"/menu_info/list/0/list/0/is_get"}},
        // Every reached reward of the row, the unreached ones not.
        {"8", "/getprop/online", "81", "81", {"/menu_info/list/0/pay_rules/0/is_get"}},
        {"8",
         "/getprop/online",
         "83",
         "83",
         {"/menu_info/list/2/pay_rules/0/is_get", "/menu_info/list/2/pay_rules/1/is_get"}},
        {"10", "/getprop/holiday", "1001", "101", {"/menu_info/list/prop_list/0/is_get"}},
        {"11", "/getprop/infinite", "1101", "1101", {"/menu_info/list/0/prop_get"}},
        {"14", "/getprop/supportpower", "1401", "1401", {"/menu_info/list/0/prop_get"}},
        // Claims that name no row of the served data mark nothing: a row under another tier, a
        // tier through another activity's path.
        {"6", "/getprop/cumulative", "621", "61", {}},
        {"4", "/getprop/privilege", "41", "41", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.menu) + " " + c.path + " " + c.good + "/" + c.remark);
        const plat::Json before = served(c.menu, r);
        const plat::Json otherBefore = served(c.menu, other);
        ASSERT_TRUE(claim(c.menu, c.path, c.good, c.remark, r, true));
        plat::Json expected = before;
        for (const char* at : c.marked) {
            ASSERT_TRUE(before.contains(plat::Json::json_pointer(at))) << at;
            EXPECT_NE(before[plat::Json::json_pointer(at)], 1) << at << " read claimed before the claim";
            expected[plat::Json::json_pointer(at)] = 1;
        }
        EXPECT_EQ(served(c.menu, r), expected);
        EXPECT_EQ(served(c.menu, other), otherBefore) << "another player's data changed";
        // Once per player: refused the second time, while the other player may still claim it.
        EXPECT_FALSE(claim(c.menu, c.path, c.good, c.remark, r, false));
        EXPECT_EQ(served(c.menu, r), expected);
        EXPECT_TRUE(claim(c.menu, c.path, c.good, c.remark, other, true));
        EXPECT_EQ(served(c.menu, other), expected);
    }
}

// The demo world's countdowns are moments: asked again some seconds later on the simulator's clock,
// a menu answers exactly that much less.
TEST_F(ActivitiesSimTest, CountdownsRunDownOnTheSimulatorsClock) {
    useDefaultScenarioMenus();
    if (HasFatalFailure()) return;
    const struct {
        const char* menu;
        const char* at;
    } times[] = {
        {"2", "/menu_info/refresh_time"},         // text
        {"4", "/menu_info/list/0/refresh_time"},  // privilege tier
        {"6", "/menu_info/list/1/refresh_time"},  // recharge tier
        {"7", "/menu_info/list/0/lost_time"},     // level-limited pack
        {"11", "/menu_info/list/1/free_times"},   // cabinet's free activation
        {"14", "/menu_info/list/1/free_times"},   // sponsor's
    };
    auto seconds = [](const plat::Json& value) {
        return value.is_string() ? std::stoll(value.get<std::string>()) : value.get<std::int64_t>();
    };
    std::vector<std::int64_t> first;
    for (const auto& t : times)
        first.push_back(seconds(served(t.menu, r).at(plat::Json::json_pointer(t.at))));
    ASSERT_TRUE(env.advance(plat::seconds(7)));
    for (std::size_t i = 0; i < std::size(times); ++i) {
        SCOPED_TRACE(std::string(times[i].menu) + times[i].at);
        EXPECT_GT(first[i], 7);
        EXPECT_EQ(seconds(served(times[i].menu, r).at(plat::Json::json_pointer(times[i].at))), first[i] - 7);
    }
}

// A once-only good the player paid for reads bought on the next load, for that player only, and a
// new order of it is refused for that player (told by the layer), as is one of a good the demo world
// has bought already. An order not paid (the sheet left, or not yet settled) changes nothing.
TEST_F(ActivitiesSimTest, PaidOnceOnlyGoodsReadBoughtForThatPlayerOnly) {
    useDefaultScenarioMenus();
    if (HasFatalFailure()) return;
    KXJSuperRoleModel other = r;
    other.superrole_id = "sr2";
    auto order = [&](const std::string& menu, const std::string& good, const KXJSuperRoleModel& role,
                     bool expectAnswer) {
        RPList tier;
        tier.ID = good;
        const bool mall = menu == "11" || menu == "14";
        return send(
            [&](Outcome& o) {
                if (mall) {
                    vm_->postInfiniteOrderMenuID(menu, tier, role, json(o), fail(o));
                } else {
                    vm_->commonChargeWithMenuID(menu, good, good, role, json(o), fail(o));
                }
            },
            expectAnswer);
    };
    // Whether the activation tier's claim at `path` was taken (a refused one calls no block).
    auto claimTier = [&](const std::string& menu, const char* path, const std::string& good,
                         const KXJSuperRoleModel& role, bool expectTaken) {
        RPList tier;
        tier.ID = good;
        return send([&](Outcome& o) { vm_->getpropInfiniteWithMenuID(menu, role, tier, path, json(o), fail(o)); },
                    expectTaken)
                   ->calls.load() == 1;
    };
    const struct {
        const char* menu;
        const char* good;
        const char* row;
        bool channelSheet;        // paid on the channel's own sheet, else by the account's pay sheet
        const char* claimPath{};  // an activation tier: claimable once bought, by its buyer only
    } cases[] = {
        {"7", "lv30", "/menu_info/list/0/is_buy", false},
        {"2", "tl1", "/menu_info/list/0/is_buy", false},
        {"4", "41", "/menu_info/list/0/is_buy", true},
        {"14", "1402", "/menu_info/list/1/is_buy", false, "/getprop/supportpower"},
        {"11", "1102", "/menu_info/list/1/is_buy", true, "/getprop/infinite"},
    };
    int channelOrders = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.menu) + " " + c.good);
        const plat::Json before = served(c.menu, r), otherBefore = served(c.menu, other);
        ASSERT_EQ(before.at(plat::Json::json_pointer(c.row)), 0);
        if (c.claimPath != nullptr) {
            EXPECT_FALSE(claimTier(c.menu, c.claimPath, c.good, r, false)) << "claimed before it was bought";
        }
        const std::string orderId = order(c.menu, c.good, r, true)->value["order_id"];
        ASSERT_FALSE(orderId.empty());
        // The channel order made for it and the pay sheet's order, still unpaid.
        const std::string channelOrder = "CO" + std::to_string(++channelOrders);
        sim_->withState([&](plat::Json& s) {
            s["channel"]["orders"][channelOrder] = {{"game_order_sn", orderId}, {"paid", false}};
            if (!c.channelSheet)
                s["account"]["orders"].push_back(
                    {{"id", "D" + channelOrder}, {"status", "0"}, {"extend", channelOrder}});
        });
        EXPECT_EQ(served(c.menu, r), before) << "an unpaid order reads bought";
        sim_->withState([&](plat::Json& s) {
            if (c.channelSheet) {
                s["channel"]["orders"][channelOrder]["paid"] = true;
            } else {
                s["account"]["orders"].back()["status"] = "1";
            }
        });
        plat::Json expected = before;
        expected[plat::Json::json_pointer(c.row)] = 1;
        EXPECT_EQ(served(c.menu, r), expected);
        EXPECT_EQ(served(c.menu, other), otherBefore) << "another player's data changed";
        overlay_->clear();
        EXPECT_EQ(order(c.menu, c.good, r, false)->calls, 0);
        EXPECT_EQ(overlay_->toasts(), std::vector<std::string>{"已购买"});
        EXPECT_EQ(order(c.menu, c.good, other, true)->block, "success");
        if (c.claimPath != nullptr) {
            EXPECT_FALSE(claimTier(c.menu, c.claimPath, c.good, other, false)) << "claimed by one who did not pay";
            EXPECT_TRUE(claimTier(c.menu, c.claimPath, c.good, r, true));
        }
    }
    // Bought in the demo world's own data.
    overlay_->clear();
    EXPECT_EQ(order("18", "b328", other, false)->calls, 0);
    EXPECT_EQ(overlay_->toasts(), std::vector<std::string>{"已购买"});
}

TEST_F(ActivitiesSimTest, DrawsRunOutAndRulesAddDraws) {
    auto bugDraw = [&](Outcome& o) { events_.getpropBugWelfareWithMenuID("15", r, items(o), fail(o)); };
    EXPECT_EQ(send(bugDraw)->block, "success");
    auto none = send(bugDraw);
    EXPECT_EQ(none->block, "failure");
    EXPECT_EQ(none->value, "抽奖次数不足");
    EXPECT_EQ(
        send([&](Outcome& o) { events_.getpropBugsnumWithID("2", r, json(o), fail(o)); })->value["data"]["bugs_nums"],
        3);
    EXPECT_EQ(send(bugDraw)->block, "success");
    // A rule is claimed once; the second claim is shown by the layer itself.
    overlay_->clear();
    EXPECT_EQ(send([&](Outcome& o) { events_.getpropBugsnumWithID("2", r, json(o), fail(o)); }, false)->calls, 0);
    EXPECT_EQ(overlay_->toasts(), std::vector<std::string>{"已领取"});

    // Ten welfare draws: two of five, then one more of five is refused.
    auto five = [&](Outcome& o) {
        events_.getpropWelfareWithMenuID("12", "5", r, "/getprop/welfare", items(o), fail(o));
    };
    EXPECT_EQ(send(five)->value.size(), 5u);
    EXPECT_EQ(send(five)->value.size(), 5u);
    EXPECT_EQ(send(five)->value, "抽奖次数不足");
    // Only one or five draws at a time.
    sim_->withState([](plat::Json& s) { s["props"]["turntables"]["12"]["left"] = 10; });
    for (const char* count : {"3", "0", "99999999999999999999", "x"}) {
        auto odd = send([&](Outcome& o) {
            events_.getpropWelfareWithMenuID("12", count, r, "/getprop/welfare", items(o), fail(o));
        });
        EXPECT_EQ(odd->value, "参数错误") << count;
    }
}

TEST_F(ActivitiesSimTest, ShopCoinsSignInAndExchange) {
    auto coins = [&] {
        return send([&](Outcome& o) { vm_->getShopCoinsWithUserInfo(r, json(o), fail(o)); })->value["coins"];
    };
    EXPECT_EQ(coins(), "100");
    EXPECT_EQ(send([&](Outcome& o) { vm_->shopSigninWithUserInfo(r, json(o), fail(o)); })->value["coins"], "110");
    EXPECT_EQ(send([&](Outcome& o) { vm_->shopSigninWithUserInfo(r, json(o), fail(o)); }, false)->calls, 0);

    overlay_->clear();
    EXPECT_EQ(send([&](Outcome& o) { vm_->shopExchangeWithUserInfo(r, "6", json(o), fail(o)); }, false)->calls, 0);
    EXPECT_EQ(overlay_->toasts(), std::vector<std::string>{"澄屿币不足"});
    EXPECT_EQ(send([&](Outcome& o) { vm_->shopExchangeWithUserInfo(r, "5", json(o), fail(o)); })->value["coins"], "60");
    EXPECT_EQ(coins(), "60");
    auto gifts = send([&](Outcome& o) { vm_->getShopGiftListWithUserInfo(r, records<KXJHShopGiftModel>(o), fail(o)); });
    ASSERT_EQ(gifts->value.size(), 2u);
    EXPECT_EQ(gifts->value[0]["status"], 1);
    EXPECT_EQ(gifts->value[1]["status"], 0);

    // The loop gift once the loop is signed through, then never again.
    auto loop = [&](Outcome& o) { vm_->shopLoopgiftWithUserInfo(r, json(o), fail(o)); };
    auto taken = send(loop);
    EXPECT_EQ(taken->value["gift"][3]["gift_status"], 2);
    EXPECT_EQ(send(loop, false)->calls, 0);
}

TEST_F(ActivitiesSimTest, OrdersAndMiniGames) {
    auto order = send([&](Outcome& o) { vm_->commonChargeWithMenuID("18", "g7", "r7", r, json(o), fail(o)); });
    const std::string orderId = order->value["order_id"];
    EXPECT_FALSE(orderId.empty());
    EXPECT_EQ(order->value["remark"], "r7");
    const auto stored = sim_->state()["props"]["orders"]["list"].back();
    EXPECT_EQ(stored["order_id"], orderId);
    EXPECT_EQ(stored["good_id"], "g7");

    // Flops: a win, then a loss (code 300), both through the success block.
    auto flop = [&](Outcome& o) { vm_->luckFlopGetByRemark("1", r, json(o), fail(o)); };
    EXPECT_EQ(send(flop)->value["code"], 200);
    EXPECT_EQ(send(flop)->value["code"], 300);

    // Tap game: no chance yet, claim them, one turn of 37 taps; a tap count that is not a small
    // whole number is refused.
    auto start = [&](Outcome& o) {
        vm_->infinitebrushStartWithRemark("1", r, "/infinitebrush/start", json(o), turnFail(o));
    };
    auto refused = send(start);
    EXPECT_EQ(refused->block, "refusal");
    EXPECT_EQ(plat::describeAt(refused->value, "code"), "403");
    EXPECT_EQ(send([&](Outcome& o) { vm_->getAllInfinitebrushWithMenuID("20", "1", "1", r, json(o), fail(o)); })->block,
              "success");
    EXPECT_EQ(send(start)->block, "success");
    for (const char* taps : {"99999999999999999999", "-1", "1e3"}) {
        auto odd = send([&](Outcome& o) {
            vm_->infinitebrushStartWithRemark(taps, r, "/infinitebrush/end", json(o), turnFail(o));
        });
        EXPECT_EQ(plat::describeAt(odd->value, "code"), "400") << taps;
    }
    EXPECT_EQ(send([&](Outcome& o) {
                  vm_->infinitebrushStartWithRemark("37", r, "/infinitebrush/end", json(o), turnFail(o));
              })->value["data"]["taps"],
              37);
    EXPECT_EQ(sim_->state()["props"]["tap"]["lastTaps"], 37);
}

TEST_F(ActivitiesSimTest, EverySignedEndpointRefusesABadSignature) {
    const auto wrongKey =
        KXJHBuildSignedParams(KXJHParamSet::Standard, r, {"12", "1", "1"}, KXJHDataFormat::KXJHGetGameID(), "12345",
                              "ffffffffffffffffffffffffffffffff");
    for (const char* path : {"/getprop/daymenu",
                             "/getprop/online",
                             "/getprop/cumulative",
                             "/getprop/holiday",
                             "/getprop/privilege",
                             "/getprop/privilege4",
                             "/getprop/privilege5",
                             "/getprop/infinite",
                             "/getprop/supportpower",
                             "/getprop/welfare",
                             "/getprop/superwelfare",
                             "/getprop/bug",
                             "/getprop/superprop",
                             "/getprop/bugsnum",
                             "/shop/coins",
                             "/shop/signin",
                             "/shop/gift",
                             "/shop/loopgift",
                             "/shop/exchange",
                             "/neworder/index",
                             "/getprop/luckflop",
                             "/luckflop/get",
                             "/infinitebrush/getall",
                             "/infinitebrush/start",
                             "/infinitebrush/end"}) {
        SCOPED_TRACE(path);
        Outcome o;
        run(
            [&](Outcome& out) {
                KXJHNetworkManager::PostWithURL(
                    KXJHPropsURL(path), wrongKey.params,
                    [&out](const plat::Json& reply) { out.record("success", reply); }, fail(out));
            },
            o, true);
        EXPECT_EQ(o.value["code"], 403);
        EXPECT_EQ(o.value["msg"], "签名错误");
    }
    EXPECT_EQ(sim_->state()["props"].value("orders", plat::Json::object()).value("list", plat::Json::array()).size(),
              0u);
}

}  // namespace activities_sim_test
}  // namespace props_requests_test
