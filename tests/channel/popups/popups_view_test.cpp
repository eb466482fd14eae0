// The channel core's pop-ups on screen (virtual clock, real HTTP against the simulator): the
// shared presentation and layouts in both orientations, the consent dialog's four blocks, the
// age notice, the sub-account chooser's entry, and the web pay sheet's wallets, navigations and
// result after the return to the foreground.
#include <gtest/gtest.h>

#include <functional>

#include "channel/channel_settings.h"
#include "channel/core_entity.h"
#include "channel/network_manager.h"
#include "channel/popups/enter_game_view.h"
#include "channel/popups/notice_view.h"
#include "channel/popups/pay_view.h"
#include "channel/popups/user_protocol_alert_view.h"
#include "channel_popup_routes.h"
#include "kit/overlay.h"
#include "kit/scaling.h"
#include "platform/dispatch/session.h"
#include "platform/net/form_encoding.h"
#include "platform/net/url_session.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/application.h"
#include "platform/ui/image_loader.h"
#include "platform/ui/screen.h"
#include "platform/ui/visual_effect_view.h"
#include "platform/ui/window.h"
#include "support/channel_world.h"
#include "support/operator_sim_fixture.h"
#include "support/overlay_double.h"
#include "support/recording_web_view.h"
#include "support/test_env.h"
#include "support/ui_driver.h"

namespace {

using plat::InterfaceOrientation;
using Kind = KXJHPayNavigation::Kind;

using ToastRecorder = test::RecordingOverlay;

// Each test starts with a fresh simulator, toast recorder, web view factory and game window. Tests
// act through `ui` and `env` and then read what came out from four places: the view tree under
// `window`, `sim->requests()`, the recorded toasts and the pages' recorded loads. Time is virtual,
// so animations move only when a test advances `env`, while requests really travel to the
// simulator and have to be waited for with `runUntil`.
class PopupsViewTest : public test::EnvTest {
protected:
    void SetUp() override {
        pages = std::make_unique<test::RecordingWebViewFactory>();
        KXJHOverlay::install(toasts);
        SKXJHNetworkManager::setSessionForTesting(plat::URLSession::create({}, "popups-test"));
        // Settings must be in place before a pop-up is created. All addresses come from `sim.url`,
        // so nothing goes to a real host, and the checkout address set below is the one the pay
        // sheet compares navigations with.
        SKXJHChannelSettings settings{sim.url("/channel"), sim.url("/zone/kexo.php"), kKey};
        settings.noticeBaseURL = sim.url("/channel");
        settings.wechatCheckoutURL = sim.url("/wxpay/cgi-bin/mmpayweb-bin/checkmweb");
        SKXJHChannelSettings::setForTesting(settings);
        // The simulator gets the same key as the settings. The pay page's signature is computed
        // from that key, so two different values would make the server refuse the signed
        // addresses. The lambda needs no capture because `kKey` is a static constant.
        sim->withState([](opsim::Json& state) { state["channel"] = {{"signKey", kKey}}; });
        screen(InterfaceOrientation::Portrait, {375, 667});
    }
    void TearDown() override { pages.reset(); }

    // May be called again in mid-test for another orientation. The order matters: the screen size
    // is set before the window is built, because the window copies its bounds from
    // `Screen::main()`. Afterwards `window` is the new one, and superview checks against it hold
    // only for pop-ups shown after the call.
    void screen(InterfaceOrientation o, plat::Size size) {
        plat::Application::shared().resetForTesting();
        test::UiDriver::setScreen(size, 2, o);
        window = std::make_shared<plat::Window>(plat::Screen::main().bounds());
        window->makeKeyAndVisible();
    }

    // The backdrop and centring every pop-up shares, for a design size.
    void expectPresented(const plat::View& popup, const std::shared_ptr<plat::Button>& cover, plat::Size design) {
        // The scale is read on each call and not kept, because `screen()` can change it between
        // two orientations.
        const double f = scaling::currentScale();
        ASSERT_TRUE(cover);
        EXPECT_EQ(cover->superview(), window);
        EXPECT_EQ(cover->frame(), window->bounds());
        EXPECT_DOUBLE_EQ(cover->alpha(), 0.3);
        auto blurs = ui.findAllOfClass<plat::VisualEffectView>(cover.get());
        ASSERT_EQ(blurs.size(), 1u);
        EXPECT_EQ(blurs[0]->style(), plat::BlurEffectStyle::Dark);
        EXPECT_DOUBLE_EQ(blurs[0]->alpha(), 0.5);
        // The pop-up and its cover are siblings in the window. As a child of the cover the pop-up
        // would inherit its 0.3 alpha and look faded.
        EXPECT_EQ(popup.superview(), window);
        EXPECT_NEAR(popup.frame().size.width, design.width * f, 1e-9);
        EXPECT_NEAR(popup.frame().size.height, design.height * f, 1e-9);
        EXPECT_NEAR(popup.center().x, window->bounds().size.width / 2, 1e-9);
        EXPECT_NEAR(popup.center().y, window->bounds().size.height / 2, 1e-9);
    }

    // Compares a frame, given in its superview's coordinates, with the design numbers times the
    // current scale. At a scale of 1.25, for example, a design x of 40 has to be 50. The tolerance
    // only absorbs floating-point rounding, and `what` names the part in a failure message.
    static void expectFrame(const plat::View& view, plat::Rect design, const char* what) {
        SCOPED_TRACE(what);
        const double f = scaling::currentScale();
        EXPECT_NEAR(view.frame().origin.x, design.origin.x * f, 1e-9);
        EXPECT_NEAR(view.frame().origin.y, design.origin.y * f, 1e-9);
        EXPECT_NEAR(view.frame().size.width, design.size.width * f, 1e-9);
        EXPECT_NEAR(view.frame().size.height, design.size.height * f, 1e-9);
    }

    // A point on the link `url` in a text view, in screen points.
    std::optional<plat::Point> linkPoint(const plat::TextView& text, const std::string& url) {
        // Probes the text on a 2-point grid, row by row from the top, and returns the first hit,
        // so the point lies in the link's first line. The text must be laid out already, since the
        // scan uses its bounds. The hit is converted to screen points because that is what
        // `ui.tap` takes.
        for (double y = 0; y < text.bounds().size.height; y += 2) {
            for (double x = 0; x < text.bounds().size.width; x += 2) {
                if (auto link = text.linkAt({x, y}); link && link->first == url) {
                    return test::UiDriver::screenPoint(text, {x, y});
                }
            }
        }
        // No grid point carried this link. Callers have to check the result before tapping.
        return std::nullopt;
    }

    // Sends the application to the background and back, and answers the pay prompt.
    void returnAndAnswer(const std::string& answer) {
        // The prompt belongs to the return to the foreground, so both steps are needed to bring it
        // up. The sheet must be open before this is called.
        auto& app = plat::Application::shared();
        app.enterBackground();
        app.enterForeground();
        env.advance(std::chrono::seconds(1));  // the prompt's presentation
        ui.layout();
        auto button = ui.findByText(answer);
        // A failed ASSERT_TRUE ends only this helper, and the calling test carries on with its
        // next line.
        ASSERT_TRUE(button) << "no prompt";
        EXPECT_TRUE(ui.findByText("您是否成功支付?"));
        ui.tap(*button);
        env.advance(std::chrono::seconds(1));  // its dismissal, then the action
    }

    // Counts over all requests the simulator has recorded so far, with an exact match on the path.
    // A caller that sends several has to compare with a running total, not with 1 each time.
    std::size_t requestsTo(const std::string& path) {
        std::size_t n = 0;
        for (const auto& r : sim->requests())
            n += r.path == path ? 1 : 0;
        return n;
    }

    static constexpr const char* kKey = "0123456789abcdef0123456789abcdef";
    test::OperatorSimServer sim;
    test::UiDriver ui;
    std::shared_ptr<ToastRecorder> toasts = std::make_shared<ToastRecorder>();
    std::unique_ptr<test::RecordingWebViewFactory> pages;
    std::shared_ptr<plat::Window> window;
    test::ChannelWorld world_;
};

// ---- Layouts ----------------------------------------------------------------------------------

TEST_F(PopupsViewTest, LayoutsInBothOrientations) {
    struct Orientation {
        InterfaceOrientation orientation;
        plat::Size screen;
        bool portrait;
    };
    // Sizes are written with the short side first for landscape too; the orientation is passed on
    // separately. Only the `portrait` flag picks the expected numbers, so both landscape screens
    // share one set.
    const Orientation orientations[] = {{InterfaceOrientation::Portrait, {414, 896}, true},
                                        {InterfaceOrientation::LandscapeRight, {375, 812}, false},
                                        {InterfaceOrientation::LandscapeLeft, {375, 667}, false}};
    for (const auto& o : orientations) {
        SCOPED_TRACE(static_cast<int>(o.orientation));
        screen(o.orientation, o.screen);
        const bool p = o.portrait;

        auto consent = KXUserProtocolAlerView::create();
        consent->setStrContent("《用户服务协议》《用户隐私政策》");
        consent->showAlertSureAction({}, {}, {}, {});
        auto notice = KXJHNoticeView::create();
        notice->binData({{"title", "适龄提示"}, {"content", "正文"}});
        notice->show();
        auto chooser = KXJHEnterGameView::create();
        chooser->showWithPlamId("256");
        // The rows arrive over HTTP. Without this wait the table would have no cell to find and
        // measure below.
        ASSERT_TRUE(env.runUntil([&] { return !chooser->listArray().empty(); }, std::chrono::seconds(10), "list"));
        auto sheet = KXJHPayView::create();
        sheet->binGoodname("钻石", "6", "O1");
        sheet->show();
        // One layout pass after all four pop-ups are up. Frames read before it could be out of
        // date.
        ui.layout();

        expectPresented(*consent, consent->coverView(), {320, 320});
        expectPresented(*notice, notice->coverView(), p ? plat::Size{360, 520} : plat::Size{435, 360});
        expectPresented(*chooser, chooser->coverView(), {320, 300});
        expectPresented(*sheet, sheet->coverView(), {320, 280});

        // One expected frame for each kind of orientation, in design units and relative to the
        // part's own superview. The view pointers own nothing.
        struct Part {
            const char* name;
            const plat::View* view;
            plat::Rect portrait, landscape;
        };
        auto cell = ui.findOfClass<KXJHEnterGameCell>(chooser.get());
        ASSERT_TRUE(cell);
        // Most parts have the same numbers twice; the age notice is the one whose design size
        // changes. Its close button moves from x 290 to 365 as the width goes from 360 to 435,
        // which leaves 70 to the right edge both times. The chooser's row text also differs: it
        // ends at 228 in portrait and 233 in landscape, short of the enter button at 240. The pay
        // page has no size until a wallet is tapped.
        const Part parts[] = {
            {"consent content", consent->contentView().get(), {0, 0, 320, 320}, {0, 0, 320, 320}},
            {"consent title", consent->titleL().get(), {0, 0, 320, 50}, {0, 0, 320, 50}},
            {"consent text", consent->textView().get(), {10, 50, 300, 220}, {10, 50, 300, 220}},
            {"consent disagree", consent->diagreeBtn().get(), {40, 276, 95, 35}, {40, 276, 95, 35}},
            {"consent agree", consent->agreeBtn().get(), {185, 276, 95, 35}, {185, 276, 95, 35}},
            {"notice background", notice->backBg().get(), {0, 0, 360, 520}, {0, 0, 435, 360}},
            {"notice close", notice->closeBtn().get(), {290, 0, 65, 65}, {365, 0, 65, 65}},
            {"notice title plate", notice->titleBg().get(), {60, 5, 230, 30}, {100, 15, 230, 30}},
            {"notice title", notice->titleLabel().get(), {0, 5, 360, 30}, {0, 15, 435, 30}},
            {"notice text", notice->textScroll().get(), {30, 78, 300, 420}, {30, 78, 375, 260}},
            {"chooser content", chooser->contentView().get(), {0, 0, 320, 300}, {0, 0, 320, 300}},
            {"chooser title", chooser->titleLabel().get(), {12, 5, 200, 30}, {12, 5, 200, 30}},
            {"chooser table", chooser->tableView().get(), {0, 35, 320, 265}, {0, 35, 320, 265}},
            {"chooser cell", cell.get(), {0, 0, 320, 50}, {0, 0, 320, 50}},
            {"chooser enter", cell->enterBtn().get(), {240, 10, 70, 30}, {240, 10, 70, 30}},
            {"chooser row text", cell->acountLabel().get(), {12, 0, 216, 50}, {12, 0, 221, 50}},
            {"pay content", sheet->contentView().get(), {0, 0, 320, 280}, {0, 0, 320, 280}},
            {"pay title", sheet->titleLabel().get(), {40, 8, 240, 30}, {40, 8, 240, 30}},
            {"pay close", sheet->closeBtn().get(), {280, 0, 36, 36}, {280, 0, 36, 36}},
            {"pay name caption", sheet->nameLabel().get(), {15, 60, 80, 30}, {15, 60, 80, 30}},
            {"pay money caption", sheet->payMoneyLabel().get(), {15, 90, 80, 30}, {15, 90, 80, 30}},
            {"pay name", sheet->name().get(), {95, 60, 208, 30}, {95, 60, 208, 30}},
            {"pay money", sheet->payMoney().get(), {95, 90, 208, 30}, {95, 90, 208, 30}},
            {"pay line", sheet->line().get(), {12, 150, 296, 0.5}, {12, 150, 296, 0.5}},
            {"pay tip", sheet->payTipLabel().get(), {15, 170, 120, 20}, {15, 170, 120, 20}},
            {"pay left icon", sheet->leftImage().get(), {75, 205, 36, 36}, {75, 205, 36, 36}},
            {"pay right icon", sheet->rightImage().get(), {195, 205, 36, 36}, {195, 205, 36, 36}},
            {"pay left label", sheet->leftLabel().get(), {77, 240, 60, 30}, {77, 240, 60, 30}},
            {"pay right label", sheet->rightLabel().get(), {192, 240, 60, 30}, {192, 240, 60, 30}},
            {"pay page", sheet->wkWebView().get(), {0, 0, 0, 0}, {0, 0, 0, 0}},
        };
        for (const auto& part : parts)
            expectFrame(*part.view, p ? part.portrait : part.landscape, part.name);
        // The sheet was given the bare amount "6" and adds the unit itself.
        EXPECT_EQ(sheet->payMoney()->text(), "6元");
        // A notice with plain content uses the scrolling text alone; its other two bodies stay out
        // of sight.
        EXPECT_FALSE(test::UiDriver::isVisible(*notice->wkWebView()));
        EXPECT_FALSE(test::UiDriver::isVisible(*notice->keyTextView()));

        // Backdrops take taps and do nothing with them.
        ui.tap({1, 1});
        // Lets anything the tap might have started run to its end, so that the check below would
        // notice a pop-up that closes late.
        env.runUntilIdle();
        // The casts give the list a single element type, which the loop over a braced list needs.
        for (const plat::View* popup :
             {static_cast<plat::View*>(consent.get()), static_cast<plat::View*>(notice.get()),
              static_cast<plat::View*>(chooser.get()), static_cast<plat::View*>(sheet.get())}) {
            EXPECT_EQ(popup->superview(), window);
        }
    }
}

// ---- Consent dialog ---------------------------------------------------------------------------

TEST_F(PopupsViewTest, ConsentLinksAndButtonsCallOnlyTheirBlocks) {
    std::vector<std::string> calls;
    // Builds a block that notes its own name, so `calls` shows both which blocks ran and in what
    // order. It refers to the local `calls`, so the blocks must not run after this test has ended.
    auto record = [&](const char* what) { return [&calls, what] { calls.push_back(what); }; };
    const std::string text =
        "感谢您信任并选择本游戏。\n请务必审慎阅读充分理解《用户服务协议》和《用户隐私政策》的各条款。\n如您已详细阅读并"
        "接受全部条款，请点击“同意”开始使用我们的服务。";
    KXUserProtocolAlerView::presenter()(text, record("agree"), record("disagree"), record("privacy"),
                                        record("agreement"));
    // The presenter does not hand back the dialog, so it is looked up in the view tree.
    auto dialog = ui.findOfClass<KXUserProtocolAlerView>();
    ASSERT_TRUE(dialog);
    // Checked before the clock moves: the dialog starts transparent and is fully opaque once the
    // 1.1 s below have passed.
    EXPECT_DOUBLE_EQ(dialog->alpha(), 0);
    env.advance(std::chrono::milliseconds(1100));
    EXPECT_DOUBLE_EQ(dialog->alpha(), 1);
    ui.layout();

    const auto privacy = linkPoint(*dialog->textView(), "privacy://");
    const auto agreement = linkPoint(*dialog->textView(), "delegate://");
    ASSERT_TRUE(privacy && agreement);
    ui.tap(*privacy);
    ui.tap(*agreement);
    // A second tap on the same link must call its block again; links are not used up as the agree
    // button is.
    ui.tap(*privacy);
    ui.tap({1, 1});  // the backdrop
    ui.tap(*dialog->diagreeBtn());
    env.runUntilIdle();
    EXPECT_EQ(calls, (std::vector<std::string>{"privacy", "agreement", "privacy", "disagree"}));
    // The links opened nothing by themselves, and the dialog is still up.
    EXPECT_TRUE(plat::Application::shared().openedURLs().empty());
    EXPECT_EQ(dialog->superview(), window);

    // Agree fades out over 0.5 s, then removes the dialog, then calls the block once.
    calls.clear();
    ui.tap(*dialog->agreeBtn());
    // This tap comes while the fade has only just begun and must not lead to a second call.
    ui.tap(*dialog->agreeBtn());
    // The two steps lie on either side of the 0.5 s fade: at 400 ms nothing has been called, at
    // 600 ms the block has run.
    env.advance(std::chrono::milliseconds(400));
    EXPECT_TRUE(calls.empty());
    env.advance(std::chrono::milliseconds(200));
    EXPECT_EQ(calls, std::vector<std::string>{"agree"});
    EXPECT_FALSE(dialog->superview());
    EXPECT_FALSE(dialog->coverView()->superview());
}

// ---- Age notice -------------------------------------------------------------------------------

TEST_F(PopupsViewTest, AgeNoticeShowsItsTextsAndClosesWithItsButton) {
    KXJHNoticeView::presenter()({{"title", "适龄提示"}});
    auto notice = ui.findOfClass<KXJHNoticeView>();
    ASSERT_TRUE(notice);
    ui.layout();
    EXPECT_EQ(notice->titleLabel()->text(), "适龄提示");
    // The data had no "content", and a missing text is shown as the literal "(null)", not as an
    // empty area.
    EXPECT_EQ(notice->textView()->text(), "(null)");
    // A short text fills the area and does not scroll.
    auto area = notice->textScroll();
    EXPECT_EQ(notice->textView()->frame().size, area->bounds().size);
    ui.dragBy(*area, {0, -200});
    env.advance(std::chrono::seconds(2));
    EXPECT_EQ(area->contentOffset().y, 0);
    // The cover is kept in a local because it is checked after the notice has closed.
    auto cover = notice->coverView();
    ui.tap(*notice->closeBtn());
    env.runUntilIdle();
    EXPECT_FALSE(notice->superview());
    EXPECT_FALSE(cover->superview());
    EXPECT_FALSE(notice->closeBtn()->superview());

    // A long text scrolls inside the area.
    std::string text;
    // Enough repeats to make the text well over one and a half times as tall as its area, so there
    // is room for the drag below.
    for (int i = 0; i < 80; ++i)
        text += "本游戏适合16岁以上的玩家进入。";
    KXJHNoticeView::presenter()({{"title", "适龄提示"}, {"content", text}});
    notice = ui.findOfClass<KXJHNoticeView>();
    ui.layout();
    area = notice->textScroll();
    EXPECT_GT(area->contentSize().height, area->bounds().size.height * 1.5);
    ui.dragBy(*area, {0, -200});
    env.advance(std::chrono::seconds(2));
    // The drag is 200 points. Half of that already proves scrolling, so the test does not depend
    // on the exact distance.
    EXPECT_GT(area->contentOffset().y, 100);
}

// ---- Sub-account chooser ----------------------------------------------------------------------

TEST_F(PopupsViewTest, ChooserListsSubAccountsAndEntersOnce) {
    // The second account has no role name on purpose: its row must still appear, with "(null)" in
    // that place.
    sim->withState([](opsim::Json& state) {
        state["channel"]["subAccounts"] = {
            {{"role_name", "侠客"}, {"service_name", "一区"}, {"super_user_id", "u1"}, {"token", "t1"}},
            {{"service_name", "二区"}, {"super_user_id", "u2"}, {"token", "t2"}}};
    });
    std::vector<std::pair<std::string, std::string>> entered;
    KXJHEnterGameView::presenter()(
        "256", [&](const std::string& token, const std::string& id) { entered.emplace_back(token, id); });
    auto chooser = ui.findOfClass<KXJHEnterGameView>();
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(env.runUntil([&] { return chooser->listArray().size() == 2; }, std::chrono::seconds(10), "list"));
    const auto requests = sim->requests();
    // Opening the chooser asks for the list exactly once.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/channel/usertrumpet/index");
    EXPECT_EQ(requests[0].param("game_id"), "1001");
    EXPECT_EQ(requests[0].param("plat_id"), "256");
    EXPECT_EQ(chooser->platform_id(), "256");

    ui.layout();
    EXPECT_TRUE(ui.findByText("选择小号，进入游戏！"));
    EXPECT_TRUE(ui.findByText("1.侠客 区服：一区"));
    auto second = ui.findByText("2.(null) 区服：二区");
    ASSERT_TRUE(second);

    // An empty list, a refused request and a transport failure leave the rows as they were.
    sim->withState([](opsim::Json& state) { state["channel"]["subAccounts"] = opsim::Json::array(); });
    chooser->reloadDatas();
    sim->addFault(opsim::Fault::httpStatus("/channel/usertrumpet/index", 500));
    chooser->reloadDatas();
    // Three is the opening request plus the two reloads. The rows are counted only after the loop
    // has gone idle.
    ASSERT_TRUE(env.runUntil([&] { return sim->requests().size() == 3; }, std::chrono::seconds(10), "reloads"));
    env.runUntilIdle();
    EXPECT_EQ(chooser->listArray().size(), 2u);

    // This tap must not close the chooser, or the taps on the row's button would find nothing to
    // enter.
    ui.tap({1, 1});  // the backdrop
    // Rows count from 0, so row 1 is the account labelled "2.". The cast gives null when the cell
    // is missing or of another class, which the next check catches.
    auto cell = std::dynamic_pointer_cast<KXJHEnterGameCell>(
        chooser->tableView()->cellForRowAtIndexPath(plat::IndexPath::forRow(1, 0)));
    ASSERT_TRUE(cell);
    ui.tap(*cell->enterBtn());
    ui.tap(*cell->enterBtn());
    env.runUntilIdle();
    // Two taps, one entry. The pair is token first, then user id, and it belongs to the tapped
    // row, not to the first one.
    EXPECT_EQ(entered, (std::vector<std::pair<std::string, std::string>>{{"t2", "u2"}}));
    EXPECT_FALSE(chooser->superview());
    EXPECT_FALSE(chooser->coverView()->superview());
}

// ---- Web pay sheet ----------------------------------------------------------------------------

class PaySheetTest : public PopupsViewTest {
protected:
    // Opens the sheet the way the game does, through the presenter, and collects its results. The
    // returned pointer keeps the sheet alive after it closes, so tests can still ask for its
    // superview.
    std::shared_ptr<KXJHPayView> open(const std::string& orderId) {
        KXJHPayView::presenter()("钻石", "6", orderId, [this](const std::string& r) { results.push_back(r); });
        auto sheet = ui.findOfClass<KXJHPayView>();
        ui.layout();
        return sheet;
    }
    // Registers both wallet schemes with a flag for whether the wallet counts as installed.
    // Calling it again with other flags turns a missing wallet into an installed one within the
    // same test.
    void installWallets(bool wechat, bool alipay) {
        auto& app = plat::Application::shared();
        app.registerURLHandler("weixin", {[](const std::string&) { return true; }, wechat});
        app.registerURLHandler("alipay", {[](const std::string&) { return true; }, alipay});
    }
    // Sets what the simulator knows about the order, which decides its answer to a later order
    // check. A second call for the same order overwrites the first.
    void setPaid(const std::string& order, bool paid) {
        sim->withState([&](opsim::Json& state) { state["channel"]["orders"][order] = {{"paid", paid}}; });
    }

    std::vector<std::string> results;
};

TEST_F(PaySheetTest, WalletTapsLoadTheSignedPageTheServerAccepts) {
    // The space and the ampersand are deliberate. If the id were not escaped, the server would
    // read a shorter order id and an additional parameter.
    auto sheet = open("O 1&x");
    auto page = pages->lastView();
    ASSERT_TRUE(page);

    // WeChat missing: an error toast and nothing loaded.
    installWallets(false, false);
    ui.tap(*sheet->leftImage());
    env.runUntilIdle();
    EXPECT_EQ(toasts->toasts(), std::vector<std::string>{"您暂未安装微信"});
    EXPECT_TRUE(page->loads().empty());

    // Alipay missing: the page opens in the system browser.
    ui.tap(*sheet->rightImage());
    env.runUntilIdle();
    ASSERT_EQ(plat::Application::shared().openedURLs().size(), 1u);
    const std::string browserURL = plat::Application::shared().openedURLs()[0];

    installWallets(true, true);
    ui.tap(*sheet->leftImage());
    ui.tap(*sheet->rightImage());
    env.runUntilIdle();
    // Loads are recorded in the order of the taps: index 0 is WeChat with pay type 2, index 1 is
    // Alipay with pay type 1. The browser address came from the Alipay icon as well, so it also
    // carries 1.
    ASSERT_EQ(page->loads().size(), 2u);
    EXPECT_EQ(sheet->wkWebView()->frame().size.width, 1);  // an Alipay page loads at 1 × 1

    // Every address is one the simulator's channel server accepts, for the right pay type.
    struct Case {
        std::string url;
        std::string payType;
    };
    const Case cases[] = {{browserURL, "1"}, {page->loads()[0].request.url, "2"}, {page->loads()[1].request.url, "1"}};
    // Completions on the main queue, where the test reads the result.
    plat::URLSessionConfiguration configuration;
    configuration.delivery = plat::URLDelivery::MainQueue;
    auto session = plat::URLSession::create(std::move(configuration), "pay-page");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        ASSERT_EQ(c.url.rfind(sim.url("/channel/pay/index?"), 0), 0u);
        // The completion writes into this local, so the loop must wait for a value before it moves
        // on to the next address.
        std::optional<plat::URLResult> result;
        session->send(plat::URLRequest(c.url, "GET"), [&](plat::URLResult r) { result = std::move(r); });
        ASSERT_TRUE(env.runUntil([&] { return result.has_value(); }, std::chrono::seconds(10), "page"));
        ASSERT_TRUE(result->ok() && result->response);
        EXPECT_EQ(result->response->statusCode, 200);
        ASSERT_FALSE(sim->requests().empty());
        // The reply has arrived, so the newest recorded request is the one just sent. Its
        // parameters are read as the server decoded them.
        const auto last = sim->requests().back();
        EXPECT_EQ(last.param("order_id"), "O 1&x");
        EXPECT_EQ(last.param("pay_type"), c.payType);
    }

    // The icon addresses of the loopback settings are images the sheet can show.
    for (const char* path : {"/images/wallet_wechat.png", "/images/wallet_alipay.png"}) {
        SCOPED_TRACE(path);
        std::optional<plat::URLResult> result;
        session->send(plat::URLRequest(sim.url(path), "GET"), [&](plat::URLResult r) { result = std::move(r); });
        ASSERT_TRUE(env.runUntil([&] { return result.has_value(); }, std::chrono::seconds(10), "icon"));
        ASSERT_TRUE(result->ok() && result->response);
        const std::string& body = result->response->body;
        auto image = plat::decodeDownloadedImage(std::vector<std::uint8_t>(body.begin(), body.end()));
        ASSERT_TRUE(image);
        // The same 36 × 36 as the icons' design frames in the layout test.
        EXPECT_EQ(image->size(), (plat::Size{36, 36}));
    }
}

TEST_F(PaySheetTest, NavigationsAreRewrittenOrHandedToTheWallets) {
    installWallets(true, true);
    auto sheet = open("O1");
    auto page = pages->lastView();
    ASSERT_TRUE(page);
    // The same address that `SetUp` stored as the checkout page. Any other page on the simulator
    // would pass without being rewritten.
    const std::string checkout = sim.url("/wxpay/cgi-bin/mmpayweb-bin/checkmweb");

    plat::NavigationAction action;
    action.request = plat::WebRequest(checkout + "?prepay_id=wx1&redirect_url=https%3A%2F%2Fm.test");
    action.request.setHeader("Accept-Language", "zh-CN");
    auto decision = page->decide(action);
    ASSERT_TRUE(decision);
    // The request cannot be changed in place: the navigation is cancelled and a new load with the
    // changed address takes over.
    ASSERT_EQ(decision->kind(), plat::NavigationDecision::Kind::CancelAndLoad);
    const auto& rewritten = page->lastLoad()->request;
    // The page's own return address gives way to the server's host name, without scheme, port or
    // path. The Referer below, by contrast, is the full channel address.
    EXPECT_EQ(rewritten.url, checkout + "?prepay_id=wx1&redirect_url=127.0.0.1");
    EXPECT_EQ(rewritten.header("Referer"), sim.url("/channel"));
    EXPECT_EQ(rewritten.header("Accept-Language"), "zh-CN");
    EXPECT_EQ(rewritten.timeoutInterval, 30);
    // The rewritten address passes.
    EXPECT_EQ(page->decide(rewritten.url)->kind(), plat::NavigationDecision::Kind::Allow);

    EXPECT_EQ(page->decide("weixin://wap/pay?x=1")->kind(), plat::NavigationDecision::Kind::Cancel);
    // Both schemes are cancelled for the page, but only the wallet address goes on to the system,
    // which is why one opened address is expected below.
    EXPECT_EQ(page->decide("tel:10086")->kind(), plat::NavigationDecision::Kind::Cancel);
    env.runUntilIdle();
    EXPECT_EQ(plat::Application::shared().openedURLs(), std::vector<std::string>{"weixin://wap/pay?x=1"});
}

TEST_F(PaySheetTest, ReturnPromptChecksTheOrderAndReportsOnce) {
    struct Case {
        const char* name;
        bool paid;
        std::string result;
    };
    const Case cases[] = {{"paid", true, "1"}, {"not paid", false, "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both rounds share `results`, the order id and the simulator, so the list is emptied
        // before each round.
        results.clear();
        setPaid("O1", c.paid);
        auto sheet = open("O1");
        returnAndAnswer("已支付");
        ASSERT_TRUE(env.runUntil([&] { return !results.empty(); }, std::chrono::seconds(10), "result"));
        // Waiting on after the first result gives a second one the chance to show up; the exact
        // comparison then proves there was just one.
        env.runUntilIdle();
        EXPECT_EQ(results, std::vector<std::string>{c.result});
        EXPECT_FALSE(sheet->superview());
        EXPECT_FALSE(sheet->coverView()->superview());
        EXPECT_FALSE(ui.findByText("您是否成功支付?"));
        // Closed sheets ask no more.
        plat::Application::shared().enterBackground();
        plat::Application::shared().enterForeground();
        env.runUntilIdle();
        EXPECT_FALSE(ui.findByText("您是否成功支付?"));
    }
    ASSERT_FALSE(sim->requests().empty());
    const auto last = sim->requests().back();
    EXPECT_EQ(last.path, "/channel/checkorder/index");
    EXPECT_EQ(last.param("order_id"), "O1");
}

TEST_F(PaySheetTest, AnUnansweredCheckKeepsTheSheetOpenAndReportsNothing) {
    setPaid("O2", true);
    auto sheet = open("O2");

    // Not paid yet in the player's eyes: nothing is asked.
    returnAndAnswer("未支付");
    EXPECT_EQ(requestsTo("/channel/checkorder/index"), 0u);

    // A lost connection, and a reply that is not the server's answer: no result, the sheet stays.
    const opsim::Fault faults[] = {opsim::Fault::closeMidBody("/channel/checkorder/index"),
                                   opsim::Fault::malformedBody("/channel/checkorder/index")};
    // Running total of order checks, since `requestsTo` counts from the start of the test: 1 after
    // the first fault, 2 after the second.
    std::size_t sent = 0;
    // Taken by value because `times` is set on the copy and the array is const. With `times` at 1
    // a fault spoils a single check, so the last one gets a proper answer.
    for (auto fault : faults) {
        fault.times = 1;
        sim->addFault(fault);
        returnAndAnswer("已支付");
        ++sent;
        ASSERT_TRUE(
            env.runUntil([&] { return requestsTo("/channel/checkorder/index") == sent; }, std::chrono::seconds(10)));
        // Time for a late result to arrive before the test claims that there is none.
        env.advance(std::chrono::seconds(5));
        EXPECT_TRUE(results.empty());
        EXPECT_EQ(sheet->superview(), window);
    }

    // Asked again once the server answers: one result, success.
    returnAndAnswer("已支付");
    ASSERT_TRUE(env.runUntil([&] { return !results.empty(); }, std::chrono::seconds(10), "result"));
    EXPECT_EQ(results, std::vector<std::string>{"1"});
    env.runUntilIdle();
    EXPECT_FALSE(sheet->superview());
}

TEST_F(PaySheetTest, CloseButtonClosesWithoutAResult) {
    auto sheet = open("O3");
    auto cover = sheet->coverView();
    // A tap on the backdrop comes first and must leave the sheet open; only the button closes it.
    ui.tap({1, 1});
    env.runUntilIdle();
    EXPECT_EQ(sheet->superview(), window);
    ui.tap(*sheet->closeBtn());
    env.runUntilIdle();
    EXPECT_FALSE(sheet->superview());
    EXPECT_FALSE(cover->superview());
    EXPECT_TRUE(results.empty());
}

// The player signed out: the sheet goes, and an order check already on its way reports nothing.
TEST_F(PaySheetTest, SignOutClosesTheSheetWithoutAResult) {
    // The order is paid, so an answer that slipped through after sign-out would show up as "1" in
    // `results`.
    setPaid("O4", true);
    auto sheet = open("O4");
    auto cover = sheet->coverView();
    opsim::Fault held = opsim::Fault::heldAnswer("/channel/checkorder/index");
    held.times = 1;
    sim->addFault(held);
    // Set before the check goes out. Its counterpart `countUncountedTransfers` follows once the
    // held answer is released and before the wait for idle.
    plat::net_testing::setUncountedTransfers("/channel/checkorder/index");
    returnAndAnswer("已支付");
    // Makes sure the check has reached the server and is waiting there. Without this, the sign-out
    // could come before the request and the test would not cover an answer on its way.
    ASSERT_TRUE(sim->waitForHeldAnswers(1, test::kAnswerPatience));
    // The session has to end before the answer is released; the other way round the sheet could
    // report the payment first.
    plat::SignInSession::end();
    sim->releaseHeldAnswers();  // the order was paid: the check would say so
    plat::net_testing::countUncountedTransfers();
    ASSERT_TRUE(env.runUntilIdle());
    env.advance(std::chrono::seconds(5));
    EXPECT_FALSE(sheet->superview());
    EXPECT_FALSE(cover->superview());
    EXPECT_TRUE(results.empty());
    // Gone with its player: a return to the game asks nothing more.
    plat::Application::shared().enterBackground();
    plat::Application::shared().enterForeground();
    env.runUntilIdle();
    EXPECT_FALSE(ui.findByText("您是否成功支付?"));
}

}  // namespace
