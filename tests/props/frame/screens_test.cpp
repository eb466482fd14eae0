// The screen catalogue's mall frame pieces: the four base pages (with the texts, daily gift and
// notice a page gives them, and ended), a row of item tiles and a shown tooltip, in the
// orientations each has. The pictures are for people; the checks are on the view tree.
#include <gtest/gtest.h>

#include <optional>

#include "kit/scaling.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/window.h"
#include "props/frame/float_tip_view.h"
#include "props/frame/props_button.h"
#include "support/frame_fixture.h"
#include "support/loopback_pictures.h"
#include "support/operator_sim_fixture.h"
#include "support/screen_catalogue.h"

namespace frame_test {
namespace screens_test {

using test::ScreenCatalogue;

// Goes into a different label in each orientation: the landscape mall page has its tip at the top,
// the portrait one at the bottom.
const char* kTipText = "每日 0 点刷新，奖励通过邮件发放，请注意查收";

// The parameter is the orientation. Each test body runs once per orientation and picks classes,
// art and boxes by landscape().
class FrameScreens : public FrameTest, public ::testing::WithParamInterface<plat::InterfaceOrientation> {
protected:
    // The screen is staged before the body runs, because f() and panel() read their factors from
    // it.
    void SetUp() override { stageCatalogue(GetParam()); }
    bool landscape() const { return plat::isLandscape(GetParam()); }
    double f() const { return landscape() ? scaling::landscapeScale() : scaling::portraitScale(); }

    // A prize whose icon the simulator serves.
    Items prize(const std::string& name, std::int64_t amount, const std::string& desc) {
        // The address depends on the running simulator, so it is asked of sim_ for each item and
        // not written as a constant.
        Items item;
        item.name = name;
        item.amount = amount;
        item.desc = desc;
        item.icon = sim_.url(test::itemIcon(name));
        return item;
    }

    // The mall window's art box, centred, holding the content area at the window's place for it.
    std::shared_ptr<plat::ImageView> panel(const char* art, const plat::Rect& canvas) {
        // `canvas` is in design units within the orientation's box, so it is scaled and then moved
        // by the box's origin. The landscape gifts area, for example, runs from 97 to 97 + 570 =
        // 667, the full width of the landscape canvas.
        const plat::Size screen = plat::Screen::main().bounds().size;
        const plat::Rect box = landscape() ? scaling::landscapeBox(screen) : scaling::portraitBox(screen);
        auto view = std::make_shared<plat::ImageView>(plat::Image::named(art));
        // Switched on so that touches can reach the table that is placed on the image.
        view->setUserInteractionEnabled(true);
        view->setFrame({box.origin.x + canvas.origin.x * f(), box.origin.y + canvas.origin.y * f(),
                        canvas.size.width * f(), canvas.size.height * f()});
        window()->addSubview(view);
        return view;
    }

    // A content table with its page, on the panel: over all of it, or at `box` (design units) where
    // the window puts its table.
    template <class Controller>
    std::shared_ptr<KXJHActivityPageCell> page(const std::shared_ptr<plat::View>& on,
                                               const std::shared_ptr<Controller>& controller, const std::string& id,
                                               const KXJHActivityData& data,
                                               const std::optional<plat::Rect>& box = std::nullopt) {
        // The callers pass a temporary pointer, and what comes back is the cell, not the
        // controller. Without this list the controller could be gone as soon as the call ends,
        // while its table is still on the panel.
        controllers_.push_back(controller);
        auto table = controller->tableView();
        // `box` is scaled here, whereas the panel's bounds are already in points and are used as
        // they are.
        table->setFrame(
            box ? plat::Rect{box->origin.x * f(), box->origin.y * f(), box->size.width * f(), box->size.height * f()}
                : on->bounds());
        on->addSubview(table);
        // Gift controllers take a third argument when binding and the mall ones do not. The choice
        // must be made at compile time: with a plain if, both calls would have to compile for each
        // controller type.
        if constexpr (std::is_base_of_v<KXJHGiftContentController, Controller>) {
            controller->bindViewWithEvent(id, data, 0);
        } else {
            controller->bindViewWithEvent(id, data);
        }
        // The table builds its cells during layout, so the row is asked for afterwards. A row that
        // is missing or of another class comes back as null, which the callers check.
        table->layoutIfNeeded();
        return std::dynamic_pointer_cast<KXJHActivityPageCell>(table->cellForRowAtIndexPath({0, 0}));
    }
    void write(const std::string& screenClass, const std::string& state) {
        // The check is not fatal, so a picture that cannot be written does not stop the remaining
        // checks of the test.
        EXPECT_FALSE(ScreenCatalogue::write(screenClass, state, GetParam()).empty());
    }

    std::vector<std::shared_ptr<plat::ViewController>> controllers_;
    test::OperatorSimServer sim_;
};

TEST_P(FrameScreens, GiftBasePage) {
    const std::string base = landscape() ? "KXRightViewCell" : "KXPorContentGiftCell";
    // The page class for event 8 is registered before page() binds that event. Each orientation
    // has its own class name, and here each stands for a page built directly on the base cell
    // under test.
    if (landscape()) {
        KXJHPageClasses::registerPage<ContractPage<KXRightViewCell>>("KXOnlineWelfareCell", {8});
    } else {
        KXJHPageClasses::registerPage<ContractPage<KXPorContentGiftCell>>("KXPorOnlineWelfareCell", {8});
    }
    auto on = landscape() ? panel("ZIDUDIRE.bundle/gifts/bg_supergifts", {97, 4, 570, 367})
                          : panel("ZIDUDIRE.bundle/portrait/bg_supergifts", {5, 71, 365, 525});
    std::shared_ptr<KXJHActivityPageCell> shown;
    // The two controllers are unrelated types to the template, so each needs its own call; both
    // hand back the common page cell, and the checks below are shared.
    if (landscape()) {
        shown = page(on, std::make_shared<KXJHRightBaseController>(), "8", giftData("8", 2));
    } else {
        shown = page(on, std::make_shared<KXPorContentViewController>(), "8", giftData("8", 2));
    }
    ASSERT_TRUE(shown);
    // Finding this text on the screen shows that the bound data has reached the page.
    EXPECT_EQ(ui.findByText("每日福利").get() != nullptr, true);
    EXPECT_FALSE(test::UiDriver::isVisible(*shown->nosetLabel()));
    EXPECT_TRUE(test::UiDriver::isVisible(*shown->dayGiftImage()));
    // The place is given within the 365 x 525 panel: the gift ends at 350 across and 508 down, so
    // it stays on the art.
    if (!landscape()) shown->showDayGift(0, plat::Rect{288, 448, 62, 60});  // where a portrait page puts it
    write(base, "texts");

    shown->showActivityEnded(true);
    EXPECT_TRUE(test::UiDriver::isVisible(*shown->nosetLabel()));
    // Being visible is not enough: the notice's frame must also lie wholly within the window, or
    // the picture would cut it off.
    EXPECT_TRUE(window()->bounds().contains(test::UiDriver::screenFrame(*shown->nosetLabel())));
    write(base, "ended");
}

TEST_P(FrameScreens, MallBasePage) {
    const std::string base = landscape() ? "KXPropsRightBaseCell" : "KXPorContentMallCell";
    auto on = landscape() ? panel("ZIDUDIRE.bundle/mall/bgcon_supermall", {0, 0, 667, 375})
                          : panel("ZIDUDIRE.bundle/portrait/bgcon_supermall", {0, 61, 375, 545});
    std::shared_ptr<KXJHActivityPageCell> shown;
    if (landscape()) {
        // The activity data is empty, so the texts and art are set by hand below. The table takes
        // the canvas from 105 to 105 + 562 = 667, leaving the left 105 units free.
        shown = page(on, std::make_shared<KXPropsMallRightBaseController>(), "12", {}, plat::Rect{105, 0, 562, 375});
        // The tip label and the content image belong to the concrete cell, so the common page type
        // is cast down to reach them.
        auto mall = std::dynamic_pointer_cast<KXPropsRightBaseCell>(shown);
        ASSERT_TRUE(mall);
        mall->topTipLabel()->setText(kTipText);
        mall->cellContentImage()->setImage(plat::Image::named("ZIDUDIRE.bundle/mall/bg_con_turnable"));
    } else {
        shown = page(on, std::make_shared<KXPorMallContentController>(), "12", {}, plat::Rect{0, 118, 375, 445});
        auto mall = std::dynamic_pointer_cast<KXPorContentMallCell>(shown);
        ASSERT_TRUE(mall);
        mall->bottomTips()->setText(kTipText);
    }
    ASSERT_TRUE(shown);
    // The pictures are filed under `base`, so the cell that was really made must have that class
    // name.
    EXPECT_EQ(shown->className(), base);
    shown->showDayGift(0);
    write(base, "tips");

    // Ended: a page hides its own content and shows the notice.
    if (auto mall = std::dynamic_pointer_cast<KXPropsRightBaseCell>(shown)) mall->cellContentImage()->setHidden(true);
    shown->showDayGift(1);
    shown->showActivityEnded(true);
    EXPECT_TRUE(test::UiDriver::isVisible(*shown->nosetLabel()));
    write(base, "ended");
}

TEST_P(FrameScreens, TilesAndTooltip) {
    auto on = landscape() ? panel("ZIDUDIRE.bundle/gifts/bg_supergifts", {97, 4, 570, 367})
                          : panel("ZIDUDIRE.bundle/portrait/bg_supergifts", {5, 71, 365, 525});
    const Items prizes[] = {prize("金币", 88888, "通用货币，可在商城购买道具"),
                            prize("经验药水", 5, "使用后获得大量经验"), prize("强化石", 120, "用于强化装备"),
                            prize("至尊宝箱", 1, "打开后随机获得稀有道具"), prize("体力", 30, "恢复 30 点体力")};
    std::vector<std::shared_ptr<KXJHPropsButton>> tiles;
    for (std::size_t i = 0; i < std::size(prizes); ++i) {
        // Tiles are 56 wide. Landscape steps by 64, so the last one ends at 316 + 56 = 372 of 570;
        // portrait steps by 60 and ends at 274 + 56 = 330 of 365. All five fit in both.
        const double left = landscape() ? 60.0 + 64 * i : 34.0 + 60 * i;
        auto tile = KXJHPropsButton::create({left * f(), 150 * f(), 56 * f(), 65 * f()});
        tile->setModel(prizes[i]);
        // One tile shows its mask, so the picture has both states side by side.
        if (i == 3) tile->maskingIcon()->setHidden(false);  // taken
        on->addSubview(tile);
        tiles.push_back(tile);
    }
    EXPECT_EQ(ui.findAllOfClass<KXJHPropsButton>().size(), 5u);
    // The icons arrive through the event loop. The picture waits for them, and the check below
    // confirms that each tile has one.
    ASSERT_TRUE(env.runUntilIdle());
    for (const auto& tile : tiles)
        EXPECT_TRUE(tile->icon()->image()) << tile->model()->name;
    write("KXJHPropsButton", "row");

    // The page's panel stands in for the host (the look-up by class is the tooltip tests').
    auto tip = KXFloatTipView::showTip(
        on, tiles[1].get(), [&](KXFloatTipView& view) { view.setModel(*tiles[1]->model()); }, 20);
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->titleLabel()->text(), "经验药水 * 5");
    write("KXFloatTipView", "shown");
    // Just past the bubble's three seconds, so the picture had to be written first. `tip` still
    // holds the view, which allows its superview to be asked.
    env.advance(plat::seconds(3.1));
    EXPECT_EQ(tip->superview(), nullptr);
}

// The orientations come from the catalogue, so tests and pictures cover the same set, and the
// orientation's name appears in each test's name.
INSTANTIATE_TEST_SUITE_P(Orientations, FrameScreens, ::testing::ValuesIn(ScreenCatalogue::orientations()),
                         [](const auto& instance) { return ScreenCatalogue::orientationName(instance.param); });

}  // namespace screens_test
}  // namespace frame_test
