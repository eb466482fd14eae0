#pragma once
// A throwaway folder for tests of files, removed with everything in it at the end of the test.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace test {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "found-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Sorted names in a sub-folder (or the folder itself).
    std::vector<std::string> entries(std::string_view sub = {}) const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(path_ / sub, ec)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    static void write(const std::filesystem::path& file, std::string_view bytes) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::filesystem::path path_;
};

// Points an XDG folder variable (XDG_CONFIG_HOME, XDG_CACHE_HOME) at a throwaway folder for the
// life of the object; the previous value comes back afterwards.
class ScopedXdgHome {
public:
    explicit ScopedXdgHome(const char* variable) : variable_(variable) {
        const char* previous = std::getenv(variable_);
        hadPrevious_ = previous != nullptr;
        if (hadPrevious_) previous_ = previous;
        ::setenv(variable_, dir_.path().c_str(), 1);
    }
    ~ScopedXdgHome() {
        if (hadPrevious_) {
            ::setenv(variable_, previous_.c_str(), 1);
        } else {
            ::unsetenv(variable_);
        }
    }
    ScopedXdgHome(const ScopedXdgHome&) = delete;
    ScopedXdgHome& operator=(const ScopedXdgHome&) = delete;

    const std::filesystem::path& path() const { return dir_.path(); }

private:
    const char* variable_;
    TempDir dir_;
    bool hadPrevious_ = false;
    std::string previous_;
};

// XDG_CONFIG_HOME, so settings override files can be written.
class ScopedConfigHome : public ScopedXdgHome {
public:
    ScopedConfigHome() : ScopedXdgHome("XDG_CONFIG_HOME") {}
};

// XDG_CACHE_HOME, so the disk caches of a program started in the test (pictures, URL answers)
// land in the test's folder, never in the developer's own ~/.cache.
class ScopedCacheHome : public ScopedXdgHome {
public:
    ScopedCacheHome() : ScopedXdgHome("XDG_CACHE_HOME") {}
};

}  // namespace test
