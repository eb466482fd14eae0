// Images: named bundle art and its scale variants, header sizes, decoding, and the remote image
// loader (one download per address, memory and disk caches, http(s) only, placeholders, a reused
// view that asked for another image meanwhile) with a fake fetcher.
#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "platform/render/render.h"
#include "platform/ui/application.h"
#include "platform/ui/image.h"
#include "platform/ui/image_loader.h"
#include "platform/ui/image_view.h"
#include "support/temp_dir.h"
#include "support/test_env.h"
#include "support/ui_driver.h"

namespace image_test {

using namespace plat;
namespace fs = std::filesystem;

// Checks image lookup, decoding and loading with pictures made in memory, so no network is needed.
// Small one-colour PNGs serve as art files, as decoder input and as download bodies, and their
// differing sizes tell which picture arrived. In the loader tests a request waits in the fake
// fetcher until the test answers it, and the event loop is run before the answer, so the request
// gets there, and after it, so the result reaches the view or callback. The loader, the image
// cache and the application are shared objects, so the fixture resets them around each test.
std::vector<std::uint8_t> pngBytes(int w, int h, double r, double g, double b) {
    // Painting with an RGB source gives full alpha, so the pixels of a decoded picture can be
    // compared as opaque colours.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::vector<std::uint8_t> out;
    // Cairo hands over the PNG in pieces, so the callback appends each one to the vector passed as
    // its closure.
    cairo_surface_write_to_png_stream(
        s,
        [](void* closure, const unsigned char* data, unsigned int length) {
            auto* v = static_cast<std::vector<std::uint8_t>*>(closure);
            v->insert(v->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &out);
    cairo_surface_destroy(s);
    return out;
}

void writeFile(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(p.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the bytes are in the
    // file when the function returns and a test can load it straight away.
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Holds every request until the test answers it.
class FakeFetcher : public ImageFetcher {
public:
    // Only stores the request. The callback runs when answer() is called for the same address,
    // which lets a test choose the order in which downloads finish.
    void fetch(const std::string& url, std::function<void(Result<std::vector<std::uint8_t>>)> done) override {
        std::lock_guard lock(mutex);
        pending.emplace_back(url, std::move(done));
    }
    // Counts requests still waiting, not all that were ever made, because answer() removes what it
    // answers. A count of 1 after an answer therefore means that a new request came in.
    std::size_t count(const std::string& url) {
        std::lock_guard lock(mutex);
        std::size_t n = 0;
        for (auto& p : pending)
            n += p.first == url;
        return n;
    }
    // Answers every pending request for the address.
    void answer(const std::string& url, Result<std::vector<std::uint8_t>> body) {
        // The callbacks are moved out under the lock and called after it is released. A callback
        // that led to another fetch() would otherwise lock the same non-recursive mutex again on
        // this thread.
        std::vector<std::function<void(Result<std::vector<std::uint8_t>>)>> done;
        {
            std::lock_guard lock(mutex);
            for (auto it = pending.begin(); it != pending.end();) {
                if (it->first == url) {
                    done.push_back(std::move(it->second));
                    // Erasing invalidates the iterator, so the loop goes on from the one that
                    // erase() returns.
                    it = pending.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (auto& d : done)
            d(body);
    }
    // Guards the list of pending requests below.
    std::mutex mutex;
    std::vector<std::pair<std::string, std::function<void(Result<std::vector<std::uint8_t>>)>>> pending;
};

class ImageTest : public ::testing::Test {
protected:
    // The image cache is emptied so that a name looked up by an earlier test is resolved afresh,
    // and the fake fetcher is put in after the loader has been reset.
    void SetUp() override {
        render::install();
        Application::shared().resetForTesting();
        ImageLoader::shared().resetForTesting();
        Image::clearCache();
        dir = tmp.path();
        fetcher = std::make_shared<FakeFetcher>();
        ImageLoader::shared().setFetcher(fetcher);
    }
    // Clears the resource root as well, since one test points it at the temporary directory that
    // belongs to this fixture.
    void TearDown() override {
        ImageLoader::shared().resetForTesting();
        Image::setResourceRoot({});
        Application::shared().resetForTesting();
    }
    test::TestEnv env;
    test::TempDir tmp;
    fs::path dir;
    std::shared_ptr<FakeFetcher> fetcher;
};

TEST_F(ImageTest, NamedArtFromTheBundles) {
    auto close = Image::named("ZIDUDIRE.bundle/gifts/main_close");
    ASSERT_NE(close, nullptr);
    // Comparing the shared pointers tests identity: two lookups of one name must give the same
    // object, not just equal pictures.
    EXPECT_EQ(Image::named("ZIDUDIRE.bundle/gifts/main_close.png"),
              Image::named("ZIDUDIRE.bundle/gifts/main_close.png"));
    EXPECT_EQ(Image::named("ZIDUDIRE.bundle/gifts/main_close"), close);  // cached
    EXPECT_GT(close->size().width, 0);
    ASSERT_NE(close->bitmap(), nullptr);
    EXPECT_EQ(close->bitmap()->width, close->pixelWidth());
    EXPECT_NE(Image::named("DERIR.bundle/tn_suIcon_right.png"), nullptr);
    // An unknown name and an empty one both give null.
    EXPECT_EQ(Image::named("ZIDUDIRE.bundle/gifts/no_such_art"), nullptr);
    EXPECT_EQ(Image::named(""), nullptr);
}

TEST_F(ImageTest, EveryArtNameTheScreensUseExists) {
    // A sample across folders and both bundles, including names built from formats.
    const char* names[] = {
        "ZIDUDIRE.bundle/gifts/bg_supergifts",
        "ZIDUDIRE.bundle/portrait/bg_supergifts",
        "ZIDUDIRE.bundle/mall/bgcon_supermall",
        "ZIDUDIRE.bundle/gifts/fontchange",
        "ZIDUDIRE.bundle/gifts/Infinite_start6",
        "ZIDUDIRE.bundle/luck/btn_luck",
        "ZIDUDIRE.bundle/age16",
        "ZIDUDIRE.bundle/gifts/time_btn_disabled",
        "ZIDUDIRE.bundle/mall/frame_turnable_choose",
        "DERIR.bundle/tn_tab_ping_good0.png",
        "DERIR.bundle/tn_tab_ping_gold3.png",
        "DERIR.bundle/TN_nav_back.png",
        "DERIR.bundle/tn_tabbar_five1",
    };
    // A plain expectation lets the loop go on, so one run reports every missing name.
    for (const char* n : names)
        EXPECT_NE(Image::named(n), nullptr) << n;
}

// The variants hold 10 × 8, 20 × 16 and 30 × 30 pixels. Divided by the scale in their names, both
// tiles measure 10 × 8 points and the last one 10 × 10, so it is scale() that shows which tile was
// picked.
TEST_F(ImageTest, ScaleVariantsFollowTheScreen) {
    writeFile(dir / "art" / "tile.png", pngBytes(10, 8, 1, 0, 0));
    writeFile(dir / "art" / "tile@2x.png", pngBytes(20, 16, 0, 1, 0));
    writeFile(dir / "art" / "only3@3x.png", pngBytes(30, 30, 0, 0, 1));
    Image::setResourceRoot(dir.string());
    struct Case {
        double screenScale;
        const char* name;
        Size points;
        double scale;
    };
    // The first two cases have an exact match. With no @3x tile, a screen of scale 3 takes the @2x
    // one, and a name that has only an @3x file uses it even on a screen of scale 2.
    const Case cases[] = {
        {2, "art/tile", {10, 8}, 2},
        {1, "art/tile", {10, 8}, 1},
        {3, "art/tile", {10, 8}, 2},
        {2, "art/only3", {10, 10}, 3},
    };
    for (const Case& c : cases) {
        // The same name is looked up at three screen scales without clearing the cache, so a tile
        // found for one scale must not be handed back for another that has a better match.
        test::UiDriver::setScreen({375, 667}, c.screenScale, InterfaceOrientation::Portrait);
        auto img = Image::named(c.name);
        ASSERT_NE(img, nullptr) << c.name;
        EXPECT_EQ(img->size(), c.points) << c.name << " @" << c.screenScale;
        EXPECT_EQ(img->scale(), c.scale);
    }
}

TEST_F(ImageTest, HeaderSizesAndDecoding) {
    const auto png = pngBytes(7, 5, 1, 1, 0);
    EXPECT_EQ(imagePixelSizeFromHeader(png), (std::pair<int, int>(7, 5)));
    // The smallest GIF: 1 × 1.
    const std::vector<std::uint8_t> gif = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                                           0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04,
                                           0x00, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01,
                                           0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
    EXPECT_EQ(imagePixelSizeFromHeader(gif), (std::pair<int, int>(1, 1)));
    auto gifImage = decodeDownloadedImage(gif);
    ASSERT_NE(gifImage, nullptr);
    ASSERT_NE(gifImage->bitmap(), nullptr);
    // One pixel at four bytes.
    EXPECT_EQ(gifImage->bitmap()->pixels.size(), 4u);
    // JPEG start of frame: 300 × 200.
    const std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xC0, 0x00, 0x11,
                                            0x08, 0x00, 0xC8, 0x01, 0x2C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(imagePixelSizeFromHeader(jpeg), (std::pair<int, int>(300, 200)));
    // Data in no known format gives an empty optional, not a size of zero.
    EXPECT_FALSE(
        imagePixelSizeFromHeader(std::vector<std::uint8_t>{'<', 'h', 't', 'm', 'l', '>', 0, 0, 0, 0}).has_value());
    EXPECT_EQ(Image::fromData({'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}), nullptr);
    auto decoded = Image::fromData(png, 2);
    ASSERT_NE(decoded, nullptr);
    // At scale 2 the 7 × 5 pixels become 3.5 × 2.5 points; the size is not rounded to whole
    // points.
    EXPECT_EQ(decoded->size(), (Size{3.5, 2.5}));
    auto bm = decoded->bitmap();
    ASSERT_NE(bm, nullptr);
    // Pixels are read as native 32-bit words with alpha in the top byte, so opaque yellow is
    // 0xFFFFFF00 whatever the byte order of the machine.
    EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(bm->pixels.data())[0], 0xFFFFFF00u);
    // A truncated PNG has a size but no pixels.
    auto broken = Image::fromData(std::vector<std::uint8_t>(png.begin(), png.begin() + 40));
    ASSERT_NE(broken, nullptr);
    // A non-null image is thus no promise of pixels, and code that draws one has to check bitmap()
    // too.
    EXPECT_EQ(broken->bitmap(), nullptr);
}

TEST_F(ImageTest, AnAnimatedGifKeepsEveryFrameOfOneLoop) {
    // 1 x 1, red, black, red, 0.1 s each; with and without the looping extension (the decoder
    // shows every frame in the one picture it reuses, so the frames are counted from the data).
    const std::vector<std::uint8_t> loop = {0x21, 0xFF, 0x0B, 'N', 'E',  'T',  'S',  'C',  'A', 'P',
                                            'E',  '2',  '.',  '0', 0x03, 0x01, 0x00, 0x00, 0x00};
    for (const bool looping : {true, false}) {
        SCOPED_TRACE(looping);
        std::vector<std::uint8_t> gif = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00,
                                         0x80, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00};
        // The extension goes between the header and the first frame, so the two runs differ in
        // nothing else.
        if (looping) gif.insert(gif.end(), loop.begin(), loop.end());
        for (const std::uint8_t pixel : {0x44, 0x4C, 0x44}) {
            const std::vector<std::uint8_t> frame = {0x21, 0xF9, 0x04, 0x00, 0x0A,  0x00, 0x00, 0x00,
                                                     0x2C, 0x00, 0x00, 0x00, 0x00,  0x01, 0x00, 0x01,
                                                     0x00, 0x00, 0x02, 0x02, pixel, 0x01, 0x00};
            gif.insert(gif.end(), frame.begin(), frame.end());
        }
        gif.push_back(0x3B);
        auto image = decodeDownloadedImage(gif);
        ASSERT_NE(image, nullptr);
        // The first and third frames look alike, yet both must be kept, and looping must not add
        // repeats of them.
        ASSERT_EQ(image->frames().size(), 3u);
        // Three delays of 0.1 s are added up in floating point, hence the tolerance.
        EXPECT_NEAR(image->duration(), 0.3, 1e-9);
        std::vector<std::uint32_t> pixels;
        // Reading the pixels after all frames are decoded shows that each frame kept its own
        // picture; frames sharing one buffer would all show the last colour.
        for (const auto& f : image->frames()) {
            ASSERT_NE(f->bitmap(), nullptr);
            pixels.push_back(*reinterpret_cast<const std::uint32_t*>(f->bitmap()->pixels.data()));
        }
        EXPECT_EQ(pixels, (std::vector<std::uint32_t>{0xFFFF0000, 0xFF000000, 0xFFFF0000}));
    }
}

TEST_F(ImageTest, OneDownloadPerAddressThenTheMemoryCache) {
    const std::string url = "https://cdn.example.com/icon/1.png";
    auto a = std::make_shared<ImageView>(), b = std::make_shared<ImageView>();
    auto placeholder = Image::withColor(Color::gray());
    // Both views ask before the event loop runs, so the second request has to join the first while
    // that is still unanswered.
    a->setImageWithURL(url, placeholder);
    b->setImageWithURL(url, placeholder);
    EXPECT_EQ(a->image(), placeholder);  // at once
    env.runUntilIdle();
    EXPECT_EQ(fetcher->count(url), 1u);
    fetcher->answer(url, pngBytes(4, 4, 1, 0, 0));
    env.runUntilIdle();
    ASSERT_NE(a->image(), placeholder);
    // The two views share one image object.
    EXPECT_EQ(a->image(), b->image());
    EXPECT_EQ(a->image()->size(), (Size{4, 4}));
    // Cached in memory: handed over at once, no new download.
    auto c = std::make_shared<ImageView>();
    c->setImageWithURL(url, placeholder);
    // The loop is not run between the call and this check, so a memory hit must set the image
    // within the call itself.
    EXPECT_EQ(c->image(), a->image());
    // The fake's list is empty by now, so the loader's own running total is the one that shows
    // there was a single download.
    EXPECT_EQ(ImageLoader::shared().fetchCount(), 1u);
}

TEST_F(ImageTest, DiskCacheSurvivesTheMemoryCache) {
    ImageLoader::shared().setDiskCacheDirectory((dir / "cache").string());
    const std::string url = "http://cdn.example.com/icon/2.png";
    bool ok = false;
    ImageLoader::shared().loadImage(url,
                                    [&](std::shared_ptr<Image> img, std::optional<Error>) { ok = img != nullptr; });
    env.runUntilIdle();
    fetcher->answer(url, pngBytes(6, 6, 0, 0, 1));
    env.runUntilIdle();
    EXPECT_TRUE(ok);
    EXPECT_TRUE(fs::is_regular_file(ImageLoader::shared().diskPathFor(url)));
    // With memory emptied and nothing answered by the fetcher from here on, the second load can
    // get its picture only from the disk file.
    ImageLoader::shared().clearMemory();
    std::shared_ptr<Image> again;
    ImageLoader::shared().loadImage(url, [&](std::shared_ptr<Image> img, std::optional<Error>) { again = img; });
    env.runUntilIdle();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->size(), (Size{6, 6}));
    EXPECT_EQ(ImageLoader::shared().fetchCount(), 1u);
    // A damaged cache file is dropped and fetched again.
    ImageLoader::shared().clearMemory();
    // Memory was cleared just before; otherwise the image held there would answer and the damaged
    // file would not be read.
    writeFile(ImageLoader::shared().diskPathFor(url), {'x', 'y'});
    ImageLoader::shared().loadImage(url, [](std::shared_ptr<Image>, std::optional<Error>) {});
    env.runUntilIdle();
    // The first request left the list when it was answered, so this one is the new download.
    EXPECT_EQ(fetcher->count(url), 1u);
}

TEST_F(ImageTest, OnlyHttpAddressesAreLoaded) {
    auto placeholder = Image::withColor(Color::gray());
    // The list includes a string that is no address at all and a scheme that merely begins with
    // "http", so a check of the first four letters would not be enough.
    for (const char* url :
         {"file:///etc/passwd", "ftp://example.com/a.png", "javascript:alert(1)", "(null)", "httpx://a"}) {
        auto v = std::make_shared<ImageView>();
        // Left empty until the callback runs, so comparing it with false also proves that the
        // refusal was reported.
        std::optional<bool> outcome;
        v->setImageWithURL(url, placeholder, [&](std::shared_ptr<Image>, bool ok) { outcome = ok; });
        env.runUntilIdle();
        EXPECT_EQ(v->image(), placeholder) << url;
        EXPECT_EQ(outcome, false) << url;
    }
    // The refusals came from the loader itself: no request got as far as the fetcher.
    EXPECT_TRUE(fetcher->pending.empty());
    // An empty address keeps the placeholder without asking anyone.
    auto v = std::make_shared<ImageView>();
    v->setImageWithURL("", placeholder);
    EXPECT_EQ(v->image(), placeholder);
}

TEST_F(ImageTest, FailuresKeepThePlaceholderAndAreNotCached) {
    ImageLoader::shared().setDiskCacheDirectory((dir / "cache").string());
    auto placeholder = Image::withColor(Color::gray());
    const std::string html = "https://cdn.example.com/not-an-image";
    const std::string missing = "https://cdn.example.com/missing.png";
    auto v1 = std::make_shared<ImageView>(), v2 = std::make_shared<ImageView>();
    std::optional<bool> ok1, ok2;
    v1->setImageWithURL(html, placeholder, [&](std::shared_ptr<Image>, bool ok) { ok1 = ok; });
    v2->setImageWithURL(missing, placeholder, [&](std::shared_ptr<Image>, bool ok) { ok2 = ok; });
    env.runUntilIdle();
    // Two different failures follow: a download that succeeds but whose body is not an image, and
    // one that ends in an error.
    fetcher->answer(html, std::vector<std::uint8_t>{'<', 'h', 't', 'm', 'l', '>'});
    fetcher->answer(missing, Error{404, "HTTP 404"});
    env.runUntilIdle();
    EXPECT_EQ(ok1, false);
    EXPECT_EQ(ok2, false);
    EXPECT_EQ(v1->image(), placeholder);
    EXPECT_EQ(v2->image(), placeholder);
    // The body did arrive, but bytes that do not decode must not be stored, or later loads would
    // find them on disk.
    EXPECT_FALSE(fs::exists(ImageLoader::shared().diskPathFor(html)));
    // Asked again, it is fetched again.
    v1->setImageWithURL(html, placeholder);
    env.runUntilIdle();
    EXPECT_EQ(fetcher->count(html), 1u);
}

TEST_F(ImageTest, AReusedViewShowsTheImageAskedForLast) {
    // A reused cell asks for A, then (rebound) for B; A's answer comes last and must not win.
    auto cell = std::make_shared<ImageView>();
    cell->setImageWithURL("https://cdn.example.com/a.png");
    // The second call replaces the address the view is waiting for, although the first request
    // stays pending in the fetcher.
    cell->setImageWithURL("https://cdn.example.com/b.png");
    env.runUntilIdle();
    fetcher->answer("https://cdn.example.com/b.png", pngBytes(2, 2, 0, 1, 0));
    env.runUntilIdle();
    ASSERT_NE(cell->image(), nullptr);
    EXPECT_EQ(cell->image()->size(), (Size{2, 2}));
    // The late picture is 9 × 9 and the right one 2 × 2, so the size alone shows whether the old
    // answer got in.
    fetcher->answer("https://cdn.example.com/a.png", pngBytes(9, 9, 1, 0, 0));
    env.runUntilIdle();
    EXPECT_EQ(cell->image()->size(), (Size{2, 2}));
    EXPECT_EQ(cell->imageURL(), "https://cdn.example.com/b.png");
    // A view gone before its answer is left alone.
    auto gone = std::make_shared<ImageView>();
    gone->setImageWithURL("https://cdn.example.com/c.png");
    env.runUntilIdle();
    // The view is destroyed while its request is pending. Nothing is compared afterwards; the test
    // passes if delivering the answer does no harm.
    gone.reset();
    fetcher->answer("https://cdn.example.com/c.png", pngBytes(2, 2, 0, 1, 0));
    env.runUntilIdle();
}

TEST_F(ImageTest, CancelledLoadsGetNoAnswer) {
    int answers = 0;
    // Both loads ask for the same address, but only the first token is kept and cancelled. The
    // second caller must still get its answer, so cancelling removes one listener and not the
    // shared download.
    const auto token = ImageLoader::shared().loadImage(
        "https://cdn.example.com/d.png", [&](std::shared_ptr<Image>, std::optional<Error>) { ++answers; });
    ImageLoader::shared().loadImage("https://cdn.example.com/d.png",
                                    [&](std::shared_ptr<Image>, std::optional<Error>) { ++answers; });
    ImageLoader::shared().cancel(token);
    env.runUntilIdle();
    fetcher->answer("https://cdn.example.com/d.png", pngBytes(2, 2, 0, 1, 0));
    env.runUntilIdle();
    EXPECT_EQ(answers, 1);
}

TEST_F(ImageTest, MemoryCacheDropsTheLeastRecentlyUsed) {
    // The limit counts decoded bytes, not PNG bytes: 10 × 10 pixels at 4 bytes make 400 per image,
    // so 800 holds two and a third must push one out.
    ImageLoader::shared().setMemoryCacheLimit(2 * 10 * 10 * 4);  // two 10 × 10 images
    // Each load is finished before the next begins, which fixes the order of use: 1 is older than
    // 2.
    for (const char* url : {"https://x/1", "https://x/2"}) {
        ImageLoader::shared().loadImage(url, [](auto, auto) {});
        env.runUntilIdle();
        fetcher->answer(url, pngBytes(10, 10, 1, 0, 0));
        env.runUntilIdle();
    }
    // Looking an image up counts as using it. Without this line image 1 would be the oldest and
    // would be dropped in place of 2 when 3 arrives.
    EXPECT_NE(ImageLoader::shared().memoryCachedImage("https://x/1"), nullptr);  // now the most recent
    ImageLoader::shared().loadImage("https://x/3", [](auto, auto) {});
    env.runUntilIdle();
    fetcher->answer("https://x/3", pngBytes(10, 10, 1, 0, 0));
    env.runUntilIdle();
    EXPECT_NE(ImageLoader::shared().memoryCachedImage("https://x/1"), nullptr);
    EXPECT_EQ(ImageLoader::shared().memoryCachedImage("https://x/2"), nullptr);
    EXPECT_NE(ImageLoader::shared().memoryCachedImage("https://x/3"), nullptr);
}

}  // namespace image_test
