// The demo world a newcomer meets with scripts/run: the program itself against the simulator's
// default scenario, in landscape and in portrait, driven by clicks through the display server.
// After sign-in and the role report, every pop-up the scenario brings leads to a page with
// content, and every activity of the three stores opens its own page with content, where its main
// action is done once against the simulator and its result shows. Each page goes into the screen
// catalogue as demo-<menu>-<orientation>.png, each result as demo-<menu>-<action>-<orientation>.png.
// One test per store, so the three run side by side.
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "roads_fixture.h"

namespace {

using road::Box;
using road::Found;
using road::RoadsProgramTest;

constexpr const char* kEnded = "活动时间已结束";
// The program's log line of a time-limited offer that closed itself before it was answered.
constexpr const char* kUnanswered = "the time-limited offer closed itself unanswered";

// What an activity's main action is, and how its result shows.
enum class Action {
    Buy,       // a pack or tier to the pay sheet, closed there by its back item
    Claim,     // a reward: the toast or a prize pop-up
    Draw,      // a turntable: the prize pop-up once the ring stops
    Exchange,  // the coin shop: its confirm pop-up, then the toast
    Flop,      // the lucky card: the flop pop-up, a card picked once it is shuffled, its prize
    Play,      // the tap game: a round from the active tier's start to its result pop-up
};
const char* actionName(Action a) {
    switch (a) {
        case Action::Buy:
            return "buy";
        case Action::Claim:
            return "claim";
        case Action::Draw:
            return "draw";
        case Action::Exchange:
            return "exchange";
        case Action::Flop:
            return "flop";
        case Action::Play:
            return "play";
    }
    return "";
}

// An activity of the default scenario: its menu entry's name, its page class in each orientation,
// a text of the scenario's data the page shows, and its main action: the text (or accessibility
// id) tapped, the text of its row when several show it, and the request it sends.
struct Activity {
    const char* menu;
    const char* name;
    const char* landscape;
    const char* portrait;
    const char* shows;
    Action action;
    const char* tap;
    bool byId;
    const char* row;
    const char* request;
    const char* portraitTap = nullptr;  // where the portrait page words it otherwise
    // What a claimed row reads once the page has reloaded (the online grid greys its button only).
    const char* claimed = "已领取";
    // A once-only pack: paid with platform coins, the text of its row, which reads bought after
    // the reload; none for a purchase the test leaves at the pay sheet.
    const char* paidRow = nullptr;
};

constexpr Activity kActivities[] = {
    {"2", "限时礼包", "KXLimiltTimeGiftCell", "KXPorLimiltTimeGiftCell", "超值自选礼包", Action::Buy, "购 买", false,
     "成长礼包", "/neworder/index", nullptr, "已领取", "成长礼包"},
    {"3", "白银特权", "KXJHPrivilegeCell", "KXPorPrivilegeCell", "白银一档", Action::Claim, "一键领取", false, nullptr,
     "/getprop/privilege"},
    {"4", "黄金特权", "KXJHPrivilegeCell", "KXPorPrivilegeCell", "¥88购买", Action::Buy, "¥88购买", false, nullptr,
     "/neworder/index"},
    {"5", "钻石特权", "KXJHPrivilegeCell", "KXPorPrivilegeCell", "累计充值：1288元", Action::Claim, "一键领取", false,
     nullptr, "/getprop/privilege5"},
    {"6", "累计充值", "KXTotalChargeCell", "KXPorTotalChargeCell", "累计充值满100元可领", Action::Claim, "领 取", false,
     "金币", "/getprop/cumulative"},
    {"7", "等级限购", "KXJHLimitBuyCell", "KXPorJHLimitBuyCell", "30级礼包", Action::Buy, "6元购买", false, nullptr,
     "/neworder/index", nullptr, "已领取", "30级礼包"},
    {"8", "在线福利", "KXOnlineWelfareCell", "KXPorOnlineWelfareCell", "98元", Action::Claim, "一键领取", false,
     nullptr, "/getprop/online", "一键\n领取", nullptr},
    {"9", "澄屿商城", "KXDayWelfareCell", "KXPorDayWelfareCell", "澄屿传说", Action::Exchange,
     "KXDayWelfareCell.shopBtn", true, nullptr, "/shop/exchange"},
    {"10", "节日福利", "KXHolidayWelfareCell", "KXPorHolidayWelfareCell", "好礼同庆", Action::Claim, "领 取", false,
     nullptr, "/getprop/holiday"},
    {"11", "资源宝库", "KXResourceCabinetCell", "KXPorResourceCabinetCell", "青铜柜", Action::Claim, "一键领取", false,
     nullptr, "/getprop/infinite"},
    {"12", "福利转盘", "KXWelfareTurnTableCell", "KXPorWelfareTurnTableCell", "福利转盘活动", Action::Draw, "点击单抽",
     false, nullptr, "/getprop/welfare"},
    {"13", "超级转盘", "KXSuperTurnTableCell", "KXPorSuperTurnTableCell", "超级转盘活动", Action::Draw, "点击单抽",
     false, nullptr, "/getprop/superwelfare"},
    {"14", "赞助特权", "KXSponsorVIPPropsCell", "KXPorSponsorVIPPropsCell", "赞助一", Action::Claim, "一键领取", false,
     nullptr, "/getprop/supportpower"},
    {"15", "捉虫转盘", "KXBugTurnTableCell", "KXPorBugTurnTableCell", "捉虫大作战", Action::Draw,
     "KXBugTurnTableCell.lotteryBtn", true, nullptr, "/getprop/bug"},
    {"18", "大额礼包", "KXJHLargeBillCell", "KXJHPorLargeBillCell", "至尊礼包", Action::Buy, "购买", false, "至尊礼包",
     "/neworder/index"},
    {"19", "幸运翻牌", "KXJHLuckyCardCell", "KXJHPorLuckyCardCell", "翻牌猜中后可获得指定奖励", Action::Flop,
     "KXJHLuckyCardCell.baijinButton", true, nullptr, "/getprop/luckflop"},
    {"20", "无限充值", "KXJHInfiniteRechargeCell", "KXJHPorInfiniteRechargeCell",
     "活动期间点击充值档位，按倍数返还充值金额", Action::Play, "30元", false, nullptr, "/infinitebrush/end"},
};

// The prize pop-ups a claim or a draw may bring.
constexpr const char* kPrizePopUps[] = {"KXCommonGiftView", "KXTurnTableGiftView"};

// The stores of the demo page and the activities each lists, in the order the test visits them
// in each orientation. The landscape gift window's tier lists fold out over the entries below a
// privilege activity, so those come last there, from the bottom up; the portrait menu bars
// scroll along as their entries are chosen, left to right.
struct Store {
    const char* action;
    const char* landscape;
    const char* portrait;
    std::vector<const char*> landscapeMenus, portraitMenus;
};

const Store kGifts{"openStore",
                   "KXJHPropsGiftsView",
                   "KXJHPorPropsGiftsView",
                   {"3", "6", "8", "9", "10", "5", "4"},
                   {"3", "4", "5", "6", "8", "9", "10"}};
const Store kMall{"openResourseStore",
                  "KXJHPropsMallView",
                  "KXPorPropsMallView",
                  {"11", "12", "13", "14", "15"},
                  {"11", "15", "12", "13", "14"}};
const Store kDiscount{"onOpenSuperDiscount",
                      "KXJHPropsDiscountView",
                      "KXPorPropsDiscountView",
                      {"2", "7", "18", "20", "19"},
                      {"2", "7", "18", "20", "19"}};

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
    std::size_t shownCount(const std::string& text) const {
        std::size_t n = 0;
        if (!tree_.contains("windows")) return n;
        for (const auto& w : tree_["windows"]) {
            for (const auto& v : w["views"])
                n += v.value("text", std::string()) == text ? 1 : 0;
        }
        return n;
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

    // A store's menu entry: its name, followed by the arrow of its tier list where it has one. A
    // row of the portrait menu bar may lie partly off the screen.
    std::optional<Found> menuEntry(const std::string& name) {
        std::optional<Found> found;
        if (!tree_.contains("windows")) return found;
        for (const auto& w : tree_["windows"]) {
            for (const auto& v : w["views"]) {
                const std::string text = v.value("text", std::string());
                if (text == name || text == name + "\uFFFC") found = Found{road::boxOf(v["frame"]), "UILabel"};
            }
        }
        return found;
    }
    // Of the views showing `text`, the one level with the view showing `row`.
    std::optional<Found> inRow(const std::string& text, const std::string& row) {
        std::optional<Found> found;
        auto anchor = find(row);
        if (!anchor || !tree_.contains("windows")) return found;
        for (const auto& w : tree_["windows"]) {
            for (const auto& v : w["views"]) {
                if (v.value("text", std::string()) != text) continue;
                const Box box = road::boxOf(v["frame"]);
                if (!found || std::abs(box.cy() - anchor->box.cy()) < std::abs(found->box.cy() - anchor->box.cy()))
                    found = Found{box, v.value("class", std::string())};
            }
        }
        return found;
    }

    // Signs in with the demo account and reports the role, which brings the level-limited offer
    // and (asked for a second after the report instead of minutes later) the time-limited one.
    void signInAndReport() {
        ASSERT_TRUE(waitFor("the start page", [&] { return pageLogs("start page loaded"); }));
        ASSERT_TRUE(expectOrientation(GetParam()));
        sim->withState([](plat::Json& state) {
            for (auto& entry : state["props"]["boot"]["menu_list"]) {
                if (entry.value("menu_id", std::string()) == "2") entry["first_times"] = 1;
            }
            return 0;
        });
        ASSERT_TRUE(tapInPage("button[data-action=login]"));
        ASSERT_TRUE(tapOn("同意"));
        typeDemoPassword();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(tapUntil("TNLoginPage.login", true, [&] { return noticeOrPicker(); }));
        passNoticeAndPickSubAccount("first");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(waitFor("loginNotify", [&] { return pageLogs("loginNotify"); }));
        ASSERT_TRUE(
            tapInPageUntil("button[data-action=uploadGameRoleInfo]", [&] { return heard("uploadGameRoleInfo") > 0; }));
    }

    // Opens the store, then each activity it lists by a tap on its menu entry: its page with
    // content, then its main action once.
    void visitStore(const Store& store) {
        SCOPED_TRACE(store.action);
        const std::string window = landscape() ? store.landscape : store.portrait;
        ASSERT_TRUE(tapInPageUntil(std::string("button[data-action=") + store.action + "]", [&] {
            tree();
            return findClass(window).has_value();
        }));
        bool first = true;
        for (const char* menu : landscape() ? store.landscapeMenus : store.portraitMenus) {
            SCOPED_TRACE(menu);
            if (!first) {
                ASSERT_TRUE(tapVisiblePart(activity(menu).name, [&] { return menuEntry(activity(menu).name); }));
            }
            first = false;
            expectPageWithContent(menu, menu);
            if (HasFatalFailure()) return;
            expectNoOrderSinceBought();
            act(activity(menu), window);
            if (HasFatalFailure()) return;
        }
        closeWindow(window);
    }

    // The activity's main action by a tap, its request to the simulator, its result on screen in
    // the catalogue, and the window back as it was.
    void act(const Activity& a, const std::string& window) {
        const std::string step = std::string(a.menu) + "-" + actionName(a.action);
        if (a.action == Action::Play) {
            playRound(a, step);
            return;
        }
        const std::size_t sent = requestsTo({a.request});
        tree();
        const std::size_t claimedBefore = a.action == Action::Claim && a.claimed ? shownCount(a.claimed) : 0;
        // The page's bought and offered packs, while it shows (the pay sheet hides it).
        const std::pair<std::size_t, std::size_t> packsBefore{shownCount("已购买"), shownCount(a.tap)};
        if (a.action == Action::Exchange) {
            // The shop tab, then the first gift's exchange and its confirm pop-up.
            ASSERT_TRUE(tapUntilDone(
                "the shop tab", [&] { return find(a.tap, true); }, [&] { return find("兑 换").has_value(); }));
            ASSERT_TRUE(tapOn("兑 换"));
            ASSERT_TRUE(tapOn("50澄屿币兑换"));
        } else if (a.action == Action::Flop) {
            // The flop pop-up, then a card, which takes a tap once the shuffle has ended.
            ASSERT_TRUE(tapUntilDone(
                "the platinum card", [&] { return find(a.tap, true); },
                [&] { return findClass("KXJHThumbCardView").has_value(); }));
            ASSERT_TRUE(tapUntilDone(
                "a card of the flop", [&] { return find("KXJHThumbCardView.cardLeft", true); },
                [&] { return requestsTo({a.request}) > sent; }));
        } else if (a.row) {
            ASSERT_TRUE(tapVisiblePart(std::string(a.tap) + " beside " + a.row, [&] { return inRow(a.tap, a.row); }));
        } else {
            ASSERT_TRUE(tapOn(!landscape() && a.portraitTap ? a.portraitTap : a.tap, a.byId));
        }
        ASSERT_TRUE(waitFor(std::string("the request of ") + step, [&] { return requestsTo({a.request}) > sent; }));
        if (a.action == Action::Buy) {
            ASSERT_TRUE(waitFor("the pay sheet of " + step, [&] {
                tree();
                return find("TNNewPayVC.pay", true).has_value();
            }));
            ASSERT_TRUE(imagesArrived("the pay sheet"));
            picture(step);
            if (HasFatalFailure()) return;
            if (a.paidRow) {
                payOnceOnlyPack(a, window, packsBefore);
                return;
            }
            ASSERT_TRUE(tapUntilDone(
                "the pay sheet's back item", [&] { return find("TNBaseVC.back", true); },
                [&] { return !find("TNNewPayVC.pay", true) && findClass(window); }));
            ASSERT_TRUE(expectOrientation(GetParam()));
            return;
        }
        // A toast or a prize pop-up; a draw's pop-up comes once the ring stops.
        std::optional<std::string> pop;
        ASSERT_TRUE(waitFor("the result of " + step, [&] {
            tree();
            pop.reset();
            for (const char* cls : kPrizePopUps) {
                if (findClass(cls)) pop = cls;
            }
            if (a.action == Action::Draw || a.action == Action::Flop) return pop.has_value() && settled();
            return pop.has_value() || shows("成功");
        }));
        picture(step);
        if (HasFatalFailure()) return;
        if (pop) {
            ASSERT_TRUE(closePopUp(*pop));
        }
        // The page reloads after a claim: the row claimed reads so.
        if (a.action == Action::Claim && a.claimed) {
            EXPECT_TRUE(waitFor(step + "'s row reading " + a.claimed, [&] {
                tree();
                return shownCount(a.claimed) > claimedBefore;
            }));
        }
        // A won flop keeps its pop-up, offering the next round; a tap on its background closes it.
        if (a.action == Action::Flop) {
            ASSERT_TRUE(tapBackgroundOf("KXJHThumbCardView"));
        }
    }

    // Pays the pack on the open pay sheet with platform coins; the window reloads and the pack's row
    // reads bought (picture <menu>-bought): one more "已购买" and one offer less than `before` (the
    // page's counts of both). A tap on its button then sends no order: the next page the store
    // opens is checked for it.
    void payOnceOnlyPack(const Activity& a, const std::string& window, std::pair<std::size_t, std::size_t> before) {
        const auto [boughtBefore, offersBefore] = before;
        const std::string row = "TNNewPayVC.row.平台币支付";
        ASSERT_TRUE(tapUntilDone(
            "平台币支付", [&] { return find(row, true); }, [&] { return selected(row); }));
        // Paid at once from the balance: the sheet closes by itself.
        ASSERT_TRUE(tapOn("立即支付"));
        ASSERT_TRUE(waitFor(std::string(a.paidRow) + " reading bought after the reload", [&] {
            tree();
            return findClass(window) && !find("TNNewPayVC.pay", true) && shownCount("已购买") > boughtBefore &&
                   shownCount(a.tap) < offersBefore;
        }));
        ASSERT_TRUE(expectOrientation(GetParam()));
        ASSERT_TRUE(imagesArrived("menu " + std::string(a.menu) + "'s page after the payment"));
        picture(std::string(a.menu) + "-bought");
        if (HasFatalFailure()) return;
        ordersAfterBought_ = requestsTo({a.request});
        ASSERT_TRUE(
            tapVisiblePart("已购买 beside " + std::string(a.paidRow), [&] { return inRow("已购买", a.paidRow); }));
    }
    // A tap on a bought pack sent nothing: checked once the next page has been asked for and shown,
    // which the program does after it handled that tap.
    void expectNoOrderSinceBought() {
        if (!ordersAfterBought_) return;
        EXPECT_EQ(requestsTo({"/neworder/index"}), *ordersAfterBought_) << "a bought pack sent an order";
        ordersAfterBought_.reset();
    }

    // A round of the tap game: a tap on the active tier, its start confirmed, the countdown, taps
    // on the tier while its window is open, and the result pop-up with the tier's amount times the
    // server's multiplier, closed by its confirm button.
    void playRound(const Activity& a, const std::string& step) {
        const auto started = [&] { return requestsTo({"/infinitebrush/start"}); };
        const auto ended = [&] { return requestsTo({a.request}); };
        const std::size_t startsBefore = started(), endsBefore = ended();
        ASSERT_TRUE(tapOn(a.tap));
        ASSERT_TRUE(tapOn("确 定"));
        ASSERT_TRUE(waitFor("the start of the round", [&] { return started() > startsBefore; }));
        // The countdown's digits show, then leave as the tapping window opens (a slow reader may
        // find the round already over).
        constexpr const char* kDigits = "KXJHInfiniteRechargeCell.startImg";
        ASSERT_TRUE(waitFor("the countdown", [&] {
            tree();
            return find(kDigits, true).has_value() || ended() > endsBefore;
        }));
        ASSERT_TRUE(waitFor("the tapping window", [&] {
            tree();
            return !find(kDigits, true) || ended() > endsBefore;
        }));
        for (int taps = 0; taps < 5 && ended() == endsBefore; ++taps) {
            auto tier = tappable(a.tap);
            if (!tier) break;
            ASSERT_TRUE(tapTaken(tier->box.cx(), tier->box.cy(), "the active tier"));
        }
        ASSERT_TRUE(waitFor("the end of the round", [&] { return ended() > endsBefore; }));
        const std::string amount =
            "￥" + std::to_string(sim->withState([](plat::Json& state) {
                const plat::Json* money = plat::findKeyPath(state, "props.menus.20.menu_info.config.select_money");
                const plat::Json* times = plat::findKeyPath(state, "props.tap.multiplier");
                return plat::asInt64(money).value_or(0) * std::atoll(plat::describe(times).c_str());
            }));
        ASSERT_TRUE(waitFor("the round's result " + amount, [&] {
            tree();
            return findClass("KXJHInfiniteSuccessView") && find(amount) && settled();
        }));
        picture(step);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(tapUntilDone(
            "the result's confirm button", [&] { return find("KXJHInfiniteSuccessView.sure", true); },
            [&] { return !findClass("KXJHInfiniteSuccessView"); }));
    }
    // Closes a pop-up that a tap on its background closes: a tap at the screen's left edge, which
    // the pop-up itself takes (no control of it lies there).
    bool tapBackgroundOf(const std::string& cls) {
        const double x = 6, y = screenH() / 2;
        if (!waitFor(cls + " standing still under a background tap", [&] {
                tree();
                auto hit = app.ask("hit " + std::to_string(x) + " " + std::to_string(y));
                return settled() && hit && hit->contains("chain") && !(*hit)["chain"].empty() &&
                       (*hit)["chain"][0].value("class", std::string()) == cls;
            })) {
            return false;
        }
        if (!tapTaken(x, y, "the background of " + cls)) return false;
        return waitFor(cls + " closing", [&] {
            tree();
            return !findClass(cls);
        });
    }

private:
    // The time-limited offer's closings the road has answered by asking for it again.
    std::size_t unansweredHandled_ = 0;
    // The orders sent when a bought pack was tapped, until the next page shows.
    std::optional<std::size_t> ordersAfterBought_;
};

TEST_P(DemoProgramTest, PopUpsAndTheDiscountWindow) {
    signInAndReport();
    if (HasFatalFailure()) return;
    // Each pop-up's button opens its activity.
    const std::string discount = landscape() ? kDiscount.landscape : kDiscount.portrait;
    followPopUp("KXJHLimitBuyPopView", "前往", "7", "pop-up-level");
    if (HasFatalFailure()) return;
    closeWindow(discount);
    if (HasFatalFailure()) return;
    followPopUp("KXJHLimitTimePopView", "立即前往", "2", "pop-up-time-limit", /*closesItself=*/true);
    if (HasFatalFailure()) return;
    closeWindow(discount);
    if (HasFatalFailure()) return;
    visitStore(kDiscount);
}

// The demo's tests run side by side: only the first pictures the sign-in notice.
TEST_P(DemoProgramTest, TheGiftWindow) {
    pictureNotice_ = false;
    signInAndReport();
    if (HasFatalFailure()) return;
    closePropsPopUps();
    if (HasFatalFailure()) return;
    visitStore(kGifts);
}

TEST_P(DemoProgramTest, ThePropsMall) {
    pictureNotice_ = false;
    signInAndReport();
    if (HasFatalFailure()) return;
    closePropsPopUps();
    if (HasFatalFailure()) return;
    visitStore(kMall);
}

INSTANTIATE_TEST_SUITE_P(Orientations, DemoProgramTest, ::testing::Values("landscape", "portrait"),
                         [](const auto& testInfo) { return std::string(testInfo.param); });

}  // namespace
