/*
 * Gives the props request tests a shared fixture, a recorder for answers and a table of requests.
 * A test passes run() a function that sends one request with blocks built by json(), items(),
 * records(), fail() or turnFail(); each block writes what it receives into an Outcome. run() then
 * turns the environment until the block has run, or until the simulator has counted the request,
 * and lets the rest settle. SetUp() must come first, since it points the layer at the simulator.
 * The blocks hold the Outcome by reference, so it has to outlive the request.
 */
#pragma once
// The props request layer against the simulator's props server on loopback: a recorder for
// whatever block a request calls, the toasts the layer shows, and every request of the layer as
// a table row (what it sends, how it is signed).
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kit/data_format.h"
#include "kit/overlay.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/model.h"
#include "platform/net/url_session.h"
#include "props/core/network_manager.h"
#include "props/core/props_settings.h"
#include "props/core/props_sign.h"
#include "props/requests/event_handle_view_model.h"
#include "props/requests/props_gifts_view_model.h"
#include "support/operator_sim_fixture.h"
#include "support/overlay_double.h"
#include "support/props_world.h"
#include "support/test_env.h"

namespace props_requests_test {

// role_id "r1" and superrole_id "sr1" differ on purpose of comparison: a request that sends one
// where the other belongs cannot match its expected parameters.
inline KXJSuperRoleModel role() {
    return plat::modelFromJson<KXJSuperRoleModel>(plat::Json::parse(
        R"({"super_user_id":"u1","role_id":"r1","superrole_id":"sr1","service_id":"s1","service_name":"一区",
            "role_name":"名","role_level":"30","platform_id":"p1","game_id":"role-game"})"));
}

// The block a request called: "success", "failure" (a text or none) or "refusal" (a tap-game
// turn's refused answer), what it received as JSON, and whether it ran on the main queue.
struct Outcome {
    // Atomic because a waiting test polls it through done(). It also tells no call (0) from one
    // call and from a block called twice.
    std::atomic<int> calls{0};
    std::string block;
    plat::Json value;
    bool onMain = false;

    // A second call overwrites block, value and onMain, so only the count reveals it; a test that
    // needs exactly one answer has to check calls as well.
    void record(std::string which, plat::Json received) {
        block = std::move(which);
        value = std::move(received);
        onMain = plat::DispatchQueue::main().isCurrent();
        // Counted last: whoever sees done() turn true also sees the three fields written above.
        // Counting first would let a test on another thread read a half-filled Outcome.
        calls.fetch_add(1);
    }
    bool done() const { return calls.load() > 0; }
};

// The block captures the Outcome by reference and copies the JSON, so the recorded value stays
// valid after the answer itself has gone.
inline KXJHJsonBlock json(Outcome& o) {
    return [&o](const plat::Json& v) { o.record("success", v); };
}
// Turns the items back into JSON so that tests can compare fields by name, such as
// value[0]["mid"].
inline KXJHItemsBlock items(Outcome& o) {
    return [&o](const KXJHItemsList& list) {
        // Starting from an array makes an empty list record as [], which stays distinct from the
        // null of an Outcome never called.
        plat::Json out = plat::Json::array();
        for (const auto& item : list)
            out.push_back(plat::modelToJson(*item));
        o.record("success", out);
    };
}
// A failure without text is recorded as null and one with empty text as "", so a test can tell the
// two apart.
inline KXJHFailureBlock fail(Outcome& o) {
    return
        [&o](const std::optional<std::string>& text) { o.record("failure", text ? plat::Json(*text) : plat::Json()); };
}
// A tap-game turn fails in two ways. A refused answer keeps its whole JSON, so a test can read its
// "code", say 403; any other failure keeps just the error text, or null.
inline KXJHTurnFailureBlock turnFail(Outcome& o) {
    return [&o](const KXJHTurnFailure& f) {
        if (f.isAnswer) {
            o.record("refusal", f.answer);
        } else {
            o.record("failure", f.errorText ? plat::Json(*f.errorText) : plat::Json());
        }
    };
}
// Like items(), for lists of any model that modelToJson can write. Model can't be deduced from the
// Outcome, so callers name it, as in records<KXJHShopGiftModel>(o).
template <class Model>
std::function<void(const std::vector<std::shared_ptr<Model>>&)> records(Outcome& o) {
    return [&o](const std::vector<std::shared_ptr<Model>>& list) {
        plat::Json out = plat::Json::array();
        for (const auto& r : list)
            out.push_back(plat::modelToJson(*r));
        o.record("success", out);
    };
}

using RecordingOverlay = test::RecordingOverlay;

// One request of the layer: how to send it and what it must put on the wire.
struct RequestRow {
    const char* name;
    std::function<void(Outcome&)> send;
    const char* method;
    // The path as the simulator sees it, including the "/props" of the base address from SetUp():
    // a call given "/getprop/online" is expected at "/props/getprop/online".
    const char* path;
    std::optional<KXJHParamSet> set;  // nothing: unsigned
    // Three texts in order: activity, good, remark or count. Five draws of activity 12 give {"12",
    // "1", "5"}. Rows of the Shop set leave them empty.
    KXJHRequestSlots slots = {};      // of the standard set
    plat::Json unsignedParams = plat::Json::object();
};

class PropsRequestsTest : public test::EnvTest {
protected:
    // A derived fixture that overrides this must call it before changing the simulator's state,
    // because the shop state is written here.
    void SetUp() override {
        // The fixture keeps its own pointer to the installed overlay, which is how tests read and
        // clear the toasts.
        KXJHOverlay::install(overlay_);
        world_.useServer(sim_.url("/props"), "props-requests-test");
        // Enough signed-in days for the loop gift.
        sim_->withState([](plat::Json& s) { s["props"]["shop"] = {{"coins", 100}, {"signins", 3}}; });
    }

    // Sends and settles: the answer (or its time-out) handled and any toast shown.
    void run(const std::function<void(Outcome&)>& send, Outcome& o, bool expectBlock) {
        // Read before sending, so that a request arriving at once still counts: with 4 before, the
        // wait below ends at 5.
        const std::size_t before = sim_->requestCount();
        send(o);
        // The wait ends on the first recorded call, so each run needs a fresh Outcome; one already
        // done would end it immediately.
        if (expectBlock) {
            ASSERT_TRUE(env.runUntil([&] { return o.done(); }, std::chrono::seconds(30), "a block"));
        } else {
            // With no block to wait for, the request's arrival is the only sign that it was sent.
            // Whether a block ran after all is known only after the settling below, when callers
            // check calls.
            ASSERT_TRUE(
                env.runUntil([&] { return sim_->requestCount() > before; }, std::chrono::seconds(30), "request"));
        }
        // Lets work still queued finish, such as a toast or an unexpected second block, before the
        // test looks at the results.
        env.runUntilIdle();
    }

    // Every request of the layer, one row per operation (and per path of the url-taking ones).
    std::vector<RequestRow> everyRequest() {
        const auto r = role();
        // The red-dots row builds its expected parameters from this id, passed beside the role,
        // whose own game_id is "role-game".
        const std::string game = KXJHDataFormat::KXJHGetGameID();
        RPList cabinet;
        cabinet.ID = "1101";
        // Serves both as the argument of the menu request and as its expected parameters, so that
        // row demands that the dictionary reach the wire unchanged.
        const plat::Json menuDict = {{"game_id", "role-game"},
                                     {"server_id", "s1"},
                                     {"role_id", "sr1"},
                                     {"menu_id", "12"},
                                     {"super_user_id", "u1"}};
        using S = KXJHParamSet;
        // The lambdas copy the role, cabinet and dictionary they use, so rows outlive this call.
        // They reach vm_ and events_ through this, so rows must not outlive the fixture.
        return {
            {"menu data",
             [=, this](Outcome& o) {
                 // A null dictionary is recorded as null, not as size 0.
                 vm_->loadMenuDataWithDic(
                     menuDict, [&o](auto* d) { o.record("success", d ? plat::Json(d->size()) : plat::Json()); },
                     fail(o));
             },
             "GET",
             "/props/newmenu/index",
             std::nullopt,
             {},
             menuDict},
            {"red dots",
             [=, this](Outcome& o) {
                 vm_->getBootRedlistStatusWithInfoModel(
                     r, [&o](const auto& list) { o.record("success", list ? plat::Json(list->size()) : plat::Json()); },
                     fail(o));
             },
             "GET",
             "/props/boot/redlist",
             std::nullopt,
             {},
             KXJHRedlistParams(r, game)},
            {"shop list",
             [=, this](Outcome& o) { vm_->getShopListWithSuccessBlock(records<KXJHVoucherListModel>(o), fail(o)); },
             "GET", "/props/shop/index", std::nullopt},
            {"shop coins", [=, this](Outcome& o) { vm_->getShopCoinsWithUserInfo(r, json(o), fail(o)); }, "POST",
             "/props/shop/coins", S::Shop},
            {"shop sign-in", [=, this](Outcome& o) { vm_->shopSigninWithUserInfo(r, json(o), fail(o)); }, "POST",
             "/props/shop/signin", S::Shop},
            {"shop loop gift",
             [=, this](Outcome& o) { vm_->shopLoopgiftWithUserInfo(r, json(o), fail(o)); },
             "POST",
             "/props/shop/loopgift",
             S::Standard,
             {"96", "1", "1"}},
            {"shop gifts",
             [=, this](Outcome& o) { vm_->getShopGiftListWithUserInfo(r, records<KXJHShopGiftModel>(o), fail(o)); },
             "POST", "/props/shop/gift", S::Shop},
            {"shop exchange",
             [=, this](Outcome& o) { vm_->shopExchangeWithUserInfo(r, "5", json(o), fail(o)); },
             "POST",
             "/props/shop/exchange",
             S::Standard,
             {"97", "5", "1"}},
            {"daily gift",
             [=, this](Outcome& o) { vm_->dayGiftImageGetByMenuID("3", r, items(o), fail(o)); },
             "POST",
             "/props/getprop/daymenu",
             S::Standard,
             {"3", "1", "1"}},
            {"online claim",
             [=, this](Outcome& o) { vm_->getpropWithMenuID("8", "2", "30", r, "/getprop/online", json(o), fail(o)); },
             "POST",
             "/props/getprop/online",
             S::Standard,
             {"8", "2", "30"}},
            {"privilege claim",
             [=, this](Outcome& o) {
                 vm_->getpropWithMenuID("4", "41", "41", r, "/getprop/privilege4", json(o), fail(o));
             },
             "POST",
             "/props/getprop/privilege4",
             S::Standard,
             {"4", "41", "41"}},
            {"cabinet claim",
             [=, this](Outcome& o) {
                 // The tier's ID fills both the second and third slots: "1101" gives {"11",
                 // "1101", "1101"}.
                 vm_->getpropInfiniteWithMenuID("11", r, cabinet, "/getprop/infinite", json(o), fail(o));
             },
             "POST",
             "/props/getprop/infinite",
             S::Standard,
             {"11", "1101", "1101"}},
            {"welfare draw x5",
             [=, this](Outcome& o) {
                 // The count "5" is expected in the third slot, while the second stays "1".
                 events_.getpropWelfareWithMenuID("12", "5", r, "/getprop/welfare", items(o), fail(o));
             },
             "POST",
             "/props/getprop/welfare",
             S::Standard,
             {"12", "1", "5"}},
            {"super draw x1",
             [=, this](Outcome& o) {
                 events_.getpropWelfareWithMenuID("13", "1", r, "/getprop/superwelfare", items(o), fail(o));
             },
             "POST",
             "/props/getprop/superwelfare",
             S::Standard,
             {"13", "1", "1"}},
            {"bug draw",
             [=, this](Outcome& o) { events_.getpropBugWelfareWithMenuID("15", r, items(o), fail(o)); },
             "POST",
             "/props/getprop/bug",
             S::Standard,
             {"15", "1", "1"}},
            {"centre prize",
             [=, this](Outcome& o) { events_.getsuperpropWelfareWithMID("3001", r, json(o), fail(o)); },
             "POST",
             "/props/getprop/superprop",
             S::Standard,
             {"13", "1", "3001"}},
            {"bug rule reward",
             [=, this](Outcome& o) { events_.getpropBugsnumWithID("2", r, json(o), fail(o)); },
             "POST",
             "/props/getprop/bugsnum",
             S::Standard,
             {"15", "2", "1"}},
            {"pack order",
             [=, this](Outcome& o) { vm_->commonChargeWithMenuID("18", "g7", "r7", r, json(o), fail(o)); },
             "POST",
             "/props/neworder/index",
             S::Standard,
             {"18", "g7", "r7"}},
            {"tier order",
             [=, this](Outcome& o) { vm_->postInfiniteOrderMenuID("14", cabinet, r, json(o), fail(o)); },
             "POST",
             "/props/neworder/index",
             S::Standard,
             {"14", "1101", "1101"}},
            {"flop",
             [=, this](Outcome& o) { vm_->luckFlopGetByRemark("2", r, json(o), fail(o)); },
             "POST",
             "/props/getprop/luckflop",
             S::Standard,
             {"19", "1", "2"}},
            {"free tokens",
             [=, this](Outcome& o) { vm_->getLuckflopWithMenuID("19", "30", "1", r, json(o), fail(o)); },
             "POST",
             "/props/luckflop/get",
             S::Standard,
             {"19", "30", "1"}},
            {"claim all chances",
             [=, this](Outcome& o) { vm_->getAllInfinitebrushWithMenuID("20", "1", "2", r, json(o), fail(o)); },
             "POST",
             "/props/infinitebrush/getall",
             S::Standard,
             {"20", "1", "2"}},
            {"turn start",
             [=, this](Outcome& o) {
                 vm_->infinitebrushStartWithRemark("1", r, "/infinitebrush/start", json(o), turnFail(o));
             },
             "POST",
             "/props/infinitebrush/start",
             S::Standard,
             {"20", "1", "1"}},
            {"turn end",
             [=, this](Outcome& o) {
                 // Start and end share one method; the path tells them apart, and the tap count 37
                 // travels in the third slot.
                 vm_->infinitebrushStartWithRemark("37", r, "/infinitebrush/end", json(o), turnFail(o));
             },
             "POST",
             "/props/infinitebrush/end",
             S::Standard,
             {"20", "1", "37"}},
        };
    }

    // Declared first and therefore destroyed last, after the view models and world_ that were set
    // up against it.
    test::OperatorSimServer sim_;
    std::shared_ptr<RecordingOverlay> overlay_ = std::make_shared<RecordingOverlay>();
    // Each test gets its own fixture object and so a new view model, whose activity dictionary
    // holds nothing from earlier tests.
    std::shared_ptr<KXJHPropsGiftsViewModel> vm_ = KXJHPropsGiftsViewModel::create();
    KXEventHandleViewModel events_;
    test::PropsWorld world_;
};

}  // namespace props_requests_test
