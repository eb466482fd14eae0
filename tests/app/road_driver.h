#pragma once
// The program as a separate process, driven as a player drives it: clicks and keys go through the
// display server (XTest) to wherever they land on the window; the program's test channel only
// answers what is on screen (the view tree) and writes the window's pixels.
#include <cairo.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/json.h"

extern char** environ;

namespace road {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
    double cx() const { return x + w / 2; }
    double cy() const { return y + h / 2; }
    bool inside(double W, double H) const { return x >= -0.5 && y >= -0.5 && x + w <= W + 0.5 && y + h <= H + 0.5; }
};

inline Box boxOf(const plat::Json& frame) {
    if (!frame.is_array() || frame.size() != 4) return {};
    return {frame[0].get<double>(), frame[1].get<double>(), frame[2].get<double>(), frame[3].get<double>()};
}

// The running program and its test channel.
class Program {
public:
    ~Program() { stop(); }

    bool start(const std::string& path, std::vector<std::string> args, const std::vector<std::string>& extraEnv,
               const fs::path& log) {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return false;
        control_ = fds[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's end, without close-on-exec, at a known number.
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        args.insert(args.begin(), path);
        args.push_back("--test-control-fd");
        args.push_back("3");
        std::vector<std::string> env = extraEnv;
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        std::vector<char*> argv, envp;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const int spawned = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        return spawned == 0;
    }

    pid_t pid() const { return pid_; }
    bool running() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        return true;
    }

    // One command, one line of JSON back (null when the program did not answer within the
    // watchdog, wide for a loaded machine). Answers come in the order of the commands: the late
    // answer of a command given up on is skipped, never taken for a later command's.
    std::optional<plat::Json> ask(const std::string& command, int timeoutMs = 60000) {
        const std::string line = command + "\n";
        if (::write(control_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return std::nullopt;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (auto end = buffer_.find('\n'); end != std::string::npos) {
                const std::string answer = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                if (late_ > 0) {
                    --late_;
                    continue;
                }
                auto parsed = plat::parseJson(answer);
                if (!parsed) return std::nullopt;
                return *parsed;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                ++late_;
                return std::nullopt;
            }
            pollfd p{control_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
            char chunk[65536];
            const ssize_t n = ::read(control_, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    void stop() {
        if (control_ >= 0) ::close(control_), control_ = -1;
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int control_ = -1;
    std::string buffer_;
    std::size_t late_ = 0;  // answers still owed to commands given up on
};

// Clicks and keys through the X server (XTest), at points of the program's window. A program
// drawn at a scale (GDK_SCALE) has that many X pixels to its point: points are scaled on the way.
class Input {
public:
    Input();
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
    bool usable() const;
    void setScale(int scale);
    // Finds the program's shown top-level window by its process id and gives it the focus.
    bool attach(pid_t pid);
    // The attached window's size in points (it follows a turn of the screen a moment later).
    std::pair<int, int> windowSize() const;
    void tap(double x, double y);
    // Printable ASCII only.
    void type(const std::string& ascii);
    void ctrl(char letter);
    // Wheel notches at a point (positive: down).
    void wheel(double x, double y, int notches);

private:
    struct X;
    std::unique_ptr<X> x_;
};

// What a picture of the window holds: its size and how many colours (sampled on a grid).
struct Picture {
    int width = 0, height = 0;
    std::size_t colours = 0;
    // The share of grid samples of exactly this colour (0xRRGGBB).
    double share(std::uint32_t rgb) const {
        std::size_t n = 0;
        for (auto c : samples)
            n += c == rgb ? 1 : 0;
        return samples.empty() ? 0 : double(n) / samples.size();
    }
    std::uint32_t at(double fx, double fy) const {
        if (!surface) return 0;
        const int x = std::clamp(static_cast<int>(fx * width), 0, width - 1);
        const int y = std::clamp(static_cast<int>(fy * height), 0, height - 1);
        const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                                                 y * cairo_image_surface_get_stride(surface));
        return row[x] & 0xffffffu;
    }
    std::vector<std::uint32_t> samples;
    cairo_surface_t* surface = nullptr;
    Picture() = default;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    ~Picture() {
        if (surface) cairo_surface_destroy(surface);
    }
};

inline std::unique_ptr<Picture> readPicture(const fs::path& path) {
    auto picture = std::make_unique<Picture>();
    picture->surface = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(picture->surface) != CAIRO_STATUS_SUCCESS) return picture;
    picture->width = cairo_image_surface_get_width(picture->surface);
    picture->height = cairo_image_surface_get_height(picture->surface);
    std::set<std::uint32_t> distinct;
    for (int gy = 0; gy < 40; ++gy) {
        for (int gx = 0; gx < 40; ++gx) {
            const std::uint32_t c = picture->at((gx + 0.5) / 40, (gy + 0.5) / 40);
            picture->samples.push_back(c);
            distinct.insert(c);
        }
    }
    picture->colours = distinct.size();
    return picture;
}

}  // namespace road
