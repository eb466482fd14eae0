#pragma once
// Art of its own: an art name a screen loads must not load the same bytes as another art name
// (a stand-in copied under a second name), unless the art docs list the names as one thing (a
// close button, a menu row, a bar that several places share). The screen catalogue runs it on
// every picture it writes.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace test {

// Sets of art names (as `artName` gives them) that are one thing.
using OneThing = std::vector<std::set<std::string>>;

// The art docs' list of names that are one thing: the table after the line holding
// "<!-- art names that are one thing -->" in `doc`, one set a row, its first cell's names
// separated by commas, each under ZIDUDIRE.bundle/ unless it names its bundle.
OneThing readOneThing(const std::filesystem::path& doc);

// The art names under `root` (every PNG there, named without its scale and extension) whose file
// holds the same bytes as `file`, but for `file`'s own name and the names one thing with it.
std::vector<std::string> artTwins(const std::filesystem::path& root, const std::filesystem::path& file,
                                  const OneThing& oneThing);

// Reads the shown screen: one line per art name shown whose file another art name loads too.
std::vector<std::string> readArtTwins();

}  // namespace test
