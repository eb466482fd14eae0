// The mall windows' cell events against the simulator's props server: which events order what,
// the props order text the channel core is handed, which close, with which code, and whether the
// scheduler runs; the countdown clean-up by prefix; the reloads on payment success and on the
// refresh event; the art that follows the activity.
#include "support/windows_fixture.h"

#include "platform/ui/image.h"
#include "props/core/countdown.h"
#include "props/menus/gifts_menu.h"

namespace windows_test {
namespace events_test {

plat::Json pack(const char* goodId, const char* remarks, const char* title, const char* money) {
    plat::Json d = plat::Json::object();
    if (goodId) d["good_id"] = goodId;
    if (remarks) d["remarks"] = remarks;
    if (title) d["title"] = title;
    if (money) d["money"] = money;
    return d;
}

KXJHTierChoice tier(const std::string& menuId, const std::string& id, const std::string& title,
                    const std::string& money) {
    KXJHTierChoice choice;
    choice.menuId = menuId;
    choice.tier.ID = id;
    choice.tier.title = title;
    choice.tier.total_money = money;
    return choice;
}

RPList activation(const std::string& id, const std::string& title, const std::string& money) {
    RPList t;
    t.ID = id;
    t.title = title;
    t.money = money;
    return t;
}

struct EventCase {
    const char* name;
    Form form;
    std::vector<std::string> menu;
    long type;
    KXJHCellEventData data;
    // The order asked of the props server ("" none) and the text handed over.
    std::string goodId, remarks, goodName, money;
    // -1: stays open; otherwise the close code.
    int closeCode;
    int schedulerRuns;
};

class WindowEvents : public WindowsTest {};

TEST_F(WindowEvents, EventsOrderCloseAndRunTheSchedulerAsTheirWindowSays) {
    const std::vector<EventCase> cases = {
        {"pack in the gift window",
         Form::Gifts,
         {"18"},
         0,
         pack("g18", "r-18", "大额一", "648"),
         "g18",
         "r-18",
         "大额一",
         "648",
         -1,
         0},
        {"pack in the portrait discount window",
         Form::PorDiscount,
         {"18"},
         0,
         pack("g7", "r7", "限购", "6"),
         "g7",
         "r7",
         "限购",
         "6",
         -1,
         0},
        {"privilege tier in the portrait gift window",
         Form::PorGifts,
         {"4"},
         8,
         tier("4", "41", "黄金一档", "98"),
         "41",
         "41",
         "黄金一档",
         "98",
         -1,
         0},
        {"privilege tier in the landscape discount window",
         Form::Discount,
         {"4"},
         8,
         tier("4", "42", "黄金二档", "198"),
         "42",
         "42",
         "黄金二档",
         "198",
         -1,
         0},
        {"activation tier in the props mall",
         Form::Mall,
         {"11", "14"},
         7,
         activation("5", "A", "30"),
         "5",
         "5",
         "A",
         "30",
         -1,
         0},
        {"activation tier in the portrait props mall",
         Form::PorMall,
         {"14"},
         7,
         activation("1401", "赞助一", "30"),
         "1401",
         "1401",
         "赞助一",
         "30",
         -1,
         0},
        // No pack named: nothing is ordered.
        {"privilege buy outside menus 3 to 5", Form::Gifts, {"9"}, 8, tier("9", "1", "x", "6"), "", "", "", "", -1, 0},
        {"privilege tier of another menu", Form::PorGifts, {"4"}, 8, tier("3", "31", "x", "6"), "", "", "", "", -1, 0},
        {"pack without a good id", Form::Gifts, {"18"}, 0, pack(nullptr, "r", "t", "6"), "", "", "", "", -1, 0},
        {"activation tier without an id", Form::Mall, {"11"}, 7, activation("", "A", "30"), "", "", "", "", -1, 0},
        // Events a window does not handle.
        {"pack in the props mall", Form::Mall, {"11"}, 0, pack("g", "r", "t", "6"), "", "", "", "", -1, 0},
        {"privilege in the props mall", Form::PorMall, {"11"}, 8, tier("11", "1", "t", "6"), "", "", "", "", -1, 0},
        {"activation in the gift window", Form::Gifts, {"9"}, 7, activation("5", "A", "30"), "", "", "", "", -1, 0},
        {"recharge in the props mall", Form::Mall, {"11"}, 9, std::string("charge"), "", "", "", "", -1, 0},
        {"row event 3 in the gift window", Form::Gifts, {"9"}, 3, std::monostate{}, "", "", "", "", -1, 0},
        // Close for recharge: with code 1 and no scheduler.
        {"recharge in the gift window", Form::Gifts, {"9"}, 9, std::string("charge"), "", "", "", "", 1, 0},
        {"recharge in the portrait gift window", Form::PorGifts, {"9"}, 9, std::string("charge"), "", "", "", "", 1, 0},
        {"recharge in the portrait discount window",
         Form::PorDiscount,
         {"9"},
         9,
         std::string("charge"),
         "",
         "",
         "",
         "",
         1,
         0},
        {"recharge in the landscape discount window",
         Form::Discount,
         {"9"},
         9,
         std::string("charge"),
         "",
         "",
         "",
         "",
         1,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshWorld();
        closes_.clear();
        isopen_.clear();
        pops_ = 0;
        delegate_->orders.clear();
        open(c.form, c.menu);
        KXJHCountdown::shareInstance().time(100, nullptr, nullptr, c.menu[0] + "-rows");
        KXJHCountdown::shareInstance().time(100, nullptr, nullptr, "luck_time");
        const std::size_t ordersBefore = count("/neworder/index");

        send(c.type, c.data);
        if (!c.goodId.empty()) {
            ASSERT_TRUE(env.runUntil([&] { return !delegate_->orders.empty(); }, std::chrono::seconds(30), "order"));
        }
        ASSERT_TRUE(env.advance(plat::seconds(1.5)));

        if (c.goodId.empty()) {
            EXPECT_EQ(count("/neworder/index"), ordersBefore);
            EXPECT_TRUE(delegate_->orders.empty());
        } else {
            const auto request = lastRequest("/neworder/index");
            ASSERT_TRUE(request);
            EXPECT_EQ(request->param("menu_id"), c.menu[0]);
            EXPECT_EQ(request->param("good_id"), c.goodId);
            EXPECT_EQ(request->param("remarks"), c.remarks);
            EXPECT_EQ(request->param("role_id"), "sr1") << "the props request carries the channel role id";
            ASSERT_EQ(delegate_->orders.size(), 1u);
            const plat::Json text = plat::Json::parse(delegate_->orders[0]);
            const plat::Json expected{{"super_user_id", "u1"},      {"good_id", c.goodId}, {"good_name", c.goodName},
                                      {"game_order_sn", "P100001"}, {"money", c.money},    {"service_id", "s1"},
                                      {"service_name", "一区"},     {"role_id", "r1"},     {"role_name", "名"},
                                      {"remark", c.remarks}};
            EXPECT_EQ(text, expected);
        }

        const bool closed = c.closeCode >= 0;
        EXPECT_EQ(closes_, (closed ? std::vector<int>{c.closeCode} : std::vector<int>{}));
        EXPECT_EQ(window_->window() != nullptr, !closed);
        EXPECT_EQ(isopen_, (closed ? std::vector<std::string>{"1", "0"} : std::vector<std::string>{"1"}));
        EXPECT_EQ(pops_, c.schedulerRuns);
        const auto keys = KXJHCountdown::shareInstance().timerDictionary();
        EXPECT_EQ(keys, (closed ? std::vector<std::string>{"luck_time"}
                                : std::vector<std::string>{c.menu[0] + "-rows", "luck_time"}));
        EXPECT_EQ(window_->isObserving(), !closed);
        window_->removeFromSuperview();
    }
}

// The props server has made the order by the time its answer comes: a window closed meanwhile
// still hands the text over, while its own loads and reloads stop.
TEST_F(WindowEvents, AnOrderPlacedBeforeTheCloseIsStillHandedOver) {
    open(Form::Gifts, {"18"});
    send(0, pack("g18", "r", "大额一", "648"));
    dynamic_cast<KXJHPropsWindow&>(*window_).dissmiss();
    ASSERT_TRUE(env.runUntil([&] { return !delegate_->orders.empty(); }, std::chrono::seconds(30), "order"));
    EXPECT_EQ(plat::describeAt(plat::Json::parse(delegate_->orders[0]), "good_id"), "g18");
    EXPECT_EQ(window_->window(), nullptr);
}

// The refresh event loads the entry at once and again when the menu, given its list again 1 s
// later, reports it; the red dots are asked once more.
TEST_F(WindowEvents, RefreshLoadsNowAndAgainAfterTheMenusReport) {
    for (Form form : {Form::Gifts, Form::PorDiscount, Form::Mall, Form::PorMall}) {
        SCOPED_TRACE(formName(form));
        open(form, {"9", "11"});
        const std::size_t loads = count("/newmenu/index");
        const std::size_t dots = count("/boot/redlist");
        send(1, std::string("9"));
        ASSERT_TRUE(env.runUntil([&] { return count("/newmenu/index") == loads + 1; }, std::chrono::milliseconds(900),
                                 "the load at once"));
        ASSERT_TRUE(env.advance(plat::seconds(1.2)));
        ASSERT_TRUE(
            env.runUntil([&] { return count("/newmenu/index") == loads + 2 && count("/boot/redlist") == dots + 1; },
                         std::chrono::seconds(30), "the load after the menu's report"));
        dynamic_cast<KXJHPropsWindow&>(*window_).dissmiss();
        env.runUntilIdle();
    }
}

// Closing cancels every countdown but the scheduler's four; the close button of the discount and
// props mall windows runs the scheduler 1 s later, and the portrait discount window's dismissal
// too; observers stop at once and a payment after the close reloads nothing.
TEST_F(WindowEvents, ClosePathsCleanUpAndRunTheSchedulerAsEachWindowDoes) {
    struct CloseCase {
        Form form;
        bool button;
        int schedulerRuns;
    };
    const std::vector<CloseCase> cases = {
        {Form::Gifts, true, 0},       {Form::Gifts, false, 0},       {Form::PorGifts, true, 0},
        {Form::PorGifts, false, 0},   {Form::Discount, true, 1},     {Form::Discount, false, 0},
        {Form::PorDiscount, true, 1}, {Form::PorDiscount, false, 1}, {Form::Mall, true, 1},
        {Form::Mall, false, 0},       {Form::PorMall, true, 1},      {Form::PorMall, false, 0},
    };
    const std::vector<std::string> service{"bug_time", "luck_time", "online_time_report", "shop_time"};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(formName(c.form)) + (c.button ? " close button" : " dissmiss"));
        freshWorld();
        closes_.clear();
        isopen_.clear();
        pops_ = 0;
        open(c.form, {"9", "11"});
        auto& countdown = KXJHCountdown::shareInstance();
        for (const char* key : {"9-a", "11-b", "13-c", "luck_time", "bug_time", "shop_time", "online_time_report"})
            countdown.time(100, nullptr, nullptr, key);
        const std::size_t loads = count("/newmenu/index");

        if (c.button) {
            auto button = std::dynamic_pointer_cast<KXJHGiftFrameView>(window_)
                              ? std::dynamic_pointer_cast<KXJHGiftFrameView>(window_)->closeButton()
                              : std::dynamic_pointer_cast<KXJHPropsMallFrame>(window_)->closeButton();
            ui.tap(*button);
        } else {
            dynamic_cast<KXJHPropsWindow&>(*window_).dissmiss();
        }
        EXPECT_FALSE(window_->isObserving()) << "observers go at once";
        EXPECT_EQ(countdown.timerDictionary(), service);
        EXPECT_EQ(closes_, std::vector<int>{0});
        plat::NotificationCenter::defaultCenter().post("KXPROPSPAYSUCCESSNotification");
        ASSERT_TRUE(env.advance(plat::seconds(0.9)));
        EXPECT_EQ(pops_, 0);
        EXPECT_EQ(window_->window(), nullptr);
        EXPECT_EQ(isopen_, (std::vector<std::string>{"1", "0"}));
        ASSERT_TRUE(env.advance(plat::seconds(0.2)));
        EXPECT_EQ(pops_, c.schedulerRuns);
        EXPECT_EQ(count("/newmenu/index"), loads) << "a closed window reloads nothing";
        // A second close changes nothing.
        dynamic_cast<KXJHPropsWindow&>(*window_).dissmiss();
        ASSERT_TRUE(env.advance(plat::seconds(1.5)));
        EXPECT_EQ(closes_, std::vector<int>{0});
        EXPECT_EQ(pops_, c.schedulerRuns);
    }
}

// Leaving an activity cancels only its own keys: "1-" spares "13-" and "18-".
TEST_F(WindowEvents, LeavingAnEntryCancelsOnlyItsKeys) {
    auto window = std::dynamic_pointer_cast<KXJHGiftFrameView>(open(Form::Gifts, {"9", "18"}));
    auto& countdown = KXJHCountdown::shareInstance();
    for (const char* key : {"9-a", "9-b", "1-x", "18-y", "19-z"})
        countdown.time(100, nullptr, nullptr, key);
    window->loadDataSourcesWithItem(window->menuList()[1], 0);
    EXPECT_EQ(countdown.timerDictionary(), (std::vector<std::string>{"1-x", "18-y", "19-z"}));
    ASSERT_TRUE(env.runUntil([&] { return window->lastMenu() == window->menuList()[1]; }, std::chrono::seconds(30),
                             "18 bound"));
}

// A payment success and a did-become-active reload the entry shown.
TEST_F(WindowEvents, PaymentSuccessAndActivationReload) {
    open(Form::PorGifts, {"9", "4"});
    const std::size_t loads = count("/newmenu/index");
    plat::NotificationCenter::defaultCenter().post("KXPROPSPAYSUCCESSNotification");
    ASSERT_TRUE(env.runUntil([&] { return count("/newmenu/index") == loads + 1; }, std::chrono::seconds(30), "reload"));
    EXPECT_EQ(lastRequest("/newmenu/index")->param("menu_id"), "9");
    plat::NotificationCenter::defaultCenter().post(plat::kApplicationDidBecomeActiveNotification);
    ASSERT_TRUE(env.runUntil([&] { return count("/newmenu/index") == loads + 2; }, std::chrono::seconds(30), "reload"));
}

// The art follows the activity: the discount window's background for 19, 20 and the rest; the
// props mall's background (landscape) and title plate and tip (portrait).
TEST_F(WindowEvents, ArtFollowsTheActivity) {
    auto discount = std::dynamic_pointer_cast<KXJHGiftFrameView>(open(Form::Discount, {"18", "20", "19"}, 2));
    EXPECT_EQ(discount->index(), 2);
    EXPECT_EQ(discount->backBgView()->image(), plat::Image::named("ZIDUDIRE.bundle/gifts/bg_luckycard"));
    EXPECT_EQ(lastRequest("/newmenu/index")->param("menu_id"), "19");
    discount->loadDataSourcesWithItem(discount->menuList()[0], 0);
    ASSERT_TRUE(env.runUntil([&] { return discount->lastMenu() == discount->menuList()[0]; }, std::chrono::seconds(30),
                             "18 bound"));
    EXPECT_EQ(discount->backBgView()->image(), plat::Image::named("ZIDUDIRE.bundle/gifts/bg_superdiscount"));
    dynamic_cast<KXJHPropsWindow&>(*discount).dissmiss();
    env.runUntilIdle();

    auto mall = std::dynamic_pointer_cast<KXJHPropsMallView>(open(Form::Mall, {"11", "14"}, 1));
    EXPECT_EQ(mall->backBgView()->image(), plat::Image::named("ZIDUDIRE.bundle/mall/bgcon_sponsovipr"));
    mall->dissmiss();
    env.runUntilIdle();

    auto portrait =
        std::dynamic_pointer_cast<KXPorPropsMallView>(open(Form::PorMall, {"11", "12", "13", "14", "15"}, 4));
    EXPECT_EQ(portrait->titleBg()->image(), plat::Image::named("ZIDUDIRE.bundle/portrait/por_bugtitlebg"));
    EXPECT_EQ(portrait->topTipLabel()->attributedText().string(), "每日零点刷新捉虫次数");
}

// The landscape gift window's tier sub-menu: a tap on the tiered activity's real menu row shows
// it under that row inside the window, cut at the window's bottom; an activity without tiers
// removes it.
TEST_F(WindowEvents, TierSubMenuFollowsTheTappedTieredActivity) {
    sim_->withState([](opsim::Json& state) {
        auto& tiers = state["props"]["menus"]["4"]["menu_info"]["list"];
        for (int i = 3; i <= 6; ++i)
            tiers.push_back({{"id", "4" + std::to_string(i)}, {"title", "档" + std::to_string(i)}});
    });
    auto window = std::dynamic_pointer_cast<KXJHGiftFrameView>(open(Form::Gifts, {"9", "3", "5", "6", "8", "4"}));
    ASSERT_TRUE(window);
    ui.layout();
    std::shared_ptr<KXJHGiftMenuCell> row;
    for (const auto& cell : ui.findAllOfClass<KXJHGiftMenuCell>()) {
        if (cell->itemCell() && cell->itemCell()->menu_id == "4" && test::UiDriver::isVisible(*cell)) row = cell;
    }
    ASSERT_TRUE(row);
    const plat::Rect rowInWindow = row->convertRectTo(row->contentView()->frame(), window.get());
    ASSERT_TRUE(window->bounds().contains(rowInWindow)) << "the row lies inside the window";
    ui.tap(*row);
    auto item = window->menuList()[5];
    ASSERT_TRUE(env.runUntil([&] { return window->lastMenu() == item; }, std::chrono::seconds(30), "4 bound"));
    ASSERT_TRUE(window->bgImage());
    EXPECT_EQ(window->bgImage()->superview(), window);
    EXPECT_FALSE(window->bgImage()->isHidden());
    EXPECT_NEAR(window->bgImage()->frame().minY(), rowInWindow.maxY() - window->s(5), 1e-9) << "under the row";
    EXPECT_LT(window->bgImage()->frame().size.height, window->s(30) * 6) << "six tiers do not fit";
    EXPECT_NEAR(window->bgImage()->frame().maxY(), window->frame().size.height, 1e-9) << "cut at the bottom edge";
    EXPECT_EQ(window->bgImage()->image(), plat::Image::named("ZIDUDIRE.bundle/gifts/bg_dis_expand"));

    window->loadDataSourcesWithItem(window->menuList()[0], 3);
    ASSERT_TRUE(
        env.runUntil([&] { return window->lastMenu() == window->menuList()[0]; }, std::chrono::seconds(30), "9 bound"));
    EXPECT_EQ(window->bgImage()->superview(), nullptr);
    EXPECT_EQ(window->lastindex(), 0);
}

// The tier sub-menu is a drop-down laid over the menu rows under its activity's row (the
// design's place for it): while it is open the rows it covers keep only their left edge, which a
// tap still reaches; a second tap on the activity's own row closes it and gives them back.
TEST_F(WindowEvents, TheOpenTierSubMenuCoversTheRowsBelowUntilItsRowIsTappedAgain) {
    sim_->withState([](opsim::Json& state) {
        state["props"]["menus"]["4"]["menu_info"]["list"].push_back(
            {{"id", "43"}, {"title", "黄金三档"}, {"total_money", "328"}, {"is_open", 0}});
        state["props"]["menus"]["6"] = {
            {"id", "6"}, {"title", "累计充值"}, {"menu_id", "6"}, {"menu_info", {{"list", opsim::Json::array()}}}};
    });
    auto window = std::dynamic_pointer_cast<KXJHGiftFrameView>(open(Form::Gifts, {"4", "18", "6", "14"}));
    ASSERT_TRUE(window);
    ui.layout();
    auto row = [&](const std::string& id) -> std::shared_ptr<KXJHGiftMenuCell> {
        for (const auto& cell : ui.findAllOfClass<KXJHGiftMenuCell>()) {
            if (cell->itemCell() && cell->itemCell()->menu_id == id && test::UiDriver::isVisible(*cell)) return cell;
        }
        return nullptr;
    };
    // Where a tap at a row's middle (or its left edge) lands: the row, or something over it.
    auto reaches = [&](const std::string& id, bool leftEdge = false) {
        auto r = row(id);
        if (!r) return false;
        const plat::Point at = leftEdge ? test::UiDriver::screenPoint(*r, {window->s(4), r->bounds().height() / 2})
                                        : test::UiDriver::screenPoint(*r);
        const auto hit = ui.hitTest(at);
        return hit && (hit == r || hit->isDescendantOf(r.get()));
    };
    // Taps `at` and waits for the answer it asks for to be bound.
    auto tapAndBind = [&](plat::Point at, const std::string& id) {
        const std::size_t loads = count("/newmenu/index");
        ui.tap(at);
        ASSERT_TRUE(env.runUntil(
            [&] { return count("/newmenu/index") > loads && window->lastMenu() && window->lastMenu()->menu_id == id; },
            std::chrono::seconds(30), id.c_str()));
        ASSERT_TRUE(env.runUntilIdle());
        ui.layout();
    };
    // Taps the middle of the row of `id`, which asks for that activity.
    auto tapMiddle = [&](const std::string& id) {
        auto r = row(id);
        ASSERT_TRUE(r) << "no row " << id;
        tapAndBind(test::UiDriver::screenPoint(*r), id);
    };
    ASSERT_TRUE(env.runUntil([&] { return window->lastMenu() != nullptr; }, std::chrono::seconds(30), "4"));
    ASSERT_TRUE(env.runUntilIdle());
    ui.layout();
    ASSERT_TRUE(reaches("18") && reaches("6"));

    tapMiddle("4");
    ASSERT_TRUE(window->bgImage() && !window->bgImage()->isHidden());
    EXPECT_FALSE(reaches("18")) << "the open tiers lie over the rows under their activity";
    EXPECT_FALSE(reaches("6"));
    EXPECT_TRUE(reaches("18", true)) << "their left edge stays uncovered";

    tapMiddle("4");
    EXPECT_TRUE(window->bgImage()->isHidden());
    EXPECT_TRUE(reaches("18"));
    EXPECT_TRUE(reaches("6"));

    // Open again, then the covered row chosen by its left edge: the tiers go with the choice.
    tapMiddle("4");
    ASSERT_FALSE(window->bgImage()->isHidden());
    auto six = row("6");
    ASSERT_TRUE(six);
    tapAndBind(test::UiDriver::screenPoint(*six, {window->s(4), six->bounds().height() / 2}), "6");
    EXPECT_EQ(window->bgImage()->superview(), nullptr);
    EXPECT_TRUE(reaches("18"));
}

// Installing the factory again (a second launch) keeps one layer of each kind; the windows are
// the real classes and the not-set-up notice is still the frame's.
TEST_F(WindowEvents, TheFactoryMakesTheSixWindows) {
    KXJHMallViewFactory::install();
    stage(frame_test::kWidePhone, plat::InterfaceOrientation::Portrait);
    auto& factory = *KXJHPropsViewFactory::sharedInstance();
    EXPECT_TRUE(std::dynamic_pointer_cast<KXJHMallViewFactory>(KXJHPropsViewFactory::sharedInstance()));
    EXPECT_EQ(factory.makeGiftsView(true)->propsView()->className(), kxjh_views::kGiftsLandscape);
    EXPECT_EQ(factory.makeGiftsView(false)->propsView()->className(), kxjh_views::kGiftsPortrait);
    EXPECT_EQ(factory.makeMallView(true)->propsView()->className(), kxjh_views::kMallLandscape);
    EXPECT_EQ(factory.makeMallView(false)->propsView()->className(), kxjh_views::kMallPortrait);
    EXPECT_EQ(factory.makeDiscountView()->propsView()->className(), kxjh_views::kDiscountLandscape);
    EXPECT_EQ(factory.makePorDiscountView()->propsView()->className(), kxjh_views::kDiscountPortrait);
    EXPECT_EQ(factory.makeNoSetPopView()->propsView()->className(), kxjh_views::kNoSetPop);
}

}  // namespace events_test
}  // namespace windows_test
