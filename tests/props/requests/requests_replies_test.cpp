// Which block each request's answers reach, with what, on which queue, and what the layer shows
// itself. Answers are scripted through the simulator's fault script, so each row names its reply.
#include "requests_fixture.h"

namespace props_requests_test {
namespace {

// The next request to `path` gets `body` (HTTP 200) instead of the simulator's own answer.
opsim::Fault answer(const std::string& path, const plat::Json& body) {
    // Faults match the server's full path, so a row writes "/shop/gift" and the fault is set on
    // "/props/shop/gift". The HTTP status stays 200 even when the body says {"code": 403}: a
    // refusal in this table is the "code" inside the JSON, not the status line.
    auto fault = opsim::Fault::httpStatus("/props" + path, 200);
    fault.body = body.dump();
    fault.contentType = "application/json";
    // Good for one request: a second request to the same path would get the simulator's own answer
    // again.
    fault.times = 1;
    return fault;
}
// Takes no body, as the simulator makes up the unparsable one itself. What comes of it depends on
// the request: sign-in, exchange, daily gift, claim and pack order hand the generic text to the
// failure block, while the flop calls success with null and the turn end calls refusal with null.
opsim::Fault notJson(const std::string& path) {
    auto fault = opsim::Fault::malformedBody("/props" + path);
    fault.times = 1;
    return fault;
}

// Expected in two places: as a toast after a refusal without a usable msg, and as the failure
// block's value after an answer that is not JSON.
constexpr const char* kGeneric = kKXJHGenericFailureText;

// One scripted case. Rows are filled by position, so the order of the fields matters, and a row
// that expects neither a value nor a toast can stop after `block`.
struct ReplyRow {
    const char* name;
    opsim::Fault reply;
    std::function<void(Outcome&)> send;
    const char* block;                     // "" when no block may be called
    // `{}` and J() differ here: `{}` leaves the optional empty and the value unchecked, whereas
    // J() is a present null that the block must have received.
    std::optional<plat::Json> value = {};  // what the block receives, when checked
    // The empty default is an expectation too: the row then requires that no toast appears.
    std::vector<std::string> toasts = {};
};

// Runs the rows one after another against one simulator and one overlay. A row is judged by the
// number of block calls and the toasts shown; where a block is expected, also by which one it was,
// the queue it ran on and, if given, the value.
TEST_F(PropsRequestsTest, AnswersReachTheBlockEachRequestNames) {
    // The closures in `rows` capture r and tier by reference, so both are declared before the
    // table and stay alive through the loop that calls them.
    const auto r = role();
    RPList tier;
    tier.ID = "1401";
    using J = plat::Json;
    // Five prizes with distinct mids, so a lost, doubled or reordered draw changes the recorded
    // list.
    const J five = {
        {"code", 200},
        {"data",
         {{"list", J::array({{{"mid", "a"}}, {{"mid", "b"}}, {{"mid", "c"}}, {{"mid", "d"}}, {{"mid", "e"}}})}}}};
    // A refusal usually shows `msg` as a toast, and kGeneric stands in when msg is missing, null
    // or blank. Exceptions: refused red dots and menu code 201 stay silent, the bug draw hands its
    // message to the failure block ("(null)" when there is none), the flop hands the whole answer
    // to success even for code 300, and a refused turn start goes to the refusal block. With code
    // 400 the transport shows the toast, so the request must not add a second. "code" may also be
    // text: the coins row sends "200" and succeeds.
    const std::vector<ReplyRow> rows = {
        // Red dots and the voucher list (GET).
        {"red dots without data: nothing", answer("/boot/redlist", {{"code", 200}}),
         [&](Outcome& o) { vm_->getBootRedlistStatusWithInfoModel(r, [&o](const auto& l) { o.record("success", l ? J(l->size()) : J()); }, fail(o)); },
         "success", J()},
        {"red dots refused", answer("/boot/redlist", {{"code", 500}, {"data", {{"list", J::array()}}}}),
         [&](Outcome& o) { vm_->getBootRedlistStatusWithInfoModel(r, [&o](const auto&) { o.record("success", J()); }, fail(o)); }, ""},
        {"shop list without data: empty", answer("/shop/index", {{"code", 200}}),
         [&](Outcome& o) { vm_->getShopListWithSuccessBlock(records<KXJHVoucherListModel>(o), fail(o)); }, "success", J::array()},
        {"shop list []: empty", answer("/shop/index", {{"code", 200}, {"data", J::array()}}),
         [&](Outcome& o) { vm_->getShopListWithSuccessBlock(records<KXJHVoucherListModel>(o), fail(o)); }, "success", J::array()},
        // Shop POSTs.
        {"gift list skips non-objects", answer("/shop/gift", {{"code", 200}, {"data", J::array({{{"id", "5"}}, 7, {{"id", 6}}})}}),
         [&](Outcome& o) { vm_->getShopGiftListWithUserInfo(r, [&o](const auto& l) {
             // The data is [{"id":"5"}, 7, {"id":6}]. The bare 7 yields no model and is dropped,
             // and the numeric 6 arrives as the string "6", so the recorded ids are ["5","6"].
             J ids = J::array(); for (const auto& g : l) ids.push_back(g->ID); o.record("success", ids); }, fail(o)); },
         "success", J::array({"5", "6"})},
        {"coins: data as received", answer("/shop/coins", {{"code", "200"}, {"data", {{"coins", "12"}, {"gift", J::array()}}}}),
         [&](Outcome& o) { vm_->getShopCoinsWithUserInfo(r, json(o), fail(o)); }, "success", J{{"coins", "12"}, {"gift", J::array()}}},
        {"loop gift without data: null", answer("/shop/loopgift", {{"code", 200}}),
         [&](Outcome& o) { vm_->shopLoopgiftWithUserInfo(r, json(o), fail(o)); }, "success", J()},
        {"sign-in refused: toast", answer("/shop/signin", {{"code", 403}, {"msg", "今日已签到"}}),
         [&](Outcome& o) { vm_->shopSigninWithUserInfo(r, json(o), fail(o)); }, "", {}, {"今日已签到"}},
        {"sign-in answer not JSON: lost", notJson("/shop/signin"),
         [&](Outcome& o) { vm_->shopSigninWithUserInfo(r, json(o), fail(o)); }, "failure", J(kGeneric)},
        {"exchange refused: toast", answer("/shop/exchange", {{"code", 500}, {"msg", "澄屿币不足"}}),
         [&](Outcome& o) { vm_->shopExchangeWithUserInfo(r, "6", json(o), fail(o)); }, "", {}, {"澄屿币不足"}},
        {"exchange refused with 400: told once, by the transport", answer("/shop/exchange", {{"code", 400}, {"msg", "已兑换"}}),
         [&](Outcome& o) { vm_->shopExchangeWithUserInfo(r, "5", json(o), fail(o)); }, "", {}, {"已兑换"}},
        {"exchange refused with 400 and no msg: the generic text once", answer("/shop/exchange", {{"code", 400}}),
         [&](Outcome& o) { vm_->shopExchangeWithUserInfo(r, "5", json(o), fail(o)); }, "", {}, {kGeneric}},
        {"exchange refused with a blank msg: the generic text", answer("/shop/exchange", {{"code", 500}, {"msg", " "}}),
         [&](Outcome& o) { vm_->shopExchangeWithUserInfo(r, "5", json(o), fail(o)); }, "", {}, {kGeneric}},
        {"exchange answer not JSON: lost", notJson("/shop/exchange"),
         [&](Outcome& o) { vm_->shopExchangeWithUserInfo(r, "5", json(o), fail(o)); }, "failure", J(kGeneric)},
        // Daily free gift: a "200" listing no prize is no success. Draws: an empty list still
        // answers the page.
        {"daily gift of a number only: nothing", answer("/getprop/daymenu", {{"code", 200}, {"data", {{"list", J::array({3})}}}}),
         [&](Outcome& o) { vm_->dayGiftImageGetByMenuID("3", r, items(o), fail(o)); }, ""},
        {"daily gift with an empty list: nothing", answer("/getprop/daymenu", {{"code", 200}, {"data", {{"list", J::array()}}}}),
         [&](Outcome& o) { vm_->dayGiftImageGetByMenuID("3", r, items(o), fail(o)); }, ""},
        {"daily gift refused: toast", answer("/getprop/daymenu", {{"code", 403}, {"msg", "今日已领取"}}),
         [&](Outcome& o) { vm_->dayGiftImageGetByMenuID("3", r, items(o), fail(o)); }, "", {}, {"今日已领取"}},
        {"daily gift answer not JSON: lost", notJson("/getprop/daymenu"),
         [&](Outcome& o) { vm_->dayGiftImageGetByMenuID("3", r, items(o), fail(o)); }, "failure", J(kGeneric)},
        {"welfare draw with no prize: empty list", answer("/getprop/welfare", {{"code", 200}, {"data", {{"list", J::array()}}}}),
         [&](Outcome& o) { events_.getpropWelfareWithMenuID("12", "1", r, "/getprop/welfare", items(o), fail(o)); }, "success", J::array()},
        {"five draws in order", answer("/getprop/superwelfare", five),
         [&](Outcome& o) { events_.getpropWelfareWithMenuID("13", "5", r, "/getprop/superwelfare", [&o](const KXJHItemsList& l) {
             // Collected in list order and compared as one array, so both the count and the order
             // of the draws are checked.
             J mids = J::array(); for (const auto& i : l) mids.push_back(i->mid); o.record("success", mids); }, fail(o)); },
         "success", J::array({"a", "b", "c", "d", "e"})},
        {"bug draw refused: its message", answer("/getprop/bug", {{"code", 403}, {"msg", "次数不足"}}),
         [&](Outcome& o) { events_.getpropBugWelfareWithMenuID("15", r, items(o), fail(o)); }, "failure", J("次数不足")},
        {"bug draw refused without a message", answer("/getprop/bug", {{"code", 403}}),
         [&](Outcome& o) { events_.getpropBugWelfareWithMenuID("15", r, items(o), fail(o)); }, "failure", J("(null)")},
        // Claims.
        {"claim with a list as data: empty object", answer("/getprop/online", {{"code", 200}, {"data", J::array({1, 2})}}),
         [&](Outcome& o) { vm_->getpropWithMenuID("8", "1", "1", r, "/getprop/online", json(o), fail(o)); }, "success", J::object()},
        {"claim refused: toast", answer("/getprop/holiday", {{"code", 500}, {"msg", "x"}}),
         [&](Outcome& o) { vm_->getpropWithMenuID("10", "1", "2", r, "/getprop/holiday", json(o), fail(o)); }, "", {}, {"x"}},
        {"claim answer not JSON: lost", notJson("/getprop/online"),
         [&](Outcome& o) { vm_->getpropWithMenuID("8", "1", "1", r, "/getprop/online", json(o), fail(o)); }, "failure", J(kGeneric)},
        {"sponsor claim: data object", answer("/getprop/supportpower", {{"code", 200}, {"data", {{"ok", 1}}}}),
         [&](Outcome& o) { vm_->getpropInfiniteWithMenuID("14", r, tier, "/getprop/supportpower", json(o), fail(o)); }, "success", J{{"ok", 1}}},
        {"centre prize with no success block still says so", answer("/getprop/superprop", {{"code", 200}}),
         [&](Outcome& o) { events_.getsuperpropWelfareWithMID("3001", r, nullptr, fail(o)); }, "", {}, {"领取成功"}},
        {"centre prize refused: toast", answer("/getprop/superprop", {{"code", 403}, {"msg", "已领取"}}),
         [&](Outcome& o) { events_.getsuperpropWelfareWithMID("3001", r, json(o), fail(o)); }, "", {}, {"已领取"}},
        {"bug rule reward: toast and whole answer", answer("/getprop/bugsnum", {{"code", 200}, {"msg", "ok"}}),
         [&](Outcome& o) { events_.getpropBugsnumWithID("1", r, json(o), fail(o)); }, "success", J{{"code", 200}, {"msg", "ok"}}, {"领取成功"}},
        // Orders.
        {"pack order: data unchanged", answer("/neworder/index", {{"code", 200}, {"data", {{"order_id", "P9"}, {"remark", "r7"}}}}),
         [&](Outcome& o) { vm_->commonChargeWithMenuID("18", "g7", "r7", r, json(o), fail(o)); }, "success", J{{"order_id", "P9"}, {"remark", "r7"}}},
        {"pack order without data: empty object", answer("/neworder/index", {{"code", 200}}),
         [&](Outcome& o) { vm_->commonChargeWithMenuID("18", "g7", "r7", r, json(o), fail(o)); }, "success", J::object()},
        {"pack order refused with 400: by the transport only", answer("/neworder/index", {{"code", 400}, {"msg", "活动已结束"}}),
         [&](Outcome& o) { vm_->commonChargeWithMenuID("18", "g7", "r7", r, json(o), fail(o)); }, "", {}, {"活动已结束"}},
        {"pack order refused without msg: the generic text", answer("/neworder/index", {{"code", 500}, {"msg", nullptr}}),
         [&](Outcome& o) { vm_->commonChargeWithMenuID("18", "g7", "r7", r, json(o), fail(o)); }, "", {}, {kGeneric}},
        {"pack order answer not JSON: lost", notJson("/neworder/index"),
         [&](Outcome& o) { vm_->commonChargeWithMenuID("18", "g7", "r7", r, json(o), fail(o)); }, "failure", J(kGeneric)},
        {"tier order refused: toast", answer("/neworder/index", {{"code", 500}, {"msg", "活动已结束"}}),
         [&](Outcome& o) { vm_->postInfiniteOrderMenuID("14", tier, r, json(o), fail(o)); }, "", {}, {"活动已结束"}},
        // Flop and tap game.
        {"lost flop reaches success", answer("/getprop/luckflop", {{"code", 300}, {"msg", "未中奖"}}),
         [&](Outcome& o) { vm_->luckFlopGetByRemark("1", r, json(o), fail(o)); }, "success", J{{"code", 300}, {"msg", "未中奖"}}},
        {"flop answer not JSON: nothing", notJson("/getprop/luckflop"),
         [&](Outcome& o) { vm_->luckFlopGetByRemark("1", r, json(o), fail(o)); }, "success", J()},
        {"free tokens refused without msg: the generic text", answer("/luckflop/get", {{"code", 500}}),
         [&](Outcome& o) { vm_->getLuckflopWithMenuID("19", "30", "1", r, json(o), fail(o)); }, "", {}, {kGeneric}},
        {"claim all refused without msg: the generic text", answer("/infinitebrush/getall", {{"code", 500}}),
         [&](Outcome& o) { vm_->getAllInfinitebrushWithMenuID("20", "1", "1", r, json(o), fail(o)); }, "", {}, {kGeneric}},
        {"turn start refused: the answer", answer("/infinitebrush/start", {{"code", 500}, {"msg", "次数不足"}}),
         [&](Outcome& o) { vm_->infinitebrushStartWithRemark("1", r, "/infinitebrush/start", json(o), turnFail(o)); },
         "refusal", J{{"code", 500}, {"msg", "次数不足"}}},
        {"turn end answer not JSON: nothing", notJson("/infinitebrush/end"),
         [&](Outcome& o) { vm_->infinitebrushStartWithRemark("5", r, "/infinitebrush/end", json(o), turnFail(o)); }, "refusal", J()},
        {"menu not open: silent", answer("/newmenu/index", {{"code", 201}}),
         [&](Outcome& o) { vm_->loadMenuDataWithDic({{"menu_id", "8"}}, [&o](auto*) { o.record("success", J()); }, fail(o)); }, ""},
    };
    for (const ReplyRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The overlay is shared by the rows; without this the toasts of earlier rows would be
        // counted against the current one.
        overlay_->clear();
        // Faults left from the previous row go first, so the reply added next is the one in force.
        sim_->clearFaults();
        sim_->addFault(row.reply);
        // Fresh for each row, since its call counter is compared with 0 or 1. The callbacks write
        // to it by reference, so a row's request has to be finished before the iteration ends.
        Outcome o;
        // Reads the first character, so `block` must point to a string and not be null; "" gives
        // false.
        const bool expectBlock = *row.block != '\0';
        run(row.send, o, expectBlock);
        if (expectBlock) {
            // Exactly one: a request that called both success and failure, or one of them twice,
            // fails here even if the last call looks right.
            EXPECT_EQ(o.calls.load(), 1);
            EXPECT_EQ(o.block, row.block);
            if (row.value) {
                EXPECT_EQ(o.value, *row.value) << o.value.dump();
            }
            // Guards back() against an empty list. Being an ASSERT, it ends the whole test, so the
            // remaining rows are not run.
            ASSERT_FALSE(sim_->requests().empty());
            // This loop does not clear the request log between rows, hence back() for the newest
            // entry. GET answers must arrive on the main queue and POST answers off it; the method
            // is read from what was sent, as the row does not hold it.
            EXPECT_EQ(o.onMain, sim_->requests().back().method == "GET");
        } else {
            // A silent or toast-only row: no block may be called. The name and value of a wrongly
            // called one are printed to show which it was.
            EXPECT_EQ(o.calls.load(), 0) << o.block << " " << o.value.dump();
        }
        // Checked for both kinds of row and as a whole list, so a toast shown twice fails as well;
        // the code 400 rows rely on this to prove that the request does not repeat the transport's
        // text. The bug rule reward is the row where a block call and a toast come together.
        EXPECT_EQ(overlay_->toasts(), row.toasts);
    }
}

}  // namespace
}  // namespace props_requests_test
