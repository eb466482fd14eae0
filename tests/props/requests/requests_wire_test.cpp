// Every request of the props request layer on the wire: its method, path, parameters and
// signature as the simulator received them, the block its answer reaches and the queue it runs
// on, and the transport's texts when the request fails.
#include <algorithm>

#include "requests_fixture.h"

namespace props_requests_test {
namespace requests_wire_test {

// The parameters a row must have sent: the signed set rebuilt with the received nonce, or the
// unsigned ones, and nothing else.
void expectSent(const RequestRow& row, const opsim::SimRequest& sent) {
    EXPECT_EQ(sent.method, row.method);
    EXPECT_EQ(sent.path, row.path);
    plat::Json expected = row.unsignedParams;
    if (row.set) {
        const auto random = sent.param("random");
        ASSERT_TRUE(random.has_value());
        EXPECT_EQ(random->size(), 5u);
        expected = KXJHBuildSignedParams(*row.set, role(), row.slots, KXJHDataFormat::KXJHGetGameID(), *random,
                                         KXJHPropsSettings::current().signKey)
                       .params;
    }
    ASSERT_EQ(sent.params.size(), expected.size()) << sent.query << " " << sent.body;
    for (const auto& [key, value] : expected.items()) {
        EXPECT_EQ(sent.param(key), plat::describe(value)) << key;
    }
}

TEST_F(PropsRequestsTest, EachRequestSendsItsSignedSetAndAnswersOnItsQueue) {
    for (const RequestRow& row : everyRequest()) {
        SCOPED_TRACE(row.name);
        sim_->clearRequests();
        Outcome o;
        run(row.send, o, true);
        EXPECT_EQ(o.calls.load(), 1);
        EXPECT_EQ(o.block, "success") << o.value.dump();
        // GET answers are handled on the main queue, POST answers on the loader's delegate queue.
        EXPECT_EQ(o.onMain, std::string(row.method) == "GET");
        const auto sent = sim_->requests();
        ASSERT_EQ(sent.size(), 1u);
        expectSent(row, sent.front());
    }
    // The shop set carries neither "menu_id" nor "good_id"; the loop gift and the exchange sign
    // as "96" and "97"; "role_name" is sent but not signed.
    const auto r = role();
    auto renamed = r;
    renamed.role_name = "另一个名字";
    const auto a = KXJHBuildSignedParams(KXJHParamSet::Standard, r, {"97", "5", "1"}, "g", "12345", "k");
    const auto b = KXJHBuildSignedParams(KXJHParamSet::Standard, renamed, {"97", "5", "1"}, "g", "12345", "k");
    EXPECT_EQ(a.params["sign"], b.params["sign"]);
    EXPECT_EQ(a.signatureText.substr(0, 3), "975");
}

// The shop's list POSTs (coins, gifts) hand the transport a failure handler of their own: their
// callers hear nothing of a transport failure. Its claims and the exchange do hear of it.
bool failsSilently(const RequestRow& row) {
    const std::string name = row.name;
    return std::string(row.method) == "POST" && (name == "shop coins" || name == "shop gifts");
}

TEST_F(PropsRequestsTest, TransportFailuresReachTheFailureBlockWithTheTransportText) {
    // A connection lost mid-answer: every request, its block on its own queue.
    sim_->addFault(opsim::Fault::closeMidBody("*"));
    for (const RequestRow& row : everyRequest()) {
        SCOPED_TRACE(row.name);
        Outcome o;
        if (failsSilently(row)) {
            const int dismissed = overlay_->dismissed.load();
            row.send(o);
            ASSERT_TRUE(env.runUntil([&] { return overlay_->dismissed.load() > dismissed; }, std::chrono::seconds(30),
                                     "the loading overlay closed"));
            env.runUntilIdle();
            EXPECT_EQ(o.calls.load(), 0);
            continue;
        }
        run(row.send, o, true);
        EXPECT_EQ(o.calls.load(), 1);
        EXPECT_EQ(o.block, "failure");
        EXPECT_EQ(o.value, "连接丢失，请稍后重试！");
        EXPECT_EQ(o.onMain, std::string(row.method) == "GET");
    }
    // No answer: the transport's time-out (shortened here; the loader waits on the real clock).
    KXJHJsonTransport::setTimeoutForTesting(std::chrono::milliseconds(200));
    sim_->clearFaults();
    sim_->addFault(opsim::Fault::noAnswer("*"));
    std::vector<std::pair<std::string, std::unique_ptr<Outcome>>> waiting;
    for (const RequestRow& row : everyRequest()) {
        const std::string name = row.name;
        if (name != "menu data" && name != "red dots" && name != "daily gift" && name != "turn end") continue;
        waiting.emplace_back(name, std::make_unique<Outcome>());
        row.send(*waiting.back().second);
    }
    ASSERT_TRUE(env.runUntil(
        [&] { return std::all_of(waiting.begin(), waiting.end(), [](const auto& w) { return w.second->done(); }); },
        std::chrono::seconds(30), "time-outs"));
    for (const auto& [name, o] : waiting) {
        EXPECT_EQ(o->block, "failure") << name;
        EXPECT_EQ(o->value, "网络请求超时，请稍后重试！") << name;
    }
}

}  // namespace requests_wire_test
}  // namespace props_requests_test
