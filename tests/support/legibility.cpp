/*
 * Judges a shown screen in two passes. The first compares the ink of every painted text with the
 * pixels under it, sorts the runs by contrast and splits the weak ones into faults and tolerated,
 * by the exceptions file. The second walks the windows for pictures that must carry a word and
 * looks that word up in the source of the art. Both passes append to the same fault list, text
 * faults first.
 */
#include "support/legibility.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/render/painted_text.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/window.h"
#include "support/art_fit.h"
#include "support/test_paths.h"

namespace test {

namespace {

// The comparison is inclusive: a text at exactly 3.0 passes.
constexpr double kLeast = 3.0;

// Buttons and plates the screens give a picture and no title or label: their art must carry the
// word (art name -> word; the list of the art docs).
struct CaptionedArt {
    const char* art;
    const char* caption;
};
// Matched by the exact art name, so art missing from this table is never reported. The same
// picture in two folders needs two rows.
constexpr CaptionedArt kCaptionedArt[] = {
    {"ZIDUDIRE.bundle/portrait/bg_sure", "确定"},
    {"ZIDUDIRE.bundle/gifts/Infinite_sure", "确定"},
    {"ZIDUDIRE.bundle/luck/btn_luck", "领取"},
    {"ZIDUDIRE.bundle/mall/btn_lottery_click", "抽奖"},
    {"ZIDUDIRE.bundle/gifts/card_rulebg", "规则"},
    {"ZIDUDIRE.bundle/portrait/card_rulebg", "规则"},
    {"ZIDUDIRE.bundle/portrait/frame_bgprops_ruletitle", "规则"},
    {"ZIDUDIRE.bundle/portrait/frame_gifttitle", "兑换礼包"},
    {"ZIDUDIRE.bundle/portrait/frame_luckflop", "令牌商店"},
    {"ZIDUDIRE.bundle/gifts/bg_luckycardtitle", "幸运翻牌"},
    {"ZIDUDIRE.bundle/gifts/pop_litime_title", "限时礼包"},
    {"ZIDUDIRE.bundle/portrait/pop_limitbuytitle_bg", "等级限购"},
    {"ZIDUDIRE.bundle/gifts/pop_limitbuytitle_bg", "等级限购"},
    {"ZIDUDIRE.bundle/portrait/frame_tablegift", "恭喜获得"},
    {"ZIDUDIRE.bundle/portrait/frame_tablebuggift", "恭喜获得"},
    {"ZIDUDIRE.bundle/portrait/frame_propsbg", "礼包内容"},
    {"ZIDUDIRE.bundle/mall/bg_welfareadvi", "转动好运 赢取大奖"},
    {"ZIDUDIRE.bundle/mall/frame_welfare_key", "次数"},
};

// Undoes the sRGB curve, since luminance weights apply to linear light: 0.5 becomes (0.555 /
// 1.055)^2.4, about 0.214.
double channel(float c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double luminance(const float* c) { return 0.2126 * channel(c[0]) + 0.7152 * channel(c[1]) + 0.0722 * channel(c[2]); }

// Rounds to the nearest step (0.5 gives 127.5, hence 80). The buffer holds exactly seven
// characters and the terminator, so components must lie in 0..1.
std::string hex(const float* c) {
    char out[8];
    std::snprintf(out, sizeof out, "#%02X%02X%02X", static_cast<int>(std::lround(c[0] * 255)),
                  static_cast<int>(std::lround(c[1] * 255)), static_cast<int>(std::lround(c[2] * 255)));
    return out;
}

// Whether the art's source writes the caption.
bool artCarries(const std::string& art, const std::string& caption) {
    // A source that cannot be opened reads as empty text, so its caption counts as missing.
    std::ifstream in(artSource(art));
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    return text.find(">" + caption + "</text>") != std::string::npos;
}

void captionlessArt(const plat::View& v, std::vector<std::string>& faults) {
    if (v.isHidden() || v.alpha() <= 0) return;
    std::vector<std::shared_ptr<plat::Image>> images;
    // An empty title makes a button image-only, and both its background and its image are then
    // checked. A titled button's subviews are still walked.
    if (const auto* b = dynamic_cast<const plat::Button*>(&v); b && b->currentTitle().empty())
        images = {b->currentBackgroundImage(), b->currentImage()};
    else if (const auto* i = dynamic_cast<const plat::ImageView*>(&v))
        images = {i->displayedImage()};
    for (const auto& image : images) {
        // A button may have just one of its two pictures.
        if (!image) continue;
        const std::string art = artName(image->source());
        for (const auto& c : kCaptionedArt) {
            if (art == c.art && !artCarries(art, c.caption))
                faults.push_back("image-only " + art + " shows no \"" + c.caption + "\"");
        }
    }
    for (const auto& sub : v.subviews())
        captionlessArt(*sub, faults);
}

// Lines "<view class> <text colour> <colour behind>  why", '#' comments: a text of that view and
// colour over that colour (within a few steps, on most of its box) is not a fault.
struct Exception {
    std::string owner, fill, under;
};
const std::vector<Exception>& exceptions() {
    // Read once, on the first call, and kept for the rest of the process. Without the file the
    // list is empty and nothing is tolerated.
    static const std::vector<Exception> list = [] {
        std::vector<Exception> out;
        std::ifstream in(std::filesystem::path(resourcesDir()) / ".." / "tests/support/legibility-exceptions.txt");
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            Exception e;
            // Three words are required; whatever follows them, the reason, is ignored. Shorter
            // lines are skipped silently.
            if (line.empty() || line[0] == '#' || !(words >> e.owner >> e.fill >> e.under)) continue;
            out.push_back(e);
        }
        return out;
    }();
    return list;
}

// Allows six steps in each channel: #102030 is near #162030 but not #172030. Strings not of the
// form's seven characters never match.
bool near(const std::string& a, const std::string& b) {
    if (a.size() != 7 || b.size() != 7) return false;
    for (int i = 1; i < 7; i += 2) {
        if (std::abs(std::stoi(a.substr(i, 2), nullptr, 16) - std::stoi(b.substr(i, 2), nullptr, 16)) > 6) return false;
    }
    return true;
}

// View and text colour must match exactly; the colour behind has the tolerance, or "*" for any.
bool excepted(const TextContrast& t) {
    return std::any_of(exceptions().begin(), exceptions().end(), [&](const Exception& e) {
        return e.owner == t.owner && e.fill == t.fill && (e.under == "*" || near(e.under, t.under));
    });
}

}  // namespace

// The order of the arguments does not matter. White on black gives 1.05 / 0.05 = 21, equal colours
// give 1.
double contrastRatio(const float* a, const float* b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Legibility readLegibility() {
    Legibility out;
    for (const auto& painted : plat::render::paintedTexts()) {
        const std::size_t n = painted.under.size();
        // A run without pixels has no tenth to read and would divide by zero below.
        if (n == 0) continue;
        std::vector<double> ratios(n);
        // The averages serve the report and the exceptions. The verdict uses the ratios pixel by
        // pixel, since an average can hide a background that is half dark and half light.
        float ink[3] = {0, 0, 0}, under[3] = {0, 0, 0};
        for (std::size_t i = 0; i < n; ++i) {
            ratios[i] = contrastRatio(painted.ink[i].data(), painted.under[i].data());
            for (int c = 0; c < 3; ++c)
                ink[c] += painted.ink[i][c] / static_cast<float>(n),
                    under[c] += painted.under[i][c] / static_cast<float>(n);
        }
        // Nine pixels in ten: a stray mark in the box does not decide, a half-covered text does.
        auto tenth = ratios.begin() + static_cast<std::ptrdiff_t>(n / 10);
        // Puts the ratio of rank n / 10 in its place: with 50 pixels that is index 5, so at least
        // 45 pixels reach it. Under ten pixels the index is 0, the lowest ratio. `*tenth` has its
        // meaning only after this call.
        std::nth_element(ratios.begin(), tenth, ratios.end());
        const float fill[3] = {static_cast<float>(painted.colour.r()), static_cast<float>(painted.colour.g()),
                               static_cast<float>(painted.colour.b())};
        out.texts.push_back({painted.text, painted.owner, hex(fill), hex(ink), hex(under), *tenth});
    }
    // Worst first, which lets the loop below stop at the first text that passes.
    std::sort(out.texts.begin(), out.texts.end(), [](const auto& a, const auto& b) { return a.ratio < b.ratio; });
    for (const auto& t : out.texts) {
        if (t.ratio >= kLeast) break;
        std::ostringstream line;
        line.precision(3);
        // Starts with the three words an exceptions line takes, in the same order, so a reported
        // line can be copied there.
        line << t.owner << " " << t.fill << " " << t.under << "  \"" << t.text << "\" shows " << t.colour << ": "
             << t.ratio << ":1";
        (excepted(t) ? out.tolerated : out.faults).push_back(line.str());
    }
    // Caption faults go straight to the faults; the exceptions list does not cover them.
    for (const auto& w : plat::Application::shared().windows())
        captionlessArt(*w, out.faults);
    return out;
}

}  // namespace test
