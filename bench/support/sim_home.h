#pragma once
// What the program benchmarks share: a private home for the programs they start (XDG folders, no
// accessibility bus), the client's settings pointed at an operator simulator on a free loopback
// port, and plain HTTP to the simulator's control routes.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace bench {

inline int freeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(fd);
    return port;
}

// One request to the simulator's control routes; answers the body.
inline std::string simControl(int port, const std::string& method, const std::string& path,
                              const std::string& body = {}) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    std::string reply;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = method + " " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Type: " +
                                    "application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                                    body;
        if (write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
            char chunk[65536];
            for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;)
                reply.append(chunk, static_cast<std::size_t>(n));
        }
    }
    close(fd);
    const auto start = reply.find("\r\n\r\n");
    return start == std::string::npos ? std::string() : reply.substr(start + 4);
}

// A fresh folder under the temporary one named `name`-<pid>, made the XDG config, data and cache
// home of this process and of the programs it starts.
inline std::filesystem::path privateHome(const std::string& name) {
    auto home = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(home);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    setenv("GTK_A11Y", "none", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    return home;
}

// The client's settings (under `configHome`) with the simulator's address on `port`; with
// `accountOnSim` the account server is the simulator's too.
inline void writeClientSettings(const std::filesystem::path& sourceRoot, const std::filesystem::path& configHome,
                                int port, bool accountOnSim) {
    const auto target = configHome / "gameclient" / "settings";
    std::filesystem::create_directories(target);
    for (const char* name : {"channel.json", "account.json", "props.json"}) {
        std::ifstream in(sourceRoot / "resources" / "settings" / name);
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        const std::string from = "127.0.0.1:8470", to = "127.0.0.1:" + std::to_string(port);
        for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
            s.replace(at, from.size(), to);
        std::ofstream(target / name) << s;
    }
    if (accountOnSim) {
        std::ofstream(target / "account.json")
            << "{\"baseAddress\":\"http://127.0.0.1:" << port << "/account/sdkapicoupon2/\"}";
    }
}

}  // namespace bench
