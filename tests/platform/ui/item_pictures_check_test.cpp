// The screen catalogue's check that items are drawn with their pictures: a mall page's image that
// asked for an item picture and shows none is reported (no address, a failed load), one that
// arrived or art set directly is not, and neither are pictures outside the mall's pages or hidden.
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "platform/ui/image_loader.h"
#include "platform/ui/image_view.h"
#include "support/item_pictures.h"
#include "support/test_env.h"
#include "support/test_paths.h"

namespace {

class Tile : public plat::View {
public:
    using View::View;
    std::string className() const override { return "KXTestTile"; }
};

// Serves the coin icon at any address naming it; every other address fails.
class CoinOnly final : public plat::ImageFetcher {
public:
    void fetch(const std::string& url, std::function<void(plat::Result<std::vector<std::uint8_t>>)> done) override {
        if (url.find("coin") == std::string::npos) {
            done(plat::Error{404, "no picture"});
            return;
        }
        std::ifstream in(std::filesystem::path(test::scenariosDir()) / ".." / "items" / "coin.png", std::ios::binary);
        done(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}));
    }
};

class ItemPicturesCheckTest : public test::EnvTest {
protected:
    void SetUp() override {
        plat::ImageLoader::shared().setDiskCacheDirectory("");
        plat::ImageLoader::shared().setFetcher(std::make_shared<CoinOnly>());
    }
    void TearDown() override { plat::ImageLoader::shared().resetForTesting(); }
    std::shared_ptr<plat::ImageView> icon(plat::View& on, double x) {
        auto view = std::make_shared<plat::ImageView>(plat::Rect{x, 10, 40, 40});
        on.addSubview(view);
        return view;
    }
};

TEST_F(ItemPicturesCheckTest, ReportsMallPicturesThatShowNoItem) {
    auto page = std::make_shared<Tile>(plat::Rect{0, 0, 300, 60});
    icon(*page, 0)->setImageWithURL("");
    icon(*page, 50)->setImageWithURL("http://127.0.0.1:9/images/items/none.png");
    icon(*page, 100)->setImageWithURL("http://127.0.0.1:9/images/items/coin.png");
    auto art = icon(*page, 150);
    art->setImageWithURL("");
    art->setImage(plat::Image::withColor(plat::Color::whiteColor(), {40, 40}));
    auto hidden = icon(*page, 200);
    hidden->setImageWithURL("");
    hidden->setHidden(true);
    ASSERT_TRUE(env.runUntilIdle());

    const auto missing = test::missingItemPictures(*page);
    ASSERT_EQ(missing.size(), 2u);
    EXPECT_NE(missing[0].find("KXTestTile (0, 10, 40, 40): no item picture (no address)"), std::string::npos)
        << missing[0];
    EXPECT_NE(missing[1].find("from http://127.0.0.1:9/images/items/none.png"), std::string::npos) << missing[1];

    // Outside the mall's pages an image without its picture is not an item's.
    auto other = std::make_shared<plat::View>(plat::Rect{0, 0, 100, 60});
    icon(*other, 0)->setImageWithURL("");
    EXPECT_TRUE(test::missingItemPictures(*other).empty());
}

}  // namespace
