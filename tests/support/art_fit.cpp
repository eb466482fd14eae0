#include "support/art_fit.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <sstream>

#include "platform/ui/application.h"
#include "platform/ui/collection_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/screen.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"
#include "support/test_paths.h"
#include "support/ui_driver.h"

namespace test {

namespace {

// Half a point: frames laid out in scaled units land a rounding step off their art.
constexpr double kSlack = 0.5;

struct Declared {
    plat::Size size;
    plat::Rect border, inner;
};

std::optional<plat::Rect> rectAttribute(const std::string& svg, const char* name) {
    const std::regex pattern(std::string(name) + R"re(="([-0-9.]+) ([-0-9.]+) ([-0-9.]+) ([-0-9.]+)")re");
    std::smatch m;
    if (!std::regex_search(svg, m, pattern)) return std::nullopt;
    return plat::Rect{std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
}

// The art's declaration, read once per art; none for art that declares no border.
const std::optional<Declared>& declared(const std::string& art) {
    static std::map<std::string, std::optional<Declared>> cache;
    auto [it, fresh] = cache.try_emplace(art);
    if (!fresh) return it->second;
    std::ifstream in(artSource(art));
    const std::string svg{std::istreambuf_iterator<char>(in), {}};
    const std::regex size(R"re(<svg[^>]* width="([0-9.]+)" height="([0-9.]+)")re");
    std::smatch m;
    const auto border = rectAttribute(svg, "data-border"), inner = rectAttribute(svg, "data-inner");
    if (std::regex_search(svg, m, size) && border && inner)
        it->second = Declared{{std::stod(m[1]), std::stod(m[2])}, *border, *inner};
    return it->second;
}

struct ShownArt {
    std::string art;
    plat::Rect border, inner;  // on the screen
};

// A rectangle of the art's points where the image view draws it on the screen.
plat::Rect onScreen(const plat::ImageView& view, const Declared& d, const plat::Rect& r) {
    const plat::Rect frame = UiDriver::screenFrame(view);
    const plat::Rect drawn = plat::contentModeRect(view.contentMode(), {{0, 0}, frame.size}, d.size);
    const double sx = drawn.width() / d.size.width, sy = drawn.height() / d.size.height;
    return {frame.minX() + drawn.minX() + r.minX() * sx, frame.minY() + drawn.minY() + r.minY() * sy, r.width() * sx,
            r.height() * sy};
}

bool inside(const plat::Rect& outer, const plat::Rect& r) {
    return r.minX() >= outer.minX() - kSlack && r.minY() >= outer.minY() - kSlack &&
           r.maxX() <= outer.maxX() + kSlack && r.maxY() <= outer.maxY() + kSlack;
}

std::string text(const plat::Rect& r) {
    char out[96];
    std::snprintf(out, sizeof out, "(%.1f, %.1f, %.1f, %.1f)", r.minX(), r.minY(), r.width(), r.height());
    return out;
}

// Whether the view lies in a row or tile of a list: a page's own lists and grids do, the frame's
// menus and the table the pages sit in do not.
bool inRow(const plat::View& v) {
    for (auto up = v.superview(); up; up = up->superview()) {
        if (dynamic_cast<const plat::TableViewCell*>(up.get()) ||
            dynamic_cast<const plat::CollectionViewCell*>(up.get()))
            return true;
    }
    return false;
}

// A list or grid of a page.
bool isList(const plat::View& v) {
    return (dynamic_cast<const plat::TableView*>(&v) || dynamic_cast<const plat::CollectionView*>(&v)) && inRow(v);
}

void walk(const plat::View& v, const plat::Rect& screen, std::vector<ShownArt>& behind, std::vector<std::string>& out) {
    if (v.isHidden() || v.alpha() < 0.01) return;
    if (const auto* image = dynamic_cast<const plat::ImageView*>(&v); image && image->displayedImage()) {
        const std::string art = artName(image->displayedImage()->source());
        if (const auto& d = art.empty() ? std::nullopt : declared(art)) {
            ShownArt shown{art, onScreen(*image, *d, d->border), onScreen(*image, *d, d->inner)};
            if (!inside(screen, shown.border))
                out.push_back(art + ": its border " + text(shown.border) + " leaves the screen " + text(screen));
            behind.push_back(std::move(shown));
        }
    }
    if (isList(v)) {
        const plat::Rect frame = UiDriver::screenFrame(v);
        const plat::Point centre{frame.midX(), frame.midY()};
        for (auto it = behind.rbegin(); it != behind.rend(); ++it) {
            if (!it->border.contains(centre)) continue;
            if (!inside(it->inner, frame))
                out.push_back(std::string(v.className()) + " " + text(frame) + " leaves what " + it->art + " frames " +
                              text(it->inner));
            break;
        }
    }
    for (const auto& sub : v.subviews())
        walk(*sub, screen, behind, out);
}

}  // namespace

std::string artName(const std::string& source) {
    const std::string root = std::filesystem::path(resourcesDir()).lexically_normal().string();
    std::string path = std::filesystem::path(source).lexically_normal().string();
    if (!path.starts_with(root)) return {};
    path = path.substr(root.size());
    while (path.starts_with("/"))
        path.erase(0, 1);
    for (const char* scale : {"@2x.png", "@3x.png", ".png"}) {
        if (path.ends_with(scale)) return path.substr(0, path.size() - std::char_traits<char>::length(scale));
    }
    return path;
}

std::filesystem::path artSource(const std::string& art) {
    return std::filesystem::path(resourcesDir()) / ".." / "tools/art/svg" / (art + ".svg");
}

std::vector<std::string> readArtFit() {
    std::vector<std::string> out;
    const plat::Rect screen = plat::Screen::main().bounds();
    std::vector<ShownArt> behind;
    for (const auto& w : plat::Application::shared().windows())
        walk(*w, screen, behind, out);
    return out;
}

}  // namespace test
