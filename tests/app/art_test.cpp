// The client's art: pictures that stand for different states must look different at a glance, and
// the PNGs the client loads are the ones the sources make. Reads the resources' files as the
// client decodes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "platform/render/render.h"
#include "platform/ui/image.h"
#include "support/art_twins.h"
#include "support/temp_dir.h"

namespace art_test {

namespace fs = std::filesystem;

fs::path sourceRoot() {
    const char* root = std::getenv("GAME_SOURCE_ROOT");
    return root != nullptr ? fs::path(root) : fs::path(".");
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Look {
    double r = 0, g = 0, b = 0;
    int width = 0, height = 0;
    std::shared_ptr<const plat::Bitmap> bitmap;
};

// The mean colour of a picture laid over a mid grey, so a see-through part counts as what shows.
Look lookOf(const std::string& name) {
    const fs::path file = sourceRoot() / "resources" / (name + "@2x.png");
    const std::string bytes = readText(file);
    auto frames = plat::installedImageCodec()->decode(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    Look look;
    if (!frames.ok() || frames->frames.empty()) {
        ADD_FAILURE() << "cannot decode " << file;
        return look;
    }
    look.bitmap = frames->frames.front();
    const plat::Bitmap& bitmap = *look.bitmap;
    look.width = bitmap.width;
    look.height = bitmap.height;
    constexpr double kBackdrop = 128;
    for (int y = 0; y < bitmap.height; ++y) {
        const std::uint8_t* row = bitmap.pixels.data() + static_cast<std::size_t>(y) * bitmap.stride;
        for (int x = 0; x < bitmap.width; ++x) {
            const std::uint8_t* p = row + 4 * x;  // premultiplied B, G, R, A
            const double rest = 1 - p[3] / 255.0;
            look.b += p[0] + kBackdrop * rest;
            look.g += p[1] + kBackdrop * rest;
            look.r += p[2] + kBackdrop * rest;
        }
    }
    const double n = static_cast<double>(bitmap.width) * bitmap.height;
    look.r /= n;
    look.g /= n;
    look.b /= n;
    return look;
}

double distance(const Look& a, const Look& b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

class Art : public ::testing::Test {
protected:
    static void SetUpTestSuite() { plat::render::install(); }
};

TEST_F(Art, StatesToldApartByPictureLookDifferent) {
    struct Pair {
        const char* one;
        const char* other;
    };
    const Pair pairs[] = {
        // usable and unusable vouchers
        {"DERIR.bundle/tn_tab_myCouponBg1", "DERIR.bundle/tn_tab_myCouponBg0"},
        // claimable, claimed and locked
        {"ZIDUDIRE.bundle/gifts/Infinite_status1", "ZIDUDIRE.bundle/gifts/Infinite_status2"},
        {"ZIDUDIRE.bundle/gifts/Infinite_status1", "ZIDUDIRE.bundle/gifts/Infinite_status0"},
        {"ZIDUDIRE.bundle/gifts/Infinite_status2", "ZIDUDIRE.bundle/gifts/Infinite_status0"},
        {"ZIDUDIRE.bundle/gifts/coin_gift_normal", "ZIDUDIRE.bundle/gifts/coin_gift_disable"},
        {"ZIDUDIRE.bundle/gifts/voucher_gift_normal", "ZIDUDIRE.bundle/gifts/voucher_gift_disable"},
        {"ZIDUDIRE.bundle/gifts/voucher_status_normal", "ZIDUDIRE.bundle/gifts/voucher_status_disable"},
        {"ZIDUDIRE.bundle/mall/btn_buggift_normal", "ZIDUDIRE.bundle/mall/btn_buggift_disable"},
        {"ZIDUDIRE.bundle/gifts/time_btn_normal", "ZIDUDIRE.bundle/gifts/time_btn_disabled"},
        {"ZIDUDIRE.bundle/portrait/online_btn_normal", "ZIDUDIRE.bundle/portrait/online_btn_disabled"},
        {"ZIDUDIRE.bundle/mall/img_float_gift", "ZIDUDIRE.bundle/mall/img_float_giftgeted"},
        // selected and unselected tabs and menu rows
        {"ZIDUDIRE.bundle/gifts/page_menu_selected", "ZIDUDIRE.bundle/gifts/page_menu_unselected"},
        {"ZIDUDIRE.bundle/gifts/page_submenu_selected", "ZIDUDIRE.bundle/gifts/page_submenu_unselected"},
        {"ZIDUDIRE.bundle/gifts/page_discount_selected", "ZIDUDIRE.bundle/gifts/page_discount_unselected"},
        {"ZIDUDIRE.bundle/mall/page_menu_selected", "ZIDUDIRE.bundle/mall/page_menu_unselected"},
        {"ZIDUDIRE.bundle/portrait/pagemall_menu_selected", "ZIDUDIRE.bundle/portrait/pagemall_menu_unselected"},
        {"ZIDUDIRE.bundle/portrait/pagedis_menu_selected", "ZIDUDIRE.bundle/portrait/pagedis_menu_unselected"},
        {"ZIDUDIRE.bundle/gifts/btn_tc_selected", "ZIDUDIRE.bundle/gifts/btn_tc_unselected"},
        {"ZIDUDIRE.bundle/gifts/btn_shop_select", "ZIDUDIRE.bundle/gifts/btn_shop_normal"},
        {"ZIDUDIRE.bundle/gifts/Infinite_timeget_select", "ZIDUDIRE.bundle/gifts/Infinite_timeget_unselect"},
        {"DERIR.bundle/tn_tabbar_one1", "DERIR.bundle/tn_tabbar_one0"},
        {"DERIR.bundle/dor_pay_btnSelectedBg", "DERIR.bundle/dor_pay_btnNormalBg"},
        // a progress fill against its track, and against the page it lies on
        {"ZIDUDIRE.bundle/mall/progress_super", "ZIDUDIRE.bundle/mall/progress_super_bg"},
        {"ZIDUDIRE.bundle/portrait/progress_super", "ZIDUDIRE.bundle/portrait/progress_super_bg"},
        {"ZIDUDIRE.bundle/mall/progress_super", "ZIDUDIRE.bundle/mall/bg_con_turnable"},
        {"ZIDUDIRE.bundle/mall/progress_bug_send", "ZIDUDIRE.bundle/mall/progress_bug"},
        {"ZIDUDIRE.bundle/gifts/voucher_gift_progress", "ZIDUDIRE.bundle/gifts/voucher_gift_progressbg"},
        {"ZIDUDIRE.bundle/gifts/card_process", "ZIDUDIRE.bundle/gifts/card_processbg"},
        {"ZIDUDIRE.bundle/gifts/Infinite_process", "ZIDUDIRE.bundle/gifts/Infinite_processimg"},
        // highlighted and plain tiles
        {"ZIDUDIRE.bundle/mall/bg_reitem_select", "ZIDUDIRE.bundle/mall/bg_reitem_normal"},
        {"ZIDUDIRE.bundle/portrait/bg_reitem_select", "ZIDUDIRE.bundle/portrait/bg_reitem_normal"},
        {"ZIDUDIRE.bundle/mall/frame_specialitem", "ZIDUDIRE.bundle/mall/frame_item"},
    };
    // About a tenth of the colour range: a difference seen at a glance, not a few pixels.
    constexpr double kVisible = 25;
    for (const auto& [one, other] : pairs) {
        EXPECT_GT(distance(lookOf(one), lookOf(other)), kVisible) << one << " / " << other;
    }
}

TEST_F(Art, UprightBarsAreDrawnUpright) {
    for (const char* name : {"ZIDUDIRE.bundle/portrait/progress_super", "ZIDUDIRE.bundle/portrait/progress_super_bg"}) {
        const Look look = lookOf(name);
        EXPECT_GT(look.height, 4 * look.width) << name;
    }
}

// A stretchable picture grows only in the columns between its caps: each row there is one colour,
// so a wider cell shows no smeared marks.
TEST_F(Art, StretchedMiddlesArePlain) {
    struct Stretch {
        const char* name;
        double left, right;  // cap widths in points, as the screens set them
    };
    const Stretch stretches[] = {{"DERIR.bundle/tn_su_couponCellBg", 36, 179},
                                 {"DERIR.bundle/tn_tab_myCouponBg0", 226, 18},
                                 {"DERIR.bundle/tn_tab_myCouponBg1", 226, 18}};
    for (const auto& [name, left, right] : stretches) {
        const Look look = lookOf(name);
        ASSERT_TRUE(look.bitmap) << name;
        const plat::Bitmap& b = *look.bitmap;
        const int x0 = static_cast<int>(left * 2), x1 = b.width - static_cast<int>(right * 2);
        ASSERT_LT(x0, x1) << name;
        int worst = 0;
        for (int y = 0; y < b.height; ++y) {
            const std::uint8_t* row = b.pixels.data() + static_cast<std::size_t>(y) * b.stride;
            for (int x = x0; x < x1; ++x) {
                for (int c = 0; c < 4; ++c)
                    worst = std::max(worst, std::abs(row[4 * x + c] - row[4 * x0 + c]));
            }
        }
        EXPECT_LE(worst, 2) << name;
    }
}

// Every picture comes from a source that writes no name on it, rendered at twice its size in points.
TEST_F(Art, PicturesAreTheirSourcesRendered) {
    const fs::path sources = sourceRoot() / "tools/art/svg";
    const std::regex size(R"re(<svg[^>]* width="([0-9.]+)" height="([0-9.]+)")re");
    const std::regex words(R"re(<text[^>]*>([^<]*)</text>)re");
    const std::regex latin("[A-Za-z_]{2,}");
    int pictures = 0;
    for (const char* bundle : {"ZIDUDIRE.bundle", "DERIR.bundle"}) {
        for (const auto& entry : fs::recursive_directory_iterator(sourceRoot() / "resources" / bundle)) {
            if (entry.path().extension() != ".png") continue;
            ++pictures;
            const fs::path rel = fs::relative(entry.path(), sourceRoot() / "resources");
            std::string stem = rel.string();
            stem = stem.substr(0, stem.size() - std::string("@2x.png").size());
            const std::string svg = readText(sources / (stem + ".svg"));
            std::smatch m;
            ASSERT_TRUE(std::regex_search(svg, m, size)) << "no source for " << rel;
            const Look look = lookOf(stem);
            EXPECT_EQ(look.width, std::lround(std::stod(m[1]) * 2)) << rel;
            EXPECT_EQ(look.height, std::lround(std::stod(m[2]) * 2)) << rel;
            for (auto it = std::sregex_iterator(svg.begin(), svg.end(), words); it != std::sregex_iterator(); ++it) {
                const std::string text = (*it)[1];
                EXPECT_FALSE(std::regex_search(text, latin)) << rel << " writes \"" << text << "\"";
            }
        }
    }
    EXPECT_GT(pictures, 200);
}

// A window's or pop-up's declared border is where its picture is drawn: the clear margin around it
// is clear, so the screens' check of the border on the screen checks what a player sees.
TEST_F(Art, DeclaredBordersAreWhatIsDrawn) {
    const std::regex declared(R"re(data-border="([-0-9.]+) ([-0-9.]+) ([-0-9.]+) ([-0-9.]+)")re");
    int frames = 0;
    for (const auto& entry : fs::recursive_directory_iterator(sourceRoot() / "tools/art/svg/ZIDUDIRE.bundle")) {
        if (entry.path().extension() != ".svg") continue;
        const std::string svg = readText(entry.path());
        std::smatch m;
        if (!std::regex_search(svg, m, declared)) continue;
        ++frames;
        std::string stem = fs::relative(entry.path(), sourceRoot() / "tools/art/svg").string();
        stem = stem.substr(0, stem.size() - std::string(".svg").size());
        const Look look = lookOf(stem);
        ASSERT_TRUE(look.bitmap) << stem;
        const plat::Bitmap& b = *look.bitmap;
        int x0 = b.width, y0 = b.height, x1 = 0, y1 = 0;  // the drawn pixels' box
        for (int y = 0; y < b.height; ++y) {
            for (int x = 0; x < b.width; ++x) {
                if (b.pixels[static_cast<std::size_t>(y) * b.stride + 4 * x + 3] < 16) continue;
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
            }
        }
        const double bx = std::stod(m[1]) * 2, by = std::stod(m[2]) * 2;
        const double bw = std::stod(m[3]) * 2, bh = std::stod(m[4]) * 2;
        EXPECT_NEAR(x0, bx, 2) << stem;
        EXPECT_NEAR(y0, by, 2) << stem;
        EXPECT_NEAR(x1, bx + bw, 2) << stem;
        EXPECT_NEAR(y1, by + bh, 2) << stem;
    }
    EXPECT_GT(frames, 10);
}

// The catalogue's check of art of its own: a name whose file another name loads byte for byte is
// told, with every such name, unless the docs' list has the two as one thing; files alike but for
// their size or one byte are not twins.
TEST_F(Art, NamesLoadingTheSameBytesAreToldUnlessListedAsOneThing) {
    test::TempDir root;
    const auto put = [&](const std::string& name, const std::string& bytes) {
        fs::create_directories((root.path() / name).parent_path());
        std::ofstream(root.path() / name, std::ios::binary) << bytes;
    };
    put("gifts/logo@2x.png", "panel");
    put("gifts/frame@2x.png", "panel");
    put("mall/close@2x.png", "panel");
    put("portrait/close@2x.png", "panel");
    put("gifts/coin@2x.png", "panes");
    put("gifts/tray@2x.png", "panel!");
    std::ofstream(root.path() / "doc.md") << "| gifts/logo | no list before the mark |\n|---|---|\n"
                                          << "<!-- art names that are one thing -->\n\n"
                                          << "  | art names | one thing |\n  |---|---|\n"
                                          << "  | mall/close, portrait/close, DERIR.bundle/x | the close button |\n"
                                          << "\n| gifts/logo, gifts/frame | after the table: not read |\n";
    const test::OneThing oneThing = test::readOneThing(root.path() / "doc.md");
    ASSERT_EQ(oneThing,
              (test::OneThing{{"ZIDUDIRE.bundle/mall/close", "ZIDUDIRE.bundle/portrait/close", "DERIR.bundle/x"}}));
    const test::OneThing closes{{"mall/close", "portrait/close"}};
    struct Case {
        const char* file;
        std::vector<std::string> twins;
    };
    const Case cases[] = {
        {"gifts/logo@2x.png", {"gifts/frame", "mall/close", "portrait/close"}},
        {"mall/close@2x.png", {"gifts/frame", "gifts/logo"}},
        {"gifts/coin@2x.png", {}},
        {"gifts/tray@2x.png", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(test::artTwins(root.path(), root.path() / c.file, closes), c.twins) << c.file;
}

// Every name the art docs list as one thing is art the client has.
TEST_F(Art, TheListOfArtThatIsOneThingNamesArt) {
    const test::OneThing oneThing = test::readOneThing(sourceRoot() / "docs/areas/platform.md");
    EXPECT_GT(oneThing.size(), 10u);
    for (const auto& group : oneThing) {
        EXPECT_GE(group.size(), 2u);
        for (const auto& name : group)
            EXPECT_TRUE(fs::exists(sourceRoot() / "resources" / (name + "@2x.png"))) << name;
    }
}

}  // namespace art_test
