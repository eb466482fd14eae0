// The start-up notice on screen: where it sits, what it shows for each type, and what its
// button, link and page messages do.
#include <gtest/gtest.h>

#include "channel/popups/init_notice_view.h"
#include "kit/scaling.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/visual_effect_view.h"
#include "platform/ui/window.h"
#include "support/recording_web_view.h"
#include "support/test_env.h"
#include "support/ui_driver.h"

namespace init_notice_view_test {

using plat::InterfaceOrientation;

plat::Json replyWith(plat::Json notice) { return {{"code", 200}, {"data", {{"notice_data", std::move(notice)}}}}; }

// Builds a type 3 notice. The inner object is dumped to a string because notice_url carries JSON
// as text. The lead text is just "A", so everything after the first character belongs to the link.
plat::Json linkReply(const std::string& url) {
    plat::Json inner = {{"content", "A"}, {"url_content", "点这里看看活动详情内容"}, {"url", url}};
    return replyWith({{"notice_title", "公告"}, {"notice_type", "3"}, {"notice_url", inner.dump()}});
}

class InitNoticeViewTest : public test::EnvTest {
protected:
    void SetUp() override { show(InterfaceOrientation::Portrait, {375, 667}); }
    // The application is a shared object, so its opened addresses and windows must not reach the
    // next test.
    void TearDown() override { plat::Application::shared().resetForTesting(); }

    // The screen has to be set before the window is made, because the window takes its frame from
    // the screen's bounds. Calling it again replaces the fixture's window.
    void show(InterfaceOrientation o, plat::Size screen) {
        plat::Application::shared().resetForTesting();
        test::UiDriver::setScreen(screen, 2, o);
        window = std::make_shared<plat::Window>(plat::Screen::main().bounds());
        window->makeKeyAndVisible();
    }

    // The reply is bound before the notice is shown, and the layout pass at the end gives the
    // views the frames that the checks and taps depend on.
    std::shared_ptr<KXJHInitNoticeView> present(const plat::Json& reply) {
        auto notice = KXJHInitNoticeView::create();
        notice->binData(reply);
        notice->show();
        ui.layout();
        return notice;
    }

    // A point of the link text (or, with `onLink` false, of the lead text) in keyTextView.
    static std::optional<plat::Point> pointOnText(const plat::TextView& text, bool onLink) {
        // Scans the view row by row in steps of 2 points and returns the first match, or nullopt
        // when no point qualifies.
        for (double y = 0; y < text.bounds().size.height; y += 2) {
            for (double x = 0; x < text.bounds().size.width; x += 2) {
                const bool link = text.linkAt({x, y}).has_value();
                const auto label = text.textLabel();
                // The character lookup works in the label's own coordinates, so the point is
                // converted from the text view first.
                const auto local = label->convertPointFrom({x, y}, &text);
                // Having no link at a point is not enough to call it lead text, since blank space
                // has none either. The point must also lie in the label and fall on a character
                // before the end of the text.
                const bool inText = label->bounds().contains(local) &&
                                    label->characterIndexAtPoint(local) < text.attributedText().length();
                if (onLink ? link : (inText && !link)) return plat::Point{x, y};
            }
        }
        return std::nullopt;
    }

    test::UiDriver ui;
    std::shared_ptr<plat::Window> window;
};

TEST_F(InitNoticeViewTest, ShowsCentredOverDimmedBackdropScaledPerOrientation) {
    struct Case {
        InterfaceOrientation orientation;
        // Given narrower than tall in both cases; the orientation is passed separately.
        plat::Size screen;
        plat::Size box;    // design units
        plat::Rect close;  // design units
    };
    // The close button is centred across the box and ends 25 units above its bottom edge. In
    // portrait (360 - 150) / 2 = 105 and 300 + 35 = 335 of 360; in landscape (400 - 150) / 2 = 125
    // and 260 + 35 = 295 of 320.
    const Case cases[] = {
        {InterfaceOrientation::Portrait, {414, 896}, {360, 360}, {105, 300, 150, 35}},
        {InterfaceOrientation::LandscapeRight, {375, 812}, {400, 320}, {125, 260, 150, 35}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        show(c.orientation, c.screen);
        // Read after show() has set this case's screen, as the expected sizes are design units
        // times this factor.
        const double f = scaling::currentScale();
        auto notice = present(replyWith({{"notice_title", "公告"}, {"notice_type", "1"}, {"notice_content", "正文"}}));

        auto cover = notice->coverView();
        ASSERT_TRUE(cover);
        EXPECT_EQ(cover->superview(), window);
        EXPECT_EQ(cover->frame(), window->bounds());
        EXPECT_DOUBLE_EQ(cover->alpha(), 0.3);
        auto blurs = ui.findAllOfClass<plat::VisualEffectView>(cover.get());
        ASSERT_EQ(blurs.size(), 1u);
        EXPECT_EQ(blurs[0]->style(), plat::BlurEffectStyle::Dark);
        EXPECT_DOUBLE_EQ(blurs[0]->alpha(), 0.5);
        EXPECT_EQ(blurs[0]->frame(), cover->bounds());

        EXPECT_EQ(notice->superview(), window);
        EXPECT_NEAR(notice->frame().size.width, c.box.width * f, 1e-9);
        EXPECT_NEAR(notice->frame().size.height, c.box.height * f, 1e-9);
        // The centre is compared with the window's bounds rather than with fixed numbers, so the
        // same check serves both orientations.
        const plat::Rect b = window->bounds();
        EXPECT_NEAR(notice->center().x, b.size.width / 2, 1e-9);
        EXPECT_NEAR(notice->center().y, b.size.height / 2, 1e-9);
        EXPECT_NEAR(notice->closeBtn()->frame().origin.x, c.close.origin.x * f, 1e-9);
        EXPECT_NEAR(notice->closeBtn()->frame().origin.y, c.close.origin.y * f, 1e-9);
        EXPECT_NEAR(notice->closeBtn()->frame().size.width, c.close.size.width * f, 1e-9);
        EXPECT_TRUE(test::UiDriver::isVisible(*notice->titleLabel()));
        EXPECT_TRUE(ui.findByText("公告"));

        // The backdrop takes taps and does nothing with them.
        ui.tap({2, 2});
        env.runUntilIdle();
        EXPECT_EQ(notice->superview(), window);
        EXPECT_EQ(cover->superview(), window);
    }
}

TEST_F(InitNoticeViewTest, EachTypeShowsOnlyItsBody) {
    struct Case {
        plat::Json notice;
        bool text, page, link;
    };
    // The "{}" of type 3 has none of the link's fields, yet the link body is still the one shown.
    // Type 4 has content but no body of its own, so the title and the close button are all that
    // appear.
    const Case cases[] = {
        {{{"notice_title", "t"}, {"notice_type", "1"}}, true, false, false},
        {{{"notice_title", "t"}, {"notice_type", "2"}, {"notice_url", "https://a.test/n"}}, false, true, false},
        {{{"notice_title", "t"}, {"notice_type", "3"}, {"notice_url", "{}"}}, false, false, true},
        {{{"notice_title", "t"}, {"notice_type", "4"}, {"notice_content", "x"}}, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notice.dump());
        auto notice = present(replyWith(c.notice));
        EXPECT_EQ(test::UiDriver::isVisible(*notice->textView()), c.text);
        EXPECT_EQ(test::UiDriver::isVisible(*notice->wkWebView()), c.page);
        EXPECT_EQ(test::UiDriver::isVisible(*notice->keyTextView()), c.link);
        EXPECT_TRUE(test::UiDriver::isVisible(*notice->closeBtn()));
        EXPECT_EQ(notice->titleLabel()->text(), "t");
        // Each notice is taken off before the next is presented, so no two of them share the
        // window.
        notice->dissmiss();
        env.runUntilIdle();
    }
    // A missing text reads "(null)".
    auto notice = present(replyWith({{"notice_title", "t"}, {"notice_type", "1"}}));
    EXPECT_EQ(notice->textView()->text(), "(null)");
}

TEST_F(InitNoticeViewTest, CloseButtonRemovesBackdropAndNotice) {
    auto notice = present(replyWith({{"notice_title", "公告"}, {"notice_type", "1"}, {"notice_content", "正文"}}));
    // Taken before the tap, so the test still holds the backdrop when it checks that it has left
    // the window.
    auto cover = notice->coverView();
    ui.tap(*notice->closeBtn());
    env.runUntilIdle();
    EXPECT_FALSE(notice->superview());
    EXPECT_FALSE(cover->superview());
    EXPECT_FALSE(ui.findByText("公告"));
}

TEST_F(InitNoticeViewTest, LinkTapOpensOnlyWebAddressesAndOnlyOnTheLinkText) {
    struct Case {
        std::string url;
        bool opens;
    };
    const Case cases[] = {{"https://a.test/x", true}, {"http://a.test/y", true}, {"javascript:alert(1)", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Empties the list of opened addresses, so each case counts from zero. The window is made
        // key again afterwards because the reset affects the application it belongs to.
        plat::Application::shared().resetForTesting();
        window->makeKeyAndVisible();
        auto notice = present(linkReply(c.url));
        auto& text = *notice->keyTextView();
        EXPECT_EQ(notice->contentStr(), "点这里看看活动详情内容");
        EXPECT_EQ(notice->contentUrl(), c.url);

        // The lead text is tapped first, while the list is still empty; an address opened by that
        // tap can't be mistaken for the link's.
        auto lead = pointOnText(text, false);
        ASSERT_TRUE(lead);
        ui.tap(test::UiDriver::screenPoint(text, *lead));
        env.runUntilIdle();
        EXPECT_TRUE(plat::Application::shared().openedURLs().empty());

        auto link = pointOnText(text, true);
        ASSERT_TRUE(link);
        // The point found is in the text view's coordinates, and the tap needs it in the screen's.
        ui.tap(test::UiDriver::screenPoint(text, *link));
        env.runUntilIdle();
        const auto& opened = plat::Application::shared().openedURLs();
        if (c.opens) {
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0], c.url);
        } else {
            // A refused link is still stored and shown, as contentUrl() above confirms; the
            // refusal happens at the tap.
            EXPECT_TRUE(opened.empty());
        }
        notice->dissmiss();
        env.runUntilIdle();
    }
}

TEST_F(InitNoticeViewTest, PageLoadsItsAddressAndItsMessagesOpenOnlyOpenurlWithAWebLink) {
    // Must exist before the notice is presented, so that the web view the notice creates is one
    // that records.
    test::RecordingWebViewFactory pages;
    auto notice = present(replyWith({{"notice_title", "t"}, {"notice_type", "2"}, {"notice_url", "https://a.test/n"}}));
    auto page = pages.lastView();
    ASSERT_TRUE(page);
    ASSERT_EQ(page->loads().size(), 1u);
    EXPECT_EQ(page->loads()[0].request.url, "https://a.test/n");

    // The link object is dumped on its own first, so data travels as a JSON string inside the
    // outer JSON.
    const auto msg = [](const std::string& action, const std::string& link) {
        return plat::Json{{"action", action}, {"data", plat::Json{{"link", link}}.dump()}}.dump();
    };
    // Each message has its own link, so the final list tells which one got through. This one has a
    // web link but the wrong action.
    page->postMessage("eventComplete", msg("close", "https://a.test/1"));
    // Handed straight to the notice with a handler name other than "eventComplete"; the action and
    // the link are both acceptable, so the name alone makes it ignored.
    notice->didReceiveScriptMessage("other", msg("openurl", "https://a.test/2"));
    // Right name and right action, but the link is not a web address.
    page->postMessage("eventComplete", msg("openurl", "file:///etc/passwd"));
    page->postMessage("eventComplete", msg("openurl", "https://a.test/3"));
    EXPECT_EQ(plat::Application::shared().openedURLs(), std::vector<std::string>{"https://a.test/3"});

    // The page's dialogs are answered at once and show nothing.
    EXPECT_TRUE(page->alert("a")->answered);
    auto confirm = page->confirm("c");
    EXPECT_TRUE(confirm->answered);
    // A confirm is answered as accepted, so the page's script carries on as if the user had
    // agreed.
    EXPECT_TRUE(confirm->confirmed);
    // The prompt is answered with an empty string, not with the default "d" that the page offered.
    EXPECT_EQ(page->prompt("p", "d")->promptText, std::optional<std::string>(""));
}

}  // namespace init_notice_view_test
