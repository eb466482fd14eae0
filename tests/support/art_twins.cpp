/*
 * Walks the view tree of each window for the PNG files behind its buttons and image views, then
 * compares each file with the same-sized PNGs under the resources folder and reports the names
 * whose bytes match. Groups read from a Markdown table excuse pairs that share art on purpose.
 * File bytes, the size index and the table are held in function statics, so changes on disk after
 * the first read go unnoticed for the rest of the process.
 */
#include "support/art_twins.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/window.h"
#include "support/test_paths.h"

namespace test {

namespace fs = std::filesystem;

namespace {

// A file's bytes, read once per file: every picture of the catalogue asks again.
const std::string& bytesOf(const fs::path& file) {
    // References handed out stay valid while later files are added, because map nodes don't move;
    // artTwins holds one across further calls.
    static std::map<fs::path, std::string> cache;
    auto [it, fresh] = cache.try_emplace(file);
    if (fresh) {
        std::ifstream in(file, std::ios::binary);
        it->second.assign(std::istreambuf_iterator<char>(in), {});
    }
    return it->second;
}

// "gifts/bg_notice@2x.png" under the root: "gifts/bg_notice".
std::string nameUnder(const fs::path& root, const fs::path& file) {
    std::string name = file.lexically_normal().lexically_relative(root.lexically_normal()).generic_string();
    // A file outside the root has a relative path that starts with "..", and the empty name tells
    // callers to skip it.
    if (name.empty() || name.starts_with("..")) return {};
    // The scale suffixes come before plain ".png", which would match first and leave "@2x" in the
    // name.
    for (const char* tail : {"@2x.png", "@3x.png", ".png"}) {
        if (name.ends_with(tail)) return name.substr(0, name.size() - std::char_traits<char>::length(tail));
    }
    return name;
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Every PNG under the root by its size, read once per root.
const std::multimap<std::uintmax_t, fs::path>& filesBySize(const fs::path& root) {
    static std::map<fs::path, std::multimap<std::uintmax_t, fs::path>> cache;
    auto [it, fresh] = cache.try_emplace(root);
    if (fresh) {
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(root, ec)) {
            if (entry.is_regular_file() && entry.path().extension() == ".png")
                it->second.emplace(entry.file_size(), entry.path());
        }
    }
    return it->second;
}

void collectShown(const plat::View& v, std::set<std::string>& files) {
    // Returning here also skips the subviews, so nothing inside a hidden or nearly transparent
    // view counts as shown.
    if (v.isHidden() || v.alpha() < 0.01) return;
    std::vector<std::shared_ptr<plat::Image>> images;
    if (const auto* b = dynamic_cast<const plat::Button*>(&v))
        images = {b->currentBackgroundImage(), b->currentImage()};
    else if (const auto* i = dynamic_cast<const plat::ImageView*>(&v))
        images = {i->displayedImage()};
    for (const auto& image : images) {
        if (image && image->source().ends_with(".png")) files.insert(image->source());
    }
    for (const auto& sub : v.subviews())
        collectShown(*sub, files);
}

}  // namespace

OneThing readOneThing(const fs::path& doc) {
    std::ifstream in(doc);
    OneThing out;
    bool marked = false;
    int rows = 0;
    for (std::string line; std::getline(in, line);) {
        if (!marked) {
            marked = line.find("<!-- art names that are one thing -->") != std::string::npos;
            continue;
        }
        line = trimmed(line);
        if (!line.starts_with("|")) {
            // Text between the marker and the table is passed over, but once a row has been seen,
            // the first line that isn't a row ends the list.
            if (rows > 0) break;
            continue;
        }
        if (++rows <= 2) continue;  // the header and its rule
        // For "| a, b | c |" the second bar is at 7, so six characters from 1 give " a, b ".
        // Without a second bar the length runs to the end of the line.
        std::istringstream names(line.substr(1, line.find('|', 1) - 1));
        std::set<std::string> group;
        for (std::string name; std::getline(names, name, ',');) {
            name = trimmed(name);
            if (name.empty()) continue;
            group.insert(name.find(".bundle/") == std::string::npos ? "ZIDUDIRE.bundle/" + name : name);
        }
        if (!group.empty()) out.push_back(std::move(group));
    }
    return out;
}

std::vector<std::string> artTwins(const fs::path& root, const fs::path& file, const OneThing& oneThing) {
    const std::string name = nameUnder(root, file);
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (name.empty() || ec) return {};
    const std::string& bytes = bytesOf(file);
    std::set<std::string> twins;
    // Equal bytes need equal sizes, so only files of this size are ever read.
    const auto [first, last] = filesBySize(root).equal_range(size);
    for (auto it = first; it != last; ++it) {
        const std::string other = nameUnder(root, it->second);
        // The @2x and @3x files of one picture share a name, so they never count as twins of each
        // other.
        if (other == name || twins.contains(other) || bytesOf(it->second) != bytes) continue;
        // Both names must stand in the same group; being listed in two different rows excuses
        // nothing.
        const bool listed = std::any_of(oneThing.begin(), oneThing.end(), [&](const std::set<std::string>& group) {
            return group.contains(name) && group.contains(other);
        });
        if (!listed) twins.insert(other);
    }
    return {twins.begin(), twins.end()};
}

std::vector<std::string> readArtTwins() {
    static const OneThing oneThing = readOneThing(fs::path(resourcesDir()) / ".." / "docs/areas/platform.md");
    std::set<std::string> files;
    for (const auto& w : plat::Application::shared().windows())
        collectShown(*w, files);
    std::vector<std::string> out;
    for (const auto& file : files) {
        const auto twins = artTwins(resourcesDir(), file, oneThing);
        if (twins.empty()) continue;
        std::string line = nameUnder(resourcesDir(), file) + " loads the same bytes as";
        for (const auto& twin : twins)
            line += " " + twin;
        out.push_back(line);
    }
    return out;
}

}  // namespace test
