/*
 * Gives tests the operator simulator in two forms, as an object inside the test and as a child
 * process, plus a port that refuses connections. The child is started with its standard output on
 * a pipe; its first line tells the port, and from then on it is steered over HTTP through the
 * /__sim paths. start() must succeed before those calls, and stop() or the destructor ends the
 * child and reaps it.
 */
#include "support/operator_sim_fixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <httplib.h>

#include "operator_sim_parts.h"
#include "support/test_paths.h"

// POSIX leaves this declaration to the program; it hands the test's environment on to the child.
extern char** environ;

namespace test {

// Text that does not parse, or a scenario without "state", gives an empty object and no error.
opsim::Json scenarioState(const std::string& file) {
    std::ifstream in(std::filesystem::path(scenariosDir()) / file);
    std::stringstream text;
    text << in.rdbuf();
    const auto scenario = plat::parseJson(text.str());
    return scenario && scenario->contains("state") ? (*scenario)["state"] : opsim::Json::object();
}

// ---- In process ----------------------------------------------------------------------------------

OperatorSimServer::OperatorSimServer(opsim::OperatorSim::Options options, bool installProductParts)
    : sim_(std::move(options)) {
    // The parts go in before the server starts, so they are there for the first request.
    if (installProductParts) opsim::installProductParts(sim_);
    const plat::Status status = sim_.start();
    // A failed start marks the test as failed but does not stop it; the constructor still
    // finishes.
    EXPECT_TRUE(status.ok()) << "operator-sim: " << status.error().message;
}

OperatorSimServer::~OperatorSimServer() { sim_.stop(); }

std::string OperatorSimServer::url(std::string_view path) const { return sim_.baseURL() + std::string(path); }

// ---- As a process --------------------------------------------------------------------------------

namespace {

plat::Error processError(std::string message) { return plat::Error{1, "operator-sim process: " + std::move(message)}; }

}  // namespace

// An unset variable gives an empty path, which start() reports as an error.
std::filesystem::path OperatorSimProcess::program() {
    const char* path = std::getenv("OPERATOR_SIM_PROGRAM");
    return path != nullptr ? std::filesystem::path(path) : std::filesystem::path();
}

plat::Status OperatorSimProcess::start(const std::vector<std::string>& arguments) {
    if (pid_ > 0) return processError("already started");
    const std::filesystem::path path = program();
    if (path.empty()) return processError("OPERATOR_SIM_PROGRAM is not set");
    int pipeFds[2];
    // Close-on-exec keeps both raw pipe ends out of the child; the copy made on its standard
    // output does not carry the flag and survives.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return processError("no pipe");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    std::vector<std::string> args{path.string(), "--exit-with-parent"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of `args`, so they are taken after its last insert, which
    // could move them.
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child now holds the writing end alone. With this copy open, a child that died early
    // would never show as end of file below.
    close(pipeFds[1]);
    output_ = pipeFds[0];
    if (rc != 0) {
        // The pid is not defined after a failed spawn, and stop() must not signal it.
        pid_ = -1;
        return processError("cannot start " + path.string());
    }

    // First line: "operator-sim listening on http://127.0.0.1:<port>". A watchdog, wide: a loaded
    // machine may take long to start a process.
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (line.find('\n') == std::string::npos) {
        // Worked out anew on each pass, so the deadline bounds the whole wait and not each read.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd p{output_, POLLIN, 0};
        // A timeout or a poll error ends the loop with whatever was read; the check below then
        // decides.
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) break;
        char buffer[256];
        const ssize_t n = read(output_, buffer, sizeof(buffer));
        if (n <= 0) break;
        line.append(buffer, static_cast<std::size_t>(n));
    }
    const std::size_t colon = line.rfind(':');
    if (line.find("listening on") == std::string::npos || colon == std::string::npos) {
        // Ends and reaps the child and clears the pid, so start() may be tried again.
        stop();
        return processError("did not start serving; said \"" + line + "\"");
    }
    port_ = std::atoi(line.c_str() + colon + 1);
    return plat::Status::success();
}

// True only when a running child answers SIGTERM by exiting with code 0; death by the signal
// itself gives false. A second call finds no pid and returns false. The guard matters, as kill
// with -1 would signal every process the user may reach.
bool OperatorSimProcess::stop() {
    if (pid_ <= 0) return false;
    kill(pid_, SIGTERM);
    int status = 0;
    // Waits without a limit, so a child that ignores SIGTERM blocks the test here.
    waitpid(pid_, &status, 0);
    pid_ = -1;
    port_ = -1;
    if (output_ >= 0) close(output_);
    output_ = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

OperatorSimProcess::~OperatorSimProcess() { stop(); }

std::string OperatorSimProcess::baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }

// All or nothing: one unreadable entry fails the whole call, so a test never sees a shortened log.
plat::Result<std::vector<opsim::SimRequest>> OperatorSimProcess::requests() const {
    httplib::Client client("127.0.0.1", port_);
    auto res = client.Get("/__sim/requests");
    if (!res || res->status != 200) return processError("cannot read the request log");
    auto parsed = plat::parseJson(res->body);
    if (!parsed || !parsed->is_array()) return processError("unreadable request log");
    std::vector<opsim::SimRequest> out;
    for (const auto& item : *parsed) {
        auto request = opsim::SimRequest::fromJson(item);
        if (!request) return processError("unreadable request log entry");
        out.push_back(std::move(*request));
    }
    return out;
}

plat::Status OperatorSimProcess::loadScenario(const plat::Json& scenario) const {
    httplib::Client client("127.0.0.1", port_);
    auto res = client.Post("/__sim/scenario", plat::writeJsonCompact(scenario), "application/json");
    // No answer and a refusal are both errors; the server's own text goes into the message when
    // there is one.
    if (!res || res->status != 200)
        return processError("scenario refused: " + (res ? res->body : std::string("no answer")));
    return plat::Status::success();
}

plat::Status OperatorSimProcess::addFault(const opsim::Fault& fault) const {
    httplib::Client client("127.0.0.1", port_);
    auto res = client.Post("/__sim/faults", plat::writeJsonCompact(opsim::faultToJson(fault)), "application/json");
    if (!res || res->status != 200) return processError("cannot add a fault");
    return plat::Status::success();
}

plat::Status OperatorSimProcess::clearFaults() const {
    httplib::Client client("127.0.0.1", port_);
    auto res = client.Delete("/__sim/faults");
    if (!res || res->status != 200) return processError("cannot clear the faults");
    return plat::Status::success();
}

plat::Status OperatorSimProcess::clearRequests() const {
    httplib::Client client("127.0.0.1", port_);
    auto res = client.Delete("/__sim/requests");
    if (!res || res->status != 200) return processError("cannot clear the request log");
    return plat::Status::success();
}

// ---- Refused port --------------------------------------------------------------------------------

RefusedPort::RefusedPort() {
    // Bound but never set to listen, so the system refuses connections, and holding the socket
    // keeps the port from being given to another program.
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Zero lets the system choose a free port; getsockname reads back which one.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    const bool bound = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                       getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    EXPECT_TRUE(bound) << "cannot bind a loopback port";
    if (bound) port_ = ntohs(address.sin_port);
}

// Releases the port, so the address is sure to refuse only while this object lives.
RefusedPort::~RefusedPort() {
    if (fd_ >= 0) close(fd_);
}

std::string RefusedPort::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

}  // namespace test
