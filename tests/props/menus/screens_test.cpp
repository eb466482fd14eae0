// The screen catalogue's menus, each with red dots from the simulator, in its orientation: the
// landscape gift menu (its tier sub-menu open under the selected row), the portrait gift strip,
// the landscape props menu and the portrait mall strip. The pictures are for people; the checks
// are on the view tree.
#include <gtest/gtest.h>

#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "support/menus_fixture.h"
#include "support/screen_catalogue.h"

namespace menus_test {
namespace {

using test::ScreenCatalogue;

class MenuScreens : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        setRedDots(plat::Json::parse(R"([{"menu_id": "9", "red_status": 1}, {"menu_id": "18", "red_status": 1},
            {"menu_id": "12", "red_status": 1}, {"menu_id": "14", "red_status": 1}, {"menu_id": "3", "red_status": 0}])"));
    }

    // The menu beside or on its window's art where its window puts both (canvas frames in the
    // mall window box), in the orientation of its look.
    std::unique_ptr<Menu> onWindowArt(Look look, const char* art, const plat::Rect& artFrame,
                                      const plat::Rect& canvas) {
        host_.reset();
        plat::Application::shared().resetForTesting();
        const auto orientation =
            isLandscape(look) ? plat::InterfaceOrientation::LandscapeRight : plat::InterfaceOrientation::Portrait;
        ScreenCatalogue::useDeviceProfile(orientation);
        host_ = std::make_unique<test::PropsWindowHost>();
        window()->setBackgroundColor(plat::Color::rgb255(40, 30, 48));
        const plat::Size screen = plat::Screen::main().bounds().size;
        const plat::Rect box = isLandscape(look) ? scaling::landscapeBox(screen) : scaling::portraitBox(screen);
        const double f = isLandscape(look) ? scaling::landscapeScale() : scaling::portraitScale();
        auto panel = std::make_shared<plat::View>(box);
        window()->addSubview(panel);
        auto artView = std::make_shared<plat::ImageView>(plat::Image::named(art));
        artView->setFrame(
            {artFrame.origin.x * f, artFrame.origin.y * f, artFrame.size.width * f, artFrame.size.height * f});
        panel->addSubview(artView);

        auto menu = std::make_unique<Menu>(look);
        menu->contract().setCellMenuSelectedBlock([this](const std::shared_ptr<KXJHMenuItem>& item, long index) {
            selections.push_back(item->menu_id + "@" + std::to_string(index));
        });
        menu->list()->setFrame(
            {canvas.origin.x * f, canvas.origin.y * f, canvas.size.width * f, canvas.size.height * f});
        panel->addSubview(menu->list());
        menu->contract().setUserInfo(std::make_shared<KXJSuperRoleModel>(role()));
        panel_ = panel;
        return menu;
    }
    void write(Look look, const std::string& screenClass, const std::string& state) {
        EXPECT_FALSE(ScreenCatalogue::write(screenClass, state,
                                            isLandscape(look) ? plat::InterfaceOrientation::LandscapeRight
                                                              : plat::InterfaceOrientation::Portrait)
                         .empty());
    }
    // Every entry shown, with the dots the simulator gives.
    void expectDots(const Menu& menu, const KXJHMenuList& list, const std::set<std::string>& dotted) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const auto entry = menu.entry(static_cast<long>(i));
            ASSERT_TRUE(entry) << i;
            EXPECT_TRUE(test::UiDriver::isVisible(*entry.label)) << i;
            EXPECT_EQ(test::UiDriver::isVisible(*entry.hint), dotted.contains(list[i]->menu_id)) << i;
        }
    }

    std::shared_ptr<plat::View> panel_;
};

TEST_F(MenuScreens, GiftMenuWithTiers) {
    auto menu = onWindowArt(Look::Gift, "ZIDUDIRE.bundle/gifts/bg_supergifts", {78, 8, 570, 367}, {10, 80, 96, 295});
    const auto list = items({"3", "4", "5", "6", "8", "9", "10", "18"});
    menu->contract().bindMeniWithArray(list, 0);
    ASSERT_TRUE(env.runUntilIdle());
    expectDots(*menu, list, {"9", "18"});

    // The first tap on the selected row expands it; the window opens the tiers under it.
    ui.tap(*menu->entry(0).cell);
    ASSERT_TRUE(env.runUntilIdle());
    ASSERT_TRUE(list[0]->isExpand);
    const double f = scaling::landscapeScale();
    const KXJHRect row = list[0]->touchRect;
    auto sub = KXJHMenuSubView::create();
    auto info = std::make_shared<Menu_Info>();
    for (const auto& [title, open] :
         std::initializer_list<std::pair<const char*, int>>{{"VIP1", 1}, {"VIP2", 1}, {"VIP3", 0}, {"VIP4", 0}}) {
        auto tier = std::make_shared<List>();
        tier->title = title;
        tier->is_open = open;
        info->list.push_back(tier);
    }
    // Where the window puts it: under the row, s(5) up, in the expand art.
    const double y = row.y + row.height - 5 * f;
    auto expand = std::make_shared<plat::ImageView>(plat::Image::named("ZIDUDIRE.bundle/gifts/bg_expand"));
    expand->setUserInteractionEnabled(true);
    expand->setFrame({18 * f, y, 78 * f, 4 * 30 * f});
    sub->setFrame({0, 0, 78 * f, 4 * 30 * f});
    expand->addSubview(sub);
    panel_->addSubview(expand);
    sub->setMenuInfoModel(info, list[0], 0);
    ASSERT_TRUE(env.runUntilIdle());
    sub->layoutIfNeeded();
    EXPECT_EQ(sub->visibleCells().size(), 4u);
    write(Look::Gift, "KXJHGiftsMenuController", "reddots");
}

TEST_F(MenuScreens, GiftStrip) {
    auto menu =
        onWindowArt(Look::GiftStrip, "ZIDUDIRE.bundle/portrait/bg_supergifts", {5, 77, 365, 520}, {22, 42, 325, 36});
    const auto list = items({"2", "3", "8", "9", "18", "19", "20", "6"});
    menu->contract().bindMeniWithArray(list, 1);
    ASSERT_TRUE(env.runUntilIdle());
    expectDots(*menu, list, {"9", "18"});
    menu->list()->setContentOffset({0, 0});  // checking scrolled through the tabs; back to the start
    write(Look::GiftStrip, "KXPorGiftsMenuView", "reddots");
}

TEST_F(MenuScreens, PropsMenu) {
    auto menu = onWindowArt(Look::Props, "ZIDUDIRE.bundle/mall/bgcon_supermall", {0, 0, 667, 375}, {28, 66, 75, 260});
    const auto list = items({"11", "12", "13", "14", "15"});
    menu->contract().bindMeniWithArray(list, 0);
    ASSERT_TRUE(env.runUntilIdle());
    expectDots(*menu, list, {"12", "14"});
    write(Look::Props, "KXJHPropsMenuController", "reddots");
}

TEST_F(MenuScreens, MallStrip) {
    auto menu =
        onWindowArt(Look::MallStrip, "ZIDUDIRE.bundle/portrait/bgcon_supermall", {0, 42, 375, 545}, {36, 119, 309, 41});
    const auto list = items({"11", "12", "13", "14", "15"});
    menu->contract().bindMeniWithArray(list, 2);
    ASSERT_TRUE(env.runUntilIdle());
    for (long i = 0; i < 3; ++i)
        ASSERT_TRUE(menu->entry(i)) << i;
    EXPECT_FALSE(menu->entry(1).hint->isHidden());
    write(Look::MallStrip, "KXPorMallMenuView", "reddots");
}

}  // namespace
}  // namespace menus_test
