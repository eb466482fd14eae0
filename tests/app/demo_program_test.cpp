// The demo world a newcomer meets with scripts/run: the program itself against the simulator's
// default scenario, in landscape and in portrait, driven by clicks through the display server.
// After sign-in and the role report, every pop-up the scenario brings leads to a page with
// content, and every activity the three stores list opens its own page with content. Each page
// goes into the screen catalogue as demo-<menu>-<orientation>.png.
#include <stdexcept>
#include <string>
#include <vector>

#include "roads_fixture.h"

namespace {

using road::Box;
using road::RoadsProgramTest;

constexpr const char* kEnded = "活动时间已结束";
// The program's log line of a time-limited offer that closed itself before it was answered.
constexpr const char* kUnanswered = "the time-limited offer closed itself unanswered";

// An activity of the default scenario: its menu entry's name, its page class in each orientation
// and a text of the scenario's data the page shows.
struct Activity {
    const char* menu;
    const char* name;
    const char* landscape;
    const char* portrait;
    const char* shows;
};

constexpr Activity kActivities[] = {
    {"2", "限时礼包", "KXLimiltTimeGiftCell", "KXPorLimiltTimeGiftCell", "超值自选礼包"},
    {"3", "白银特权", "KXJHPrivilegeCell", "KXPorPrivilegeCell", "白银一档"},
    {"7", "等级限购", "KXJHLimitBuyCell", "KXPorJHLimitBuyCell", "30级礼包"},
    {"9", "金币商城", "KXDayWelfareCell", "KXPorDayWelfareCell", "澄屿传说"},
    {"11", "资源宝库", "KXResourceCabinetCell", "KXPorResourceCabinetCell", "青铜柜"},
    {"15", "幸运转盘", "KXBugTurnTableCell", "KXPorBugTurnTableCell", "捉虫大作战"},
};

// The stores of the demo page and the activities each lists, in the order of the scenario.
struct Store {
    const char* action;
    const char* landscape;
    const char* portrait;
    std::vector<const char*> menus;
};

class DemoProgramTest : public RoadsProgramTest {
protected:
    void SetUp() override {
        picturePrefix_ = "demo-";
        RoadsProgramTest::SetUp();
    }
    bool landscape() const { return std::string(GetParam()) == "landscape"; }
    static const Activity& activity(const std::string& menu) {
        for (const auto& a : kActivities) {
            if (menu == a.menu) return a;
        }
        throw std::logic_error("no activity " + menu);
    }
    std::string pageClass(const std::string& menu) const {
        const Activity& a = activity(menu);
        return landscape() ? a.landscape : a.portrait;
    }

    // The menu's own page is shown with content: a text of the scenario's data inside it, no
    // "ended" or "not open" notice, and more than a blank page's colours on screen. Then its
    // picture goes into the catalogue.
    void expectPageWithContent(const std::string& menu, const std::string& step) {
        const std::string cls = pageClass(menu);
        const std::string content = activity(menu).shows;
        std::optional<Box> page;
        const bool shown = waitFor("the page of menu " + menu + " showing " + content, [&] {
            tree();
            auto found = findClass(cls);
            auto text = find(content);
            if (!found || found->box.w <= 0 || !text) return false;
            page = found->box;
            return text->box.cx() > page->x && text->box.cx() < page->x + page->w && text->box.cy() > page->y &&
                   text->box.cy() < page->y + page->h;
        });
        // Item icons arrive over loopback after the page is laid out.
        ASSERT_TRUE(imagesArrived("menu " + menu + "'s page"));
        picture(step);
        ASSERT_TRUE(shown) << cls;
        EXPECT_FALSE(shows(kEnded)) << menu << ": the activity reads as ended";
        EXPECT_FALSE(shows("活动未开启")) << menu;
        EXPECT_GT(coloursIn(*page), 8u) << menu << ": the page is (nearly) blank on screen";
    }
    bool shows(const std::string& fragment) {
        if (!tree_.contains("windows")) return false;
        for (const auto& w : tree_["windows"]) {
            for (const auto& v : w["views"]) {
                if (v.value("text", std::string()).find(fragment) != std::string::npos) return true;
            }
        }
        return false;
    }
    // Closes the store window of class `cls` by its close button.
    void closeWindow(const std::string& cls) {
        // The portrait windows' close button lies half off the screen's edge.
        ASSERT_TRUE(tapUntilDone(
            "the close button of " + cls, [&] { return find("KXJHMallWindow.close", true); },
            [&] { return !findClass(cls); }));
    }
    // A pop-up of class `cls` comes; its picture, then its button `go` opens menu `menu`'s page.
    void followPopUp(const std::string& cls, const std::string& go, const std::string& menu, const std::string& step,
                     bool closesItself = false) {
        ASSERT_TRUE(tapOnPopUp(cls, go, step, closesItself));
        expectPageWithContent(menu, step + "-page");
    }
    // Pictures the pop-up of class `cls` and taps its `go`. The time-limited offer closes itself 5 s
    // after it shows, and a loaded machine may take longer to tap it, or even to reach it while it
    // still works on the pop-up before: when the program's log says it closed unanswered, the
    // server's online report offers it again (within the report's minute) and the road taps the
    // new one.
    bool tapOnPopUp(const std::string& cls, const std::string& go, const std::string& step, bool closesItself) {
        bool pictured = false;
        for (int attempt = 0; attempt < 3; ++attempt) {
            bool closed = false;
            const auto closedItself = [&] {
                return closed = closesItself && programLogs(kUnanswered) > unansweredHandled_;
            };
            std::optional<road::Found> target;
            const auto ready = [&] {
                // tappable reads the tree afresh: the button counts only on its own pop-up.
                target = tappable(go);
                if (!findClass(cls)) target.reset();
                return target.has_value() || closedItself();
            };
            if (!waitFor("\"" + go + "\" on " + cls + (closesItself ? " or its closing itself" : ""), ready))
                return false;
            if (!closed && !pictured) {
                picture(step);
                // A picture taken after it left would show the page beneath: take it of the next one.
                pictured = !closedItself();
            }
            if (!closed) {
                if (!tapTaken(target->box.cx(), target->box.cy(), "\"" + go + "\"", closedItself)) return false;
                // The log line comes before the pop-up leaves: the tree is read first.
                if (!closed && !waitFor("what tapping " + go + " does", [&] {
                        tree();
                        const bool gone = !findClass(cls);
                        return closedItself() || gone;
                    })) {
                    return false;
                }
                if (!closed) return true;
            }
            unansweredHandled_ = programLogs(kUnanswered);
            std::printf("%s closed itself before the tap on %s; the server offers it again\n", cls.c_str(), go.c_str());
            sim->withState([](plat::Json& state) {
                state["props"]["online"] = plat::Json::array({{{"menu_id", "2"}, {"is_status", 1}}});
                return 0;
            });
            const bool again = waitFor(cls + " offered again", [&] {
                tree();
                return findClass(cls).has_value();
            });
            sim->withState([](plat::Json& state) {
                state["props"]["online"] = plat::Json::array();
                return 0;
            });
            if (!again) return false;
        }
        ADD_FAILURE() << cls << " closed itself three times before the tap on " << go;
        return false;
    }

private:
    // The time-limited offer's closings the road has answered by asking for it again.
    std::size_t unansweredHandled_ = 0;
};

TEST_P(DemoProgramTest, EveryPopUpAndEveryListedActivityLeadsToAPageWithContent) {
    ASSERT_TRUE(waitFor("the start page", [&] { return pageLogs("start page loaded"); }));
    ASSERT_TRUE(expectOrientation(GetParam()));
    // The time-limited offer comes a second after the role report instead of minutes later.
    sim->withState([](plat::Json& state) {
        for (auto& entry : state["props"]["boot"]["menu_list"]) {
            if (entry.value("menu_id", std::string()) == "2") entry["first_times"] = 1;
        }
        return 0;
    });

    // Sign-in with the demo account's password.
    ASSERT_TRUE(tapInPage("button[data-action=login]"));
    ASSERT_TRUE(tapOn("同意"));
    typeDemoPassword();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(tapUntil("TNLoginPage.login", true, [&] { return noticeOrPicker(); }));
    passNoticeAndPickSubAccount("first");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitFor("loginNotify", [&] { return pageLogs("loginNotify"); }));

    // The role report brings the level-limited offer, then the time-limited one; each one's button
    // opens its activity.
    ASSERT_TRUE(
        tapInPageUntil("button[data-action=uploadGameRoleInfo]", [&] { return heard("uploadGameRoleInfo") > 0; }));
    const std::string discount = landscape() ? "KXJHPropsDiscountView" : "KXPorPropsDiscountView";
    followPopUp("KXJHLimitBuyPopView", "前往", "7", "pop-up-level");
    if (HasFatalFailure()) return;
    closeWindow(discount);
    if (HasFatalFailure()) return;
    followPopUp("KXJHLimitTimePopView", "立即前往", "2", "pop-up-time-limit", /*closesItself=*/true);
    if (HasFatalFailure()) return;
    closeWindow(discount);
    if (HasFatalFailure()) return;

    // Each store and each activity it lists, by a tap on its menu entry.
    const Store stores[] = {
        {"openStore", "KXJHPropsGiftsView", "KXJHPorPropsGiftsView", {"3", "9"}},
        {"openResourseStore", "KXJHPropsMallView", "KXPorPropsMallView", {"11", "15"}},
        {"onOpenSuperDiscount", "KXJHPropsDiscountView", "KXPorPropsDiscountView", {"2", "7"}},
    };
    for (const Store& store : stores) {
        SCOPED_TRACE(store.action);
        const std::string window = landscape() ? store.landscape : store.portrait;
        ASSERT_TRUE(tapInPageUntil(std::string("button[data-action=") + store.action + "]", [&] {
            tree();
            return findClass(window).has_value();
        }));
        bool first = true;
        for (const char* menu : store.menus) {
            if (!first) {
                ASSERT_TRUE(tapOn(activity(menu).name));
            }
            first = false;
            expectPageWithContent(menu, menu);
            if (HasFatalFailure()) return;
        }
        closeWindow(window);
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Orientations, DemoProgramTest, ::testing::Values("landscape", "portrait"),
                         [](const auto& testInfo) { return std::string(testInfo.param); });

}  // namespace
