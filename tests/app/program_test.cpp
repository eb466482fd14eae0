// The program itself, started as a player starts it, with property lists that once aborted it (a
// key holding NUL) as its defaults file and as every configuration file: it starts, runs and ends
// cleanly, keeps the defaults file aside, and names each unreadable configuration file once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/bad_plist.h"
#include "support/operator_sim_fixture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(Program, BadPropertyListsNeitherStopTheProgramNorGetOverwritten) {
    const char* program = std::getenv("GAMECLIENT_PROGRAM");
    ASSERT_NE(program, nullptr);
    const fs::path home = fs::temp_directory_path() / ("program-test-" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    fs::copy(fs::path(std::getenv("GAME_RESOURCES_DIR")), home / "resources", fs::copy_options::recursive);
    const std::vector<std::string> configurations = {"KXJHPLIST.plist", "Info.plist", "TN.plist"};
    for (const auto& name : configurations)
        write(home / "resources" / name, test::kPlistWithNulKey);
    const fs::path defaults = home / "data" / "gameclient" / "defaults.plist";
    write(defaults, test::kPlistWithNulKey);

    // Every server is a loopback port that refuses connections.
    test::RefusedPort nowhere;
    write(home / "config" / "gameclient" / "settings" / "channel.json",
          R"({"serverBaseURL": ")" + nowhere.url("/channel") + R"(", "noticeBaseURL": ")" + nowhere.url("/channel") +
              "\"}");
    write(home / "config" / "gameclient" / "settings" / "props.json",
          R"({"serverBaseURL": ")" + nowhere.url("/props") + "\"}");
    std::vector<std::string> args = {program, "--exit-after", "4", "--start-page", nowhere.url("/zone/kexo.php")};
    std::vector<std::string> env = {
        "GAME_RESOURCES_DIR=" + (home / "resources").string(), "XDG_DATA_HOME=" + (home / "data").string(),
        "XDG_CONFIG_HOME=" + (home / "config").string(), "XDG_CACHE_HOME=" + (home / "cache").string()};
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (!entry.starts_with("GAME_RESOURCES_DIR=") && !entry.starts_with("XDG_DATA_HOME=") &&
            !entry.starts_with("XDG_CONFIG_HOME=") && !entry.starts_with("XDG_CACHE_HOME=")) {
            env.push_back(entry);
        }
    }
    std::vector<char*> argv, envp;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const fs::path log = home / "stderr.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, program, &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);

    // The program ends itself after its 4 s (and the launch's 2 s hold); a crash ends it sooner.
    // The deadline is a watchdog for a program that never ends, wide for a loaded machine.
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            FAIL() << "the program did not end";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string output = read(log);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;

    // The defaults file is kept aside, byte for byte, and a fresh one is never written over it.
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(defaults.parent_path())) {
        if (entry.path().filename().string().starts_with("defaults.plist.corrupt-")) aside.push_back(entry.path());
    }
    ASSERT_EQ(aside.size(), 1u) << output;
    EXPECT_EQ(read(aside[0]), test::kPlistWithNulKey);
    // Each configuration file the start reads is named once, however often it is read.
    for (const auto& name : {"KXJHPLIST.plist", "Info.plist"}) {
        EXPECT_EQ(occurrences(output, "] " + std::string(name) + " cannot be read"), 1u) << name << "\n" << output;
    }
    fs::remove_all(home);
}

}  // namespace
