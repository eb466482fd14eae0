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
    const plat::View* view;  // the image view that shows it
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

// Whether the view lies in a row or tile of a list: a page's own lists and grids do.
bool inRow(const plat::View& v) {
    for (auto up = v.superview(); up; up = up->superview()) {
        if (dynamic_cast<const plat::TableViewCell*>(up.get()) ||
            dynamic_cast<const plat::CollectionViewCell*>(up.get()))
            return true;
    }
    return false;
}

// A table whose one row is the whole table holds a page (the mall windows' content tables): it
// frames nothing itself, the page's own lists inside it are what is checked.
bool holdsPage(const plat::TableView& table) {
    const auto rows = table.visibleCells();
    if (rows.size() != 1) return false;
    const plat::Size row = rows.front()->frame().size, whole = table.bounds().size;
    return row.width >= whole.width - kSlack && row.height >= whole.height * 0.95;
}

bool isList(const plat::View& v) {
    if (const auto* table = dynamic_cast<const plat::TableView*>(&v)) return !holdsPage(*table);
    return dynamic_cast<const plat::CollectionView*>(&v) != nullptr;
}

bool isWithin(const plat::View* view, const plat::View& ancestor) {
    for (; view; view = view->superview().get()) {
        if (view == &ancestor) return true;
    }
    return false;
}

// The art a list is drawn on: of the framed art painted before it, that of its nearest ancestor
// holding any (its own pop-up or window before the ones behind); there the top-most whose border
// holds the list's centre, else the top-most. Null when no ancestor holds framed art.
const ShownArt* artOf(const plat::View& list, const plat::Point& centre, const std::vector<ShownArt>& behind) {
    for (auto up = list.superview(); up; up = up->superview()) {
        const ShownArt* top = nullptr;
        for (auto it = behind.rbegin(); it != behind.rend(); ++it) {
            if (!isWithin(it->view, *up)) continue;
            if (it->border.contains(centre)) return &*it;
            if (!top) top = &*it;
        }
        if (top) return top;
    }
    return nullptr;
}

void checkList(const plat::View& v, const std::vector<ShownArt>& behind, std::vector<std::string>& out) {
    const plat::Rect frame = UiDriver::screenFrame(v);
    const plat::Point centre{frame.midX(), frame.midY()};
    const ShownArt* art = artOf(v, centre, behind);
    if (!art) return;  // nothing framed under it: a screen whose art declares no border
    const std::string list = std::string(v.className()) + " " + text(frame);
    if (art->border.contains(centre)) {
        if (!inside(art->inner, frame))
            out.push_back(list + " leaves what " + art->art + " frames " + text(art->inner));
    } else if (inRow(v)) {
        // A page's list lies on its window's art; the windows' own menus sit beside it.
        out.push_back(list + " lies off " + art->art + ", whose border is " + text(art->border));
    }
}

void walk(const plat::View& v, const plat::Rect& screen, std::vector<ShownArt>& behind, std::vector<std::string>& out) {
    if (v.isHidden() || v.alpha() < 0.01) return;
    if (const auto* image = dynamic_cast<const plat::ImageView*>(&v); image && image->displayedImage()) {
        const std::string art = artName(image->displayedImage()->source());
        if (const auto& d = art.empty() ? std::nullopt : declared(art)) {
            ShownArt shown{image, art, onScreen(*image, *d, d->border), onScreen(*image, *d, d->inner)};
            if (!inside(screen, shown.border))
                out.push_back(art + ": its border " + text(shown.border) + " leaves the screen " + text(screen));
            behind.push_back(std::move(shown));
        }
    }
    if (isList(v)) checkList(v, behind, out);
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
