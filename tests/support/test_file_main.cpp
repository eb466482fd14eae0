// The main of a test group's executable (cmake/GameTargets.cmake: game_add_test): several test files
// compile into one executable, and each CTest test runs it with --test-file=<file> for each of its
// files, so that it runs only the tests defined there. A file with no test left (renamed, moved)
// fails the run instead of passing with nothing run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// GoogleTest's own filter syntax: patterns with '*' and '?', ':'-separated, negatives after '-'.
bool globMatches(const char* pattern, const char* end, const char* name) {
    if (pattern == end) return *name == '\0';
    if (*pattern == '*') {
        for (const char* rest = name;; ++rest) {
            if (globMatches(pattern + 1, end, rest)) return true;
            if (*rest == '\0') return false;
        }
    }
    if (*name == '\0') return false;
    return (*pattern == '?' || *pattern == *name) && globMatches(pattern + 1, end, name + 1);
}

bool anyMatches(std::string_view patterns, const std::string& name) {
    while (true) {
        const auto colon = patterns.find(':');
        const auto pattern = patterns.substr(0, colon);
        if (globMatches(pattern.data(), pattern.data() + pattern.size(), name.c_str())) return true;
        if (colon == std::string_view::npos) return false;
        patterns.remove_prefix(colon + 1);
    }
}

// A filter given by hand narrows the file's tests further.
bool handFilterKeeps(const std::string& filter, const std::string& name) {
    const auto dash = filter.find('-');
    const std::string_view positive =
        dash == std::string::npos ? std::string_view(filter) : std::string_view(filter).substr(0, dash);
    const std::string_view negative =
        dash == std::string::npos ? std::string_view() : std::string_view(filter).substr(dash + 1);
    return (positive.empty() || anyMatches(positive, name)) && (negative.empty() || !anyMatches(negative, name));
}

bool fileIs(std::string_view path, std::string_view file) {
    if (path.size() < file.size() || path.substr(path.size() - file.size()) != file) return false;
    return path.size() == file.size() || path[path.size() - file.size() - 1] == '/';
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        constexpr std::string_view option = "--test-file=";
        if (std::strncmp(argv[i], option.data(), option.size()) == 0) {
            files.emplace_back(argv[i] + option.size());
        } else {
            std::fprintf(stderr, "unknown argument: %s\n", argv[i]);
            return 2;
        }
    }
    if (files.empty()) return RUN_ALL_TESTS();

    const std::string handFilter = GTEST_FLAG_GET(filter);
    std::string filter;
    bool found = false;
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo& info = *suite.GetTestInfo(t);
            bool ours = false;
            for (const auto& file : files)
                ours = ours || fileIs(info.file(), file);
            if (!ours) continue;
            found = true;
            const std::string name = std::string(info.test_suite_name()) + "." + info.name();
            if (!handFilterKeeps(handFilter, name)) continue;
            filter += filter.empty() ? name : ":" + name;
        }
    }
    if (!found) {
        std::fprintf(stderr, "no test is defined in");
        for (const auto& file : files)
            std::fprintf(stderr, " %s", file.c_str());
        std::fprintf(stderr, "\n");
        return 1;
    }
    // Nothing left after a hand filter: a pattern that matches no name runs nothing, as GoogleTest would.
    GTEST_FLAG_SET(filter, filter.empty() ? "-*" : filter);
    return RUN_ALL_TESTS();
}
