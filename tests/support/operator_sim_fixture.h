#pragma once
// The operator simulator for tests: in this process (OperatorSimServer), as a child process
// (OperatorSimProcess), and a loopback port that refuses connections (RefusedPort).
//
//   test::OperatorSimServer sim;                       // started, product parts installed
//   sim->addFault(opsim::Fault::httpStatus("/channel/init", 500));
//   session->send(plat::URLRequest(sim.url("/channel/init"), "POST"), ...);
//   EXPECT_EQ(sim->requests().at(0).param("game_id"), "1");
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "operator_sim.h"
#include "platform/foundation/result.h"

namespace test {

class OperatorSimServer {
public:
    // Starts at once; a failure to start fails the test (and the server stays stopped).
    explicit OperatorSimServer(opsim::OperatorSim::Options options = {}, bool installProductParts = true);
    ~OperatorSimServer();

    opsim::OperatorSim& sim() { return sim_; }
    opsim::OperatorSim* operator->() { return &sim_; }
    // The simulator's base address followed by `path` ("/channel/init").
    std::string url(std::string_view path) const;

private:
    opsim::OperatorSim sim_;
};

class OperatorSimProcess {
public:
    OperatorSimProcess() = default;
    ~OperatorSimProcess();
    OperatorSimProcess(const OperatorSimProcess&) = delete;
    OperatorSimProcess& operator=(const OperatorSimProcess&) = delete;

    // The program: $OPERATOR_SIM_PROGRAM (set for tests that use this class by their CMake).
    static std::filesystem::path program();

    // Starts the program with `arguments` and waits (up to 10 s) for it to serve. It ends with
    // this object, or when the thread that started it ends.
    plat::Status start(const std::vector<std::string>& arguments = {});
    // SIGTERM, then waits for it to end; true when it exited with status 0.
    bool stop();
    pid_t pid() const { return pid_; }
    int port() const { return port_; }
    std::string baseURL() const;
    std::string url(std::string_view path) const { return baseURL() + std::string(path); }

    // Its control endpoints.
    plat::Result<std::vector<opsim::SimRequest>> requests() const;
    plat::Status loadScenario(const plat::Json& scenario) const;
    plat::Status addFault(const opsim::Fault& fault) const;
    plat::Status clearFaults() const;
    plat::Status clearRequests() const;

private:
    pid_t pid_ = -1;
    int output_ = -1;
    int port_ = -1;
};

// The "state" of one of the simulator's scenario files (tools/operator-sim/scenarios), e.g.
// "default.json" for the demo world; an empty object when the file is missing or unreadable.
opsim::Json scenarioState(const std::string& file);

// A loopback port where nothing listens: connections to it are refused (it is held bound, not
// listening, so no other test can take it meanwhile).
class RefusedPort {
public:
    RefusedPort();
    ~RefusedPort();
    RefusedPort(const RefusedPort&) = delete;
    RefusedPort& operator=(const RefusedPort&) = delete;

    int port() const { return port_; }
    std::string url(std::string_view path) const;

private:
    int fd_ = -1;
    int port_ = -1;
};

}  // namespace test
