// The operator simulator itself: scenario, fault script, request log, static files, process form.
#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "operator_sim.h"
#include "platform/dispatch/clock.h"
#include "support/loopback_certificate.h"
#include "support/operator_sim_fixture.h"
#include "support/test_env.h"
#include "support/test_paths.h"

namespace {

using namespace std::chrono_literals;
using opsim::Fault;
using opsim::FaultKind;
using opsim::OperatorSim;

namespace fs = std::filesystem;

// A scratch folder that lives as long as the object. Declare it before a server that reads from
// it: locals are destroyed in reverse order, so the server is gone before its files are.
struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/operator-sim-test-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir() {
        // The overload with an error code does not throw for file system errors; an exception
        // leaving a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    // Creates the folders in between, so a name like "web/index.html" works directly. The stream
    // is a temporary that is closed at the end of its statement, so the content is written out
    // before the path is returned.
    fs::path write(const std::string& name, const std::string& text) const {
        fs::path file = path / name;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
};

// A route handler that leaves a trace in the simulator's state, so a test can tell how often the
// endpoint really ran. A missing count starts at 0 and the first call gives 1; a scenario that
// seeds 10 gives 11.
opsim::SimReply counter(const opsim::SimRequest&, plat::Json& state) {
    state["count"] = state.value("count", 0) + 1;
    return opsim::SimReply::json({{"code", 200}, {"count", state["count"]}});
}

// One scenario file feeds state, faults and static files at once. Its "static" entry is relative
// to the folder of the scenario file, which is why "web" finds the folder written just before.
TEST(OperatorSim, ScenarioSeedsStateFaultsAndStaticFolder) {
    TempDir dir;
    dir.write("web/index.html", "<html>start</html>");
    const fs::path file = dir.write("scenario.json", R"({
        "comment": "two failures, then the real answer",
        "state": {"count": 10, "accounts": [{"name": "player"}]},
        "faults": [{"path": "/channel/init", "method": "POST", "kind": "status", "status": 503, "times": 2}],
        "static": "web"
    })");
    test::OperatorSimServer server;
    // Part and route are given separately and are served together as /channel/init. The route is
    // registered before the scenario is loaded and has to survive the loading.
    server->route("channel", "POST", "/init", counter);
    ASSERT_TRUE(server->loadScenarioFile(file).ok());
    EXPECT_EQ(server->state()["accounts"][0]["name"], "player");

    httplib::Client client("127.0.0.1", server->port());
    std::vector<int> statuses;
    // The fault is limited to two uses, so the first two posts get 503 and the third falls through
    // to the route.
    for (int i = 0; i < 3; ++i)
        statuses.push_back(client.Post("/channel/init", "a=1", "application/x-www-form-urlencoded")->status);
    EXPECT_EQ(statuses, (std::vector<int>{503, 503, 200}));
    // The seeded 10 grew by one, not by three.
    EXPECT_EQ(server->state()["count"], 11) << "the route runs only when no fault answers";
    EXPECT_EQ(client.Get("/channel/init")->status, 404) << "the fault and the route are for POST";

    const auto page = client.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    // The root path is answered with the folder's index.html, byte for byte as it was written.
    EXPECT_EQ(page->body, "<html>start</html>");
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
}

// The scenario files of the tree: the demo world lists and answers every activity of the client's
// menu catalogue, the closed-and-ended one keeps those states (closed activities answer 201, the
// privilege page has no tiers left).
TEST(OperatorSim, TheDemoScenarioOpensEveryActivityAndTheOtherKeepsThemClosed) {
    // What one menu page should answer. The id is text because the simulator lists it as a JSON
    // string and it goes into the query unchanged.
    struct Expect {
        const char* menu;
        int code;
        bool content;  // a non-empty list of tiers, packs or cabinets (turntables, the coin mall and
                       // the tap game keep theirs elsewhere)
    };
    const struct {
        const char* file;
        // Compared as a whole vector, so the order of the menu list matters as well as its
        // content.
        std::vector<std::string> listed;
        std::vector<Expect> menus;
    } scenarios[] = {
        {"default.json",
         {"3", "4", "5", "6", "8", "9", "10", "11", "12", "13", "14", "15", "2", "7", "18", "19", "20"},
         {{"2", 200, true},
          {"3", 200, true},
          {"4", 200, true},
          {"5", 200, true},
          {"6", 200, true},
          {"7", 200, true},
          {"8", 200, true},
          {"9", 200, false},
          {"10", 200, true},
          {"11", 200, true},
          {"12", 200, false},
          {"13", 200, false},
          {"14", 200, true},
          {"15", 200, true},
          {"18", 200, true},
          {"19", 200, true},
          {"20", 200, false}}},
        {"closed-ended.json",
         {"3", "9", "11", "15", "2", "7"},
         {{"2", 201, false}, {"3", 200, false}, {"7", 201, false}}},
    };
    for (const auto& scenario : scenarios) {
        SCOPED_TRACE(scenario.file);
        // Each scenario gets its own server, so no state carries over from the previous one.
        test::OperatorSimServer server;
        ASSERT_TRUE(server->loadScenarioFile(fs::path(test::scenariosDir()) / scenario.file).ok());
        httplib::Client client("127.0.0.1", server->port());
        const auto boot = client.Get("/props/report/boot?game_id=1&role_id=1");
        ASSERT_TRUE(boot);
        const plat::Json bootReply = *plat::parseJson(boot->body);
        std::vector<std::string> listed;
        // The at calls throw when a member is missing, which fails the test instead of passing
        // with an empty list.
        for (const auto& entry : bootReply.at("data").at("menu_list"))
            listed.push_back(entry.at("menu_id").get<std::string>());
        EXPECT_EQ(listed, scenario.listed);
        for (const Expect& e : scenario.menus) {
            const auto answer = client.Get(std::string("/props/newmenu/index?menu_id=") + e.menu);
            ASSERT_TRUE(answer);
            const plat::Json reply = *plat::parseJson(answer->body);
            // A reply without a code reads as 0, which matches none of the expected codes.
            EXPECT_EQ(reply.value("code", 0), e.code) << e.menu;
            // The result is null when part of the path is missing, so a missing list and an empty
            // one both count as no content.
            const plat::Json* list = plat::findKeyPath(reply, "data.menu_info.list");
            EXPECT_EQ(list != nullptr && !list->empty(), e.content) << e.menu;
        }
    }
}

// Canned replies need no registered route: the scenario alone supplies status, type and body.
// Where none is given, as in the first entry, the status is 200.
TEST(OperatorSim, ScenarioRepliesAnswerEndpointsNoPartServesYet) {
    test::OperatorSimServer server;
    ASSERT_TRUE(server
                    ->loadScenario(*plat::parseJson(R"({"replies": [
        {"method": "POST", "path": "/channel/init", "json": {"code": 200, "data": {"notice": "hi/there"}}},
        {"method": "GET", "path": "/props/notice/index", "status": 503, "contentType": "text/plain", "body": "busy"}
    ]})"))
                    .ok());
    httplib::Client client("127.0.0.1", server->port());
    const auto init = client.Post("/channel/init", "", "application/x-www-form-urlencoded");
    ASSERT_TRUE(init);
    EXPECT_EQ(init->status, 200);
    // The JSON is compared as text: compact, with the members in the scenario's order and the
    // slash left unescaped.
    EXPECT_EQ(init->body, R"({"code":200,"data":{"notice":"hi/there"}})");
    const auto notice = client.Get("/props/notice/index");
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->status, 503);
    EXPECT_EQ(notice->body, "busy");
    EXPECT_EQ(notice->get_header_value("Content-Type"), "text/plain");
    // The part is taken from the first path segment even though nothing was registered for it.
    EXPECT_EQ(server->requests().at(1).part, "props");
}

// The simulator is never started here, because loading a scenario does not need a running server.
// Every row pairs a document with a piece of the message it must cause, so whoever writes a
// scenario learns which member is wrong.
TEST(OperatorSim, BadScenariosAreRefusedWithAReason) {
    OperatorSim sim;
    const std::pair<const char*, const char*> cases[] = {
        {"[]", "not a JSON object"},
        {R"({"stat": {}})", "unknown member \"stat\""},
        {R"({"state": []})", "\"state\" must be an object"},
        {R"({"faults": [{"path": "/x", "kind": "explode"}]})", "unknown \"kind\""},
        {R"({"faults": [{"kind": "status"}]})", "\"path\" is required"},
        {R"({"faults": [{"path": "/x", "delayMs": -5}]})", "\"delayMs\""},
        {R"({"faults": [{"path": "/x", "colour": "red"}]})", "unknown member \"colour\""},
        {R"({"replies": [{"path": "/x", "json": {}}]})", "\"method\" and \"path\" are required"},
        {R"({"replies": [{"method": "GET", "path": "/x", "json": {}, "body": "both"}]})", "unexpected member \"body\""},
    };
    for (const auto& [text, reason] : cases) {
        const plat::Status status = sim.loadScenario(*plat::parseJson(text));
        // This must stop the test on failure, since the next line reads the error, which exists
        // only when the load was refused.
        ASSERT_FALSE(status.ok()) << text;
        EXPECT_NE(status.error().message.find(reason), std::string::npos) << status.error().message;
    }
    const plat::Status missing = sim.loadScenarioFile("/nonexistent/scenario.json");
    EXPECT_FALSE(missing.ok());
    // Some of the rows do contain a fault entry with a path, such as the one with delayMs -5. None
    // of them may have been added before the refusal.
    EXPECT_TRUE(sim.faults().empty()) << "a refused scenario changes nothing";
}

// The process form of the simulator takes its faults as JSON, so each kind has to come through
// both conversions with its settings intact.
TEST(OperatorSim, FaultsRoundTripThroughJson) {
    Fault timed = Fault::delayed("/props/boot/level", 250ms);
    timed.method = "GET";
    timed.times = 3;
    Fault status = Fault::httpStatus("*", 401);
    status.body = "denied";
    const Fault all[] = {timed,
                         Fault::noAnswer("/channel/init"),
                         Fault::closeMidBody("/a"),
                         Fault::malformedBody("/b"),
                         Fault::malformedStatus("/c"),
                         status,
                         Fault::wrongContentType("/d", "text/plain"),
                         Fault::runLate("/e", 12000ms)};
    for (const auto& fault : all) {
        const auto back = opsim::faultFromJson(opsim::faultToJson(fault));
        ASSERT_TRUE(back.ok()) << plat::writeJsonCompact(opsim::faultToJson(fault));
        EXPECT_EQ(opsim::faultToJson(*back), opsim::faultToJson(fault));
        // Kind and delay are also compared directly: a field that faultToJson left out would be
        // absent on both sides above, and the loss would go unnoticed.
        EXPECT_EQ(back->kind, fault.kind);
        EXPECT_EQ(back->runAfter, fault.runAfter);
    }
}

// A server that runs an order late: the request gets no answer, and the endpoint runs once, when
// the simulator's clock reaches its moment, before anything reads the state after it.
TEST(OperatorSim, RunLateRunsTheEndpointOnceAtItsMoment) {
    // The simulator's clock is the platform clock: virtual here, moved by the test alone.
    struct VirtualClock {
        // Starts the virtual time at the present moment, so the switch itself makes no jump. As
        // the first local of the test it is destroyed last, after the server that reads the clock.
        VirtualClock() { plat::Clock::installVirtual(plat::Clock::now(), plat::Clock::wallNow()); }
        ~VirtualClock() { plat::Clock::uninstallVirtual(); }
    } clock;
    test::OperatorSimServer server;
    server->route("channel", "POST", "/order", counter);
    const auto start = plat::Clock::now();
    Fault late = Fault::runLate("/channel/order", 12s);
    // One use only, so exactly one order can be held and run late.
    late.times = 1;
    server->addFault(late);
    // The post blocks for as long as the answer is held, so it needs its own thread while the test
    // moves the clock.
    std::thread order([port = server->port()] {
        httplib::Client client("127.0.0.1", port);
        // This timeout runs in real time and is deliberately long, so that the client does not
        // give up while the test is still at work.
        client.set_read_timeout(std::chrono::minutes(15));
        const auto answer = client.Post("/channel/order", "", "text/plain");
        EXPECT_TRUE(!answer || answer->status != 200) << "no answer";
    });
    // However the test ends, the server stops (which lets the held connection go) and the order's
    // thread is joined.
    struct StopAndJoin {
        test::OperatorSimServer& server;
        std::thread& order;
        // The order matters: the thread is blocked in its post until the stop lets the connection
        // go, so joining first would wait for the client's timeout. Declared last, this runs
        // before the thread and the server are destroyed, also when an assertion returns early;
        // destroying a thread that is still joinable would end the program.
        ~StopAndJoin() {
            server->stop();
            order.join();
        }
    } stopAndJoin{server, order};
    // Measured on the steady clock because the virtual one stands still until the test moves it,
    // and a limit taken from it would never be reached.
    const auto patience = std::chrono::steady_clock::now() + test::kAnswerPatience;
    while (server->pendingLateRuns() == 0 && std::chrono::steady_clock::now() < patience)
        std::this_thread::yield();
    // The clock may move only after the order has been registered. It arrived while virtual time
    // still stood at start, which puts its moment at start + 12s.
    ASSERT_GT(server->pendingLateRuns(), 0u) << "the order reached the simulator";
    plat::Clock::setVirtualNow(start + 11s);
    // One second early the handler has not run, so the count does not even exist yet.
    EXPECT_FALSE(server->withState([](plat::Json& state) { return state.contains("count"); }));
    // The moment itself counts as due: exactly 12 seconds are enough.
    plat::Clock::setVirtualNow(start + 12s);
    EXPECT_EQ(server->withState([](plat::Json& state) { return state.value("count", 0); }), 1);
    // A second read must not run the order again, which would give 2.
    EXPECT_EQ(server->state().value("count", 0), 1) << "once";
    EXPECT_EQ(server->requestCount(), 1u);
}

// The log keeps both views of a request: path, query and body exactly as sent, and the parameters
// decoded from them.
TEST(OperatorSim, RequestLogRecordsWhatArrived) {
    test::OperatorSimServer server;
    server->route("props", "POST", "/getprop/online", counter);
    httplib::Client client("127.0.0.1", server->port());
    httplib::Headers headers{{"gameId", "1001"}};
    client.Post("/props/getprop/online?from=q%20s", headers, "b=%E4%B8%AD&a=x%26y",
                "application/x-www-form-urlencoded");
    client.Get("/elsewhere");
    // Requests that match no route are logged too. The exact count also guards the two indexed
    // reads below.
    ASSERT_EQ(server->requestCount(), 2u);
    const auto log = server->requests();
    EXPECT_EQ(log[0].sequence, 1);
    EXPECT_EQ(log[0].part, "props");
    EXPECT_EQ(log[0].route, "/getprop/online");
    EXPECT_EQ(log[0].path, "/props/getprop/online");
    EXPECT_EQ(log[0].query, "from=q%20s");
    EXPECT_EQ(log[0].body, "b=%E4%B8%AD&a=x%26y");
    // Sent as gameId and asked for in lower case: header names are matched without regard to case.
    EXPECT_EQ(log[0].header("gameid"), "1001");
    // Query parameters come first, then those of the body in the order they were sent, not sorted.
    // The escaped & in x%26y stays inside its value.
    EXPECT_EQ(log[0].params, (opsim::Fields{{"from", "q s"}, {"b", "中"}, {"a", "x&y"}}));
    EXPECT_EQ(log[1].sequence, 2);
    EXPECT_EQ(log[1].part, "");
    EXPECT_EQ(log[1].method, "GET");
    // The log survives a trip through JSON (the process form reads it that way).
    const auto copy = opsim::SimRequest::fromJson(log[0].toJson());
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(copy->toJson(), log[0].toJson());
    server->clearRequests();
    EXPECT_EQ(server->requestCount(), 0u);
}

// The secret lies next to the served root, so it can be reached only by climbing out with ".." or
// through the link inside the root. Both ways must give no reply at all.
TEST(OperatorSim, StaticFilesNeverLeaveTheirFolder) {
    TempDir dir;
    dir.write("root/index.html", "index");
    dir.write("root/sub/index.html", "sub index");
    dir.write("root/game.js", "js");
    dir.write("secret.txt", "secret");
    fs::create_symlink(dir.path / "secret.txt", dir.path / "root" / "link.txt");
    const fs::path root = dir.path / "root";
    // A null body means that no reply is expected. "/sub/../../secret.txt" goes down one level and
    // up two, so it ends above the root, while "/./game.js" stays inside and is served.
    const std::pair<const char*, const char*> cases[] = {
        {"/", "index"},         {"/index.html", "index"},    {"/sub/", "sub index"},
        {"/./game.js", "js"},   {"/../secret.txt", nullptr}, {"/sub/../../secret.txt", nullptr},
        {"/link.txt", nullptr}, {"/missing.html", nullptr},  {"no-slash", nullptr},
    };
    for (const auto& [path, body] : cases) {
        const auto reply = opsim::staticFileReply(root, path);
        if (body == nullptr) {
            EXPECT_FALSE(reply.has_value()) << path;
        } else {
            ASSERT_TRUE(reply.has_value()) << path;
            EXPECT_EQ(reply->body, body) << path;
        }
    }
    // The content type follows from the file extension, and text types carry a charset.
    EXPECT_EQ(opsim::staticFileReply(root, "/game.js")->contentType, "text/javascript; charset=utf-8");
}

TEST(OperatorSim, BindsLoopbackOnly) {
    OperatorSim::Options options;
    options.host = "0.0.0.0";
    OperatorSim sim(options);
    EXPECT_FALSE(sim.start().ok());
    EXPECT_FALSE(sim.running());
}

// With a certificate it serves https only: a client that trusts the certificate is answered and
// logged, one that does not is refused at the handshake, and plain http gets nothing.
TEST(OperatorSim, ServesHttpsWithTheTestCertificate) {
    TempDir dir;
    const auto certificate = test::LoopbackCertificate::make(dir.path);
    // An empty key path would mean that no certificate was made, and the rest of the test depends
    // on it.
    ASSERT_FALSE(certificate.keyFile.empty());
    // The mask drops the special bits, and the comparison is exact: read and write for the owner,
    // nothing for group or others.
    EXPECT_EQ(fs::status(certificate.keyFile).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    OperatorSim::Options options;
    options.tlsCertificate = certificate.certificateFile;
    options.tlsKey = certificate.keyFile;
    test::OperatorSimServer server(options);
    server->fixedReply("GET", "/zone/kexo.php", opsim::SimReply::text("game", "text/html; charset=utf-8"));
    EXPECT_EQ(server->baseURL(), "https://127.0.0.1:" + std::to_string(server->port()));

    // The client also checks the name it connects to, so the certificate has to be valid for the
    // numeric address and for localhost.
    for (const char* host : {"127.0.0.1", "localhost"}) {
        httplib::SSLClient trusting(host, server->port());
        trusting.set_ca_cert_path(certificate.certificateFile.c_str());
        trusting.enable_server_certificate_verification(true);
        const auto reply = trusting.Get("/zone/kexo.php");
        ASSERT_TRUE(reply) << host << ": " << httplib::to_string(reply.error());
        EXPECT_EQ(reply->body, "game");
    }
    // Verification is on but the test certificate is not given as trusted, so the connection ends
    // before any HTTP request is sent.
    httplib::SSLClient stranger("127.0.0.1", server->port());
    stranger.enable_server_certificate_verification(true);
    EXPECT_FALSE(stranger.Get("/zone/kexo.php"));
    httplib::Client plain("127.0.0.1", server->port());
    // The server waits for a TLS handshake, not for plain text, so the wait for an answer is kept
    // short.
    plain.set_read_timeout(5, 0);
    const auto plainReply = plain.Get("/zone/kexo.php");
    EXPECT_TRUE(!plainReply || plainReply->status != 200);
    // The two logged requests are those of the trusting client, one per host name. The other two
    // clients left no entry.
    EXPECT_EQ(server->requestCount(), 2u);

    // Half a TLS set-up never falls back to plain http.
    OperatorSim::Options half;
    half.tlsCertificate = certificate.certificateFile;
    OperatorSim keyless(half);
    EXPECT_FALSE(keyless.start().ok());
    EXPECT_FALSE(keyless.running());
}

TEST(OperatorSim, StopReleasesHeldAnswers) {
    // Held by pointer so that the test can destroy the server at a chosen moment, while the client
    // is still waiting.
    auto server = std::make_unique<test::OperatorSimServer>();
    (*server)->addFault(Fault::noAnswer("*"));
    httplib::Client client("127.0.0.1", (*server)->port());
    client.set_read_timeout(30, 0);
    std::thread caller([&] { client.Get("/held"); });
    // Without this wait the server could be gone before the request arrived, and no answer would
    // be held when it stops.
    ASSERT_TRUE((*server)->waitForRequests(1, 60s));
    server.reset();  // returns although an answer is held and the client still waits
    caller.join();
}

// The simulator can be steered over HTTP under /__sim/, next to the traffic it simulates. The
// steps build on each other: the fault added first answers the one logged request.
TEST(OperatorSim, ControlEndpoints) {
    test::OperatorSimServer server;
    httplib::Client client("127.0.0.1", server->port());
    EXPECT_EQ(client.Get("/__sim/health")->status, 200);
    ASSERT_EQ(client.Post("/__sim/faults", R"([{"path": "/x", "kind": "status", "status": 418}])", "application/json")
                  ->status,
              200);
    // An unknown kind is refused with 400, and the fault added before it stays in force, as the
    // next request shows.
    EXPECT_EQ(client.Post("/__sim/faults", R"({"path": "/x", "kind": "boom"})", "application/json")->status, 400);
    EXPECT_EQ(client.Get("/x")->status, 418);
    ASSERT_EQ(client.Post("/__sim/scenario", R"({"state": {"k": "v"}})", "application/json")->status, 200);
    EXPECT_EQ(plat::parseJson(client.Get("/__sim/state")->body).value()["k"], "v");
    const auto log = plat::parseJson(client.Get("/__sim/requests")->body);
    ASSERT_TRUE(log.ok());
    ASSERT_EQ(log->size(), 1u) << "control requests are not logged";
    EXPECT_EQ((*log)[0]["path"], "/x");
    EXPECT_EQ(client.Delete("/__sim/faults")->status, 200);
    // With the faults deleted nothing answers /x any more. This request is logged as well, so the
    // deletion that follows has two entries to remove.
    EXPECT_EQ(client.Get("/x")->status, 404);
    EXPECT_EQ(client.Delete("/__sim/requests")->status, 200);
    EXPECT_EQ(server->requestCount(), 0u);
}

// The same simulator as a separate program, driven from outside: the first fault comes from the
// scenario on its command line, the second is added while it runs.
TEST(OperatorSim, RunsAsAProcess) {
    TempDir dir;
    const fs::path scenario =
        dir.write("scenario.json", R"({"faults": [{"path": "/props/boot/index", "kind": "status", "status": 502}]})");
    test::OperatorSimProcess process;
    const plat::Status started = process.start({"--scenario", scenario.string()});
    ASSERT_TRUE(started.ok()) << started.error().message;
    // The port is known only after a successful start, and the client below needs it.
    EXPECT_GT(process.port(), 0);

    httplib::Client client("127.0.0.1", process.port());
    EXPECT_EQ(client.Post("/props/boot/index", "game_id=7", "application/x-www-form-urlencoded")->status, 502);
    ASSERT_TRUE(process.addFault(Fault::httpStatus("/props/other", 500)).ok());
    EXPECT_EQ(client.Get("/props/other")->status, 500);
    const auto log = process.requests();
    ASSERT_TRUE(log.ok()) << log.error().message;
    // Requests answered by a fault are logged like any other, so the 502 and the 500 both appear.
    ASSERT_EQ(log->size(), 2u);
    // The form body was parsed although the fault answered in place of an endpoint.
    EXPECT_EQ(log->at(0).param("game_id"), "7");
    EXPECT_EQ(log->at(1).route, "/other");
    EXPECT_TRUE(process.stop()) << "exits cleanly on SIGTERM";
}

// A scenario that the program refuses has to surface as a failed start, not as a server running
// without it.
TEST(OperatorSim, ProcessRefusesABadScenario) {
    TempDir dir;
    const fs::path scenario = dir.write("bad.json", R"({"nonsense": 1})");
    test::OperatorSimProcess process;
    EXPECT_FALSE(process.start({"--scenario", scenario.string()}).ok());
}

}  // namespace
