#pragma once
// CPU accounting for benchmarks, process-wide.
//
// ownCpuSeconds(): this process, every thread that ever ran in it (exited ones included), at the
// kernel's nanosecond precision.
// TreeCpu: another process and all its descendants (a program and its engine's helper processes).
// The kernel reports whole-process time of others in clock ticks only, too coarse for an idle
// program, so each sample adds the nanosecond run time each live thread gained since the last one;
// a thread that ends between two samples loses at most its last interval, and the total never
// goes down.
#include <dirent.h>
#include <sys/types.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace bench {

inline double ownCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

inline double wallSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

inline std::vector<std::string> procEntries(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            if (e->d_name[0] >= '0' && e->d_name[0] <= '9') names.emplace_back(e->d_name);
        }
        ::closedir(d);
    }
    return names;
}

// The parent of a process, or -1 once it is gone.
inline pid_t parentOf(const std::string& pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return -1;
    // The name may hold spaces and parentheses: the fields after it start past the last ')'.
    const auto close = line.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    long ppid = -1;
    rest >> state >> ppid;
    return static_cast<pid_t>(ppid);
}

// `root` and every process below it.
inline std::vector<pid_t> processTree(pid_t root) {
    std::map<pid_t, std::vector<pid_t>> children;
    for (const auto& name : procEntries("/proc"))
        children[parentOf(name)].push_back(std::atoi(name.c_str()));
    std::vector<pid_t> tree{root};
    for (std::size_t i = 0; i < tree.size(); ++i) {
        for (pid_t child : children[tree[i]])
            tree.push_back(child);
    }
    return tree;
}

class TreeCpu {
public:
    explicit TreeCpu(pid_t root) : root_(root) {}

    // Adds what every live thread of the tree ran since the last sample (a new thread: all of it).
    void sample() {
        for (pid_t pid : processTree(root_)) {
            const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
            for (const auto& tid : procEntries(tasks)) {
                std::ifstream stat(tasks + "/" + tid + "/schedstat");
                unsigned long long runNs = 0;
                if (!(stat >> runNs)) continue;
                auto& last = seen_[{pid, std::atoi(tid.c_str())}];
                if (runNs > last) total_ += static_cast<double>(runNs - last) / 1e9;
                last = runNs;
            }
        }
    }
    // Starts counting from now: what ran before is not counted.
    void reset() {
        sample();
        total_ = 0;
    }
    double seconds() const { return total_; }

private:
    pid_t root_;
    std::map<std::pair<pid_t, int>, unsigned long long> seen_;
    double total_ = 0;
};

}  // namespace bench
