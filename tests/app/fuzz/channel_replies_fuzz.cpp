// Fuzz target of the channel's JSON replies: the first byte picks the request ("/init" at launch
// with its start-up notice, "/init" after sign-in, sign-in, role report, order), the rest is the
// body the channel server answers; the core (with doubles for its neighbours) takes any body,
// JSON or not, without a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "channel/init_notice.h"
#include "channel_harness.h"

namespace {

const char* kRoleText = R"json({"super_user_id":"SU1","service_id":"s1","service_name":"一区","role_id":"r1",
    "role_name":"侠客","role_level":"30","power_value":"(null)","describe":"","money":"金币","experience":""})json";
const char* kOrderText = R"json({"good_id":"g1","good_name":"钻石","game_order_sn":"cp1","role_level":"30",
    "super_user_id":"SU1","money":"6","service_id":"s1","service_name":"一区","role_id":"r1","role_name":"侠客",
    "remark":"(null)"})json";

// As the transport reads a body: JSON, or null when it is not JSON.
plat::Json replyOf(std::string_view body) {
    auto parsed = plat::parseJson(body);
    return parsed.ok() ? std::move(parsed).value() : plat::Json();
}

// Runs `step`, then answers the request it posted, if it posted one.
template <class Step>
void answer(fuzz::ChannelHarness& h, Step step, const plat::Json& reply) {
    const std::size_t before = h.transport->count();
    step();
    h.env.runUntilIdle();
    if (h.transport->count() == before) return;
    h.transport->answerLast(reply);
    h.env.runUntilIdle();
    h.env.advance(std::chrono::seconds(2));
}

void signIn(fuzz::ChannelHarness& h, const plat::Json& reply) {
    answer(
        h, [&] { h.adapter->reportSignIn("account-sign", "player", "1717243200"); }, reply);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Kept to the end of the process: its environment must outlive every queued task.
    static auto& harness = *new fuzz::ChannelHarness;
    if (size == 0) return 0;
    const plat::Json reply = replyOf(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    auto core = harness.freshCore();
    ZIRCoreEntity::setInitNoticePresenter([](const plat::Json& whole) {
        const auto content = KXJHInitNoticeContent::fromReply(whole);
        (void)KXJHNoticeMayOpenURL(content.linkURL);
        (void)KXJHNoticeMayOpenURL(content.pageURL);
        (void)KXJHNoticeURLToOpen(whole);
    });
    const plat::Json signedIn = {
        {"code", 200}, {"msg", "success"}, {"data", {{"super_user_id", "SU1"}, {"token", "channel-token-1"}}}};
    switch (data[0] % 5) {
        case 0:
            answer(
                harness, [&] { core->applicationDidFinishLaunchingWithOptions(plat::Json::object()); }, reply);
            break;
        case 1:
            signIn(harness, signedIn);
            answer(
                harness, [&] { core->initSDKByLogin(true); }, reply);
            break;
        case 2:
            signIn(harness, reply);
            break;
        case 3:
            signIn(harness, signedIn);
            answer(
                harness, [&] { core->kxjh_superRoleUpdate(kRoleText); }, reply);
            break;
        case 4:
            signIn(harness, signedIn);
            answer(
                harness, [&] { core->kxjh_superOrder(kOrderText); }, reply);
            break;
    }
    return 0;
}
