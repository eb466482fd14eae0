// operator-sim: the loopback operator servers as a program.
//
//   operator-sim [--port N] [--host 127.0.0.1|::1] [--scenario FILE] [--static DIR] [--keep-alive]
//                [--exit-with-parent]
//
// Prints "operator-sim listening on <base address>" on its first line once it serves, then runs
// until SIGINT or SIGTERM (or, with --exit-with-parent, until the process that started it ends).
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "operator_sim.h"
#include "operator_sim_parts.h"

namespace {

int usage(const char* message) {
    std::cerr << "operator-sim: " << message << "\n"
              << "usage: operator-sim [--port N] [--host 127.0.0.1|::1] [--scenario FILE] [--static DIR]"
                 " [--keep-alive] [--exit-with-parent]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    opsim::OperatorSim::Options options;
    std::string scenario;
    bool exitWithParent = false;
    const pid_t parent = getppid();
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--port" && hasValue) {
            char* end = nullptr;
            const long port = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || port < 0 || port > 65535) return usage("bad port");
            options.port = static_cast<int>(port);
        } else if (arg == "--host" && hasValue) {
            options.host = argv[++i];
        } else if (arg == "--scenario" && hasValue) {
            scenario = argv[++i];
        } else if (arg == "--static" && hasValue) {
            options.staticRoot = argv[++i];
        } else if (arg == "--keep-alive") {
            options.keepAlive = true;
        } else if (arg == "--exit-with-parent") {
            exitWithParent = true;
        } else if (arg == "--help" || arg == "-h") {
            usage("help");
            return 0;
        } else {
            return usage(("unknown argument " + std::string(arg)).c_str());
        }
    }

    // The signals are taken by sigwait below, never by a server thread.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // A test or benchmark that dies leaves no simulator behind.
    if (exitWithParent && (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent)) return 1;

    opsim::OperatorSim sim(options);
    opsim::installProductParts(sim);
    if (!scenario.empty()) {
        if (auto status = sim.loadScenarioFile(scenario); !status) {
            std::cerr << "operator-sim: " << status.error().message << "\n";
            return 1;
        }
    }
    if (auto status = sim.start(); !status) {
        std::cerr << "operator-sim: " << status.error().message << "\n";
        return 1;
    }
    std::cout << "operator-sim listening on " << sim.baseURL() << std::endl;

    int signal = 0;
    sigwait(&signals, &signal);
    // The process ends here: no need to wait for idle keep-alive connections to time out.
    std::fflush(nullptr);
    std::_Exit(0);
}
