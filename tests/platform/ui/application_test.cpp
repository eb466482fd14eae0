// The application object, screens and windows: window order, key window and the full-screen window lookup, lookups by
// class, orientation changes, the device profile, application events, URL opening and the pasteboard.
#include <gtest/gtest.h>

#include "platform/foundation/notification_center.h"
#include "platform/ui/application.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "support/test_env.h"

namespace application_test {

using namespace plat;

// Exercises the application singleton together with the state around it: windows, interface
// profile, delegate, URL handlers, pasteboard and layout passes. Much of this lives outside the
// test objects, so the application is reset before and after each test. Windows register with the
// application when they are shown, and the tests then read its lists and lookups. Work that is put
// off to the main queue, such as URL completions and layout, becomes visible once env runs until
// idle.
class App : public ::testing::Test {
protected:
    void SetUp() override { Application::shared().resetForTesting(); }
    void TearDown() override { Application::shared().resetForTesting(); }

    // Takes the size as held upright, whatever the orientation; the screen's bounds follow from
    // both. For example, 375 x 812 with LandscapeRight gives bounds of 812 x 375. Fields not set
    // here keep the profile's defaults.
    static void screen(Size upright, double scale, InterfaceOrientation o) {
        InterfaceProfile p;
        p.portraitSize = upright;
        p.scale = scale;
        p.orientation = o;
        setInterfaceProfile(p);
    }
    test::TestEnv env;
};

TEST_F(App, WindowsStackByLevelAndShowOrder) {
    auto& app = Application::shared();
    auto a = std::make_shared<Window>(Rect{0, 0, 375, 667});
    auto b = std::make_shared<Window>(Rect{0, 0, 375, 667});
    auto alert = std::make_shared<Window>(Rect{0, 0, 375, 667});
    alert->setWindowLevel(window_level::Alert);
    EXPECT_TRUE(app.windows().empty());  // windows never shown are not listed
    // The alert window is shown first yet must come last in the list, because its level outranks
    // the order of showing.
    alert->setHidden(false);
    a->makeKeyAndVisible();
    b->setHidden(false);
    // The list runs from back to front: a was shown before b at the same level, and the alert lies
    // above both.
    EXPECT_EQ(app.windows(), (std::vector<std::shared_ptr<Window>>{a, b, alert}));
    EXPECT_EQ(app.keyWindow(), a);
    a->makeKeyWindow();  // already key: stays where it is
    b->makeKeyWindow();
    EXPECT_TRUE(b->isKeyWindow());
    EXPECT_FALSE(a->isKeyWindow());
    a->makeKeyAndVisible();  // comes to the front of its level
    EXPECT_EQ(app.windows(), (std::vector<std::shared_ptr<Window>>{b, a, alert}));
    // Hiding the key window hands key status to the front-most shown window.
    a->setHidden(true);
    // The hidden window keeps its place in the list, as the next list shows, but is passed over
    // when a new key window is chosen.
    EXPECT_EQ(app.keyWindow(), alert);
    // A window nobody keeps goes away.
    alert.reset();
    EXPECT_EQ(app.windows(), (std::vector<std::shared_ptr<Window>>{b, a}));
    // With the alert gone, a is further forward than b but hidden, so key status falls to b.
    EXPECT_EQ(app.keyWindow(), b);
}

TEST_F(App, FrontMostFullScreenWindow) {
    auto& app = Application::shared();
    screen({375, 812}, 3, InterfaceOrientation::LandscapeRight);
    // The profile is landscape, so this is 812 x 375. The windows built from it count as full
    // screen because they match these bounds.
    const Rect full = Screen::main().bounds();
    auto game = std::make_shared<Window>(full);
    game->makeKeyAndVisible();
    auto small = std::make_shared<Window>(Rect{0, 0, 100, 100});
    small->setHidden(false);
    auto clear = std::make_shared<Window>(full);
    clear->setOpaque(false);
    clear->setHidden(false);
    auto hidden = std::make_shared<Window>(full);
    // A window has to be shown once to be listed at all, so it is shown and then hidden. That
    // places a hidden candidate in front of the others for the lookup to skip.
    hidden->setHidden(false);
    hidden->setHidden(true);
    // Front to back: hidden (skipped), clear (not opaque), small (not full), game.
    EXPECT_EQ(app.frontMostFullScreenWindow(), game);
    auto overlay = std::make_shared<Window>(full);
    overlay->setHidden(false);
    EXPECT_EQ(app.frontMostFullScreenWindow(), overlay);
    // With both matching windows hidden, the small one and the see-through one are still showing.
    // Neither may serve as a fallback, so the result is null.
    overlay->setHidden(true);
    game->setHidden(true);
    EXPECT_EQ(app.frontMostFullScreenWindow(), nullptr);
}

// Both are plain views, not windows. They add nothing to View except a distinct type for the
// lookups to tell apart.
class MallWindow : public View {};
class OtherWindow : public View {};

TEST_F(App, LookupsByClassTakeTheLastMatch) {
    auto root = std::make_shared<View>();
    auto first = std::make_shared<MallWindow>();
    auto other = std::make_shared<OtherWindow>();
    auto second = std::make_shared<MallWindow>();
    auto nested = std::make_shared<MallWindow>();
    root->addSubview(first);
    root->addSubview(other);
    root->addSubview(second);
    other->addSubview(nested);  // only direct subviews count
    // The direct subviews are first, other, second, so the last match is second. Counting the
    // nested view too would make the size below 3 instead of 2.
    EXPECT_EQ(lastSubviewOfClass<MallWindow>(*root), second);
    EXPECT_EQ(subviewsOfClass<MallWindow>(*root).size(), 2u);
    EXPECT_EQ(lastSubviewOfClass<Label>(*root), nullptr);
    second->removeFromSuperview();
    EXPECT_EQ(lastSubviewOfClass<MallWindow>(*root), first);
}

TEST_F(App, TurningTheInterfaceResizesFullScreenWindows) {
    auto& app = Application::shared();
    screen({375, 812}, 3, InterfaceOrientation::Portrait);
    // This window fills the screen exactly, which is what makes it follow the turn; the small
    // window below keeps its frame.
    auto game = std::make_shared<Window>(Screen::main().bounds());
    game->makeKeyAndVisible();
    auto pinned = std::make_shared<View>(Rect{0, 0, 375, 812});
    // With both sizes flexible, the subview takes up the whole change of its window: 437 points
    // wider and 437 points lower, from 375 x 812 to 812 x 375.
    pinned->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
    game->addSubview(pinned);
    auto small = std::make_shared<Window>(Rect{10, 10, 50, 50});
    small->setHidden(false);
    int notified = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(kApplicationDidChangeStatusBarOrientationNotification,
                                                                 [&](const Notification&) { ++notified; });
    app.setStatusBarOrientation(InterfaceOrientation::LandscapeLeft);
    EXPECT_EQ(app.statusBarOrientation(), InterfaceOrientation::LandscapeLeft);
    EXPECT_EQ(game->frame(), (Rect{0, 0, 812, 375}));
    EXPECT_EQ(pinned->frame(), (Rect{0, 0, 812, 375}));
    EXPECT_EQ(small->frame(), (Rect{10, 10, 50, 50}));
    EXPECT_EQ(notified, 1);
    // Setting the orientation it already has must not post a second notification.
    app.setStatusBarOrientation(InterfaceOrientation::LandscapeLeft);
    EXPECT_EQ(notified, 1);
}

TEST_F(App, SafeAreaInsetsOfFullScreenWindowsAndTheirViews) {
    InterfaceProfile p;
    p.portraitSize = {375, 812};
    p.scale = 3;
    p.orientation = InterfaceOrientation::LandscapeRight;
    // Insets are given as top, left, bottom, right, with one set for each way of holding the
    // device. The landscape set applies in this test.
    p.safeAreaPortrait = {44, 0, 34, 0};
    p.safeAreaLandscape = {0, 44, 21, 44};
    setInterfaceProfile(p);
    auto w = std::make_shared<Window>(Screen::main().bounds());
    // On the 812 x 375 screen this view touches the left and bottom edges, so it gets 44 and 21
    // from those sides and nothing from the right. The middle view reaches none of the inset
    // strips and gets zeros.
    auto corner = std::make_shared<View>(Rect{0, 300, 100, 75});
    auto middle = std::make_shared<View>(Rect{300, 100, 100, 100});
    w->addSubview(corner);
    w->addSubview(middle);
    EXPECT_EQ(w->safeAreaInsets(), (EdgeInsets{0, 44, 21, 44}));
    EXPECT_EQ(corner->safeAreaInsets(), (EdgeInsets{0, 44, 21, 0}));
    EXPECT_EQ(middle->safeAreaInsets(), (EdgeInsets{}));
    // This window overlaps the left strip too, but it does not fill the screen, so it has no
    // insets.
    auto partial = std::make_shared<Window>(Rect{0, 0, 100, 100});
    EXPECT_EQ(partial->safeAreaInsets(), (EdgeInsets{}));
}

TEST_F(App, DeviceProfileDocument) {
    auto ok = InterfaceProfile::fromJson(parseJson(R"({"screen": {"width": 812, "height": 375, "scale": 3,
        "orientation": "landscapeRight", "safeArea": {"portrait": [44, 0, 34, 0], "landscape": [0, 44, 21, 44]},
        "systemVersion": "14.4"}, "device": {"name": "ignored here"}})")
                                             .value());
    ASSERT_TRUE(ok.ok()) << ok.error().message;
    EXPECT_EQ(ok->portraitSize, (Size{375, 812}));  // kept upright whichever way it was written
    EXPECT_EQ(ok->scale, 3);
    EXPECT_EQ(ok->orientation, InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(ok->safeAreaLandscape, (EdgeInsets{0, 44, 21, 44}));
    EXPECT_EQ(ok->systemVersion, "14.4");
    setInterfaceProfile(*ok);
    // The major version is the part before the dot, so "14.4" gives 14.
    EXPECT_EQ(systemMajorVersion(), 14);
    EXPECT_EQ(Screen::main().bounds(), (Rect{0, 0, 812, 375}));

    // An empty document is valid and leaves each field at its default, so a profile need only name
    // what it changes.
    auto defaults = InterfaceProfile::fromJson(Json::object());
    ASSERT_TRUE(defaults.ok());
    EXPECT_EQ(*defaults, InterfaceProfile{});
    // One fault per entry: a negative size, a number given as text, an unknown orientation word,
    // an orientation of the wrong type, three insets instead of four, and an array where an object
    // belongs, both inside and at the top.
    const char* bad[] = {
        R"({"screen": {"width": -1}})",
        R"({"screen": {"scale": "2"}})",
        R"({"screen": {"orientation": "sideways"}})",
        R"({"screen": {"orientation": 7}})",
        R"({"screen": {"safeArea": {"portrait": [1, 2, 3]}}})",
        R"({"screen": []})",
        R"([1])",
    };
    // Each text is well-formed JSON, so value() succeeds and the refusal comes from the profile
    // reader itself.
    for (const char* text : bad)
        EXPECT_FALSE(InterfaceProfile::fromJson(parseJson(text).value()).ok()) << text;
    // A file that cannot be read is reported as an error; it does not fall back to the defaults.
    EXPECT_FALSE(InterfaceProfile::load("/nonexistent/device-profile.json").ok());
}

TEST_F(App, ShippedDeviceProfileLoads) {
    const char* dir = std::getenv("GAME_RESOURCES_DIR");
    // Must stop the test here, since building a std::string from a null pointer below is undefined
    // behaviour.
    ASSERT_NE(dir, nullptr);
    auto p = InterfaceProfile::load(std::string(dir) + "/device-profile.json");
    ASSERT_TRUE(p.ok()) << p.error().message;
    EXPECT_TRUE(isLandscape(p->orientation));
}

// Writes one word per delegate call into a log that the test owns. It holds a bare pointer, so
// that vector has to outlive any callback. Sharing the log with the notification observers is what
// lets the test check the order between the two channels.
struct RecordingDelegate : ApplicationDelegate {
    std::vector<std::string>* log;
    explicit RecordingDelegate(std::vector<std::string>* l) : log(l) {}
    bool applicationDidFinishLaunchingWithOptions(Application&, const Json&) override {
        log->push_back("launch");
        return true;
    }
    void applicationWillResignActive(Application&) override { log->push_back("resign"); }
    void applicationDidEnterBackground(Application&) override { log->push_back("background"); }
    void applicationWillEnterForeground(Application&) override { log->push_back("foreground"); }
    void applicationDidBecomeActive(Application&) override { log->push_back("active"); }
    void applicationWillTerminate(Application&) override { log->push_back("terminate"); }
    bool applicationOpenURLOptions(Application&, const std::string& url, const Json& options) override {
        // Without a source application in the options, "?" is logged in its place.
        log->push_back("open " + url + " from " + options.value(kOpenURLOptionsSourceApplicationKey, std::string("?")));
        return true;
    }
};

TEST_F(App, ApplicationEventsReachTheDelegateAndTheNotificationCentre) {
    auto& app = Application::shared();
    std::vector<std::string> log;
    app.setDelegate(std::make_shared<RecordingDelegate>(&log));
    std::vector<NotificationObserver> tokens;
    for (const char* name : {kApplicationDidBecomeActiveNotification, kApplicationWillResignActiveNotification,
                             kApplicationDidEnterBackgroundNotification, kApplicationWillEnterForegroundNotification}) {
        // Observes only notifications sent by this application object. The name is captured by
        // value because the loop variable changes on each round, while the log is shared by
        // reference.
        tokens.push_back(NotificationCenter::defaultCenter().addObserver(
            name, &app, [&log, name](const Notification&) { log.push_back(std::string("note ") + name); }));
    }
    app.launch();
    app.enterBackground();
    app.becomeActive();
    app.becomeActive();  // already active: nothing
    app.terminate();
    // For each state change the delegate hears first and the notification follows. Going to the
    // background passes through resigning active, and becoming active again passes through
    // entering the foreground. Termination appears as a delegate call alone, as no observer here
    // listens for a notification of it.
    EXPECT_EQ(log, (std::vector<std::string>{"launch", "active", "note UIApplicationDidBecomeActiveNotification",
                                             "resign", "note UIApplicationWillResignActiveNotification", "background",
                                             "note UIApplicationDidEnterBackgroundNotification", "foreground",
                                             "note UIApplicationWillEnterForegroundNotification", "active",
                                             "note UIApplicationDidBecomeActiveNotification", "terminate"}));
    log.clear();
    EXPECT_TRUE(app.receiveOpenURL("scheme://safepay/?x=1", "com.example.wallet"));
    EXPECT_EQ(log, (std::vector<std::string>{"open scheme://safepay/?x=1 from com.example.wallet"}));
}

TEST_F(App, OpeningAddressesGoesThroughTheRegistry) {
    auto& app = Application::shared();
    std::vector<std::string> browser;
    app.registerURLHandler("https", {[&](const std::string& u) {
                                         browser.push_back(u);
                                         return true;
                                     },
                                     true});
    // The entry has no handler and is marked as not installed, so being registered is not enough
    // for canOpenURL to say yes.
    app.registerURLHandler("weixin", {nullptr, false});  // known, not installed
    EXPECT_TRUE(app.canOpenURL("https://example.com/a"));
    // Schemes are matched without regard to case, although the handler was registered in lower
    // case.
    EXPECT_TRUE(app.canOpenURL("HTTPS://example.com/a"));
    EXPECT_FALSE(app.canOpenURL("weixin://"));
    EXPECT_FALSE(app.canOpenURL("alipay:"));
    EXPECT_FALSE(app.canOpenURL("no scheme"));
    std::vector<bool> outcomes;
    app.openURL("https://example.com/policy", nullptr, [&](bool ok) { outcomes.push_back(ok); });
    // A signed wallet address nobody opens is logged without its query.
    ::testing::internal::CaptureStderr();
    // No handler is registered for this scheme, so the attempt fails. It still logs the address up
    // to the query, and its completion gets false.
    app.openURL("alipay://pay?order=1&sign=SECRET", nullptr, [&](bool ok) { outcomes.push_back(ok); });
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("alipay://pay"), std::string::npos) << log;
    EXPECT_EQ(log.find("SECRET"), std::string::npos) << log;
    EXPECT_TRUE(outcomes.empty());  // completions come on the main queue
    env.runUntilIdle();
    EXPECT_EQ(outcomes, (std::vector<bool>{true, false}));
    EXPECT_EQ(browser, (std::vector<std::string>{"https://example.com/policy"}));
    // Attempts are recorded whether or not they succeed, so the failed one counts as well.
    EXPECT_EQ(app.openedURLs().size(), 2u);
}

TEST_F(App, PasteboardAndExit) {
    auto& board = Pasteboard::general();
    // No text at all is told apart from an empty string, hence the optional.
    EXPECT_FALSE(board.string().has_value());
    std::string mirrored;
    board.setObserver([&](const std::string& s) { mirrored = s; });
    board.setString("ABCDEF12-3456-7890-ABCD-EF1234567890");
    EXPECT_EQ(board.string(), "ABCDEF12-3456-7890-ABCD-EF1234567890");
    // The observer has run by the time setString returns; no pass of the main queue is needed.
    EXPECT_EQ(mirrored, *board.string());
    int code = -1;
    // The handler stands in for ending the process, so the test can go on after exit. The code
    // starts at -1 so that a received 0 can be told from no call.
    Application::shared().setExitHandler([&](int c) { code = c; });
    Application::shared().exit(0);
    EXPECT_EQ(code, 0);
}

TEST_F(App, LayoutPassRunsOnTheMainQueue) {
    struct Counting : View {
        int passes = 0;
        void layoutSubviews() override { ++passes; }
    };
    auto w = std::make_shared<Window>(Rect{0, 0, 100, 100});
    w->makeKeyAndVisible();
    auto v = std::make_shared<Counting>();
    w->addSubview(v);
    env.runUntilIdle();
    // Adding the view to a shown window is enough to schedule its first pass; nobody asked for
    // layout explicitly.
    EXPECT_EQ(v->passes, 1);
    v->setNeedsLayout();
    v->setNeedsLayout();
    // Asking for layout only marks the view, so the count has not moved until the queue runs.
    EXPECT_EQ(v->passes, 1);
    env.runUntilIdle();
    EXPECT_EQ(v->passes, 2);  // coalesced into one pass
}

}  // namespace application_test
