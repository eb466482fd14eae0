#pragma once
// The fixture of the road tests: the real program (its binary, real WebKit) against the simulator
// on loopback with the default scenario, in the orientation the test is given, driven only by
// clicks and keys sent through the display server to where they land on the window. Pictures of
// the window go into the screen catalogue as <prefix><step>-<orientation>.png.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

#include "account_server.h"
#include "platform/foundation/plist.h"
#include "platform/ui/screen.h"
#include "road_driver.h"
#include "support/loopback_settings.h"
#include "support/operator_sim_fixture.h"

namespace road {

// Every wait below waits for what it names; this bound only stops a program that hangs. It is a
// watchdog, not a guess at how long a step takes: a loaded machine takes many times a quiet one's.
constexpr double kWatchdogSeconds = 240;

struct Found {
    Box box;
    std::string cls;
    // What names it in the tree: the member ("text", "id", "placeholder" or "class") and its value.
    std::string member = "class";
    std::string key = cls;
};

class RoadsProgramTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        ASSERT_TRUE(input.usable()) << "no X display with XTest";
        const fs::path root = std::getenv("GAME_SOURCE_ROOT") ? std::getenv("GAME_SOURCE_ROOT") : ".";
        ASSERT_TRUE(sim->loadScenarioFile(root / "tools/operator-sim/scenarios/default.json"));
        home_ = fs::temp_directory_path() / ("roads-" + std::string(GetParam()) + "-" + std::to_string(::getpid()));
        fs::remove_all(home_);
        fs::create_directories(home_ / "data/gameclient");
        test::writeLoopbackSettings(home_, sim);
        const char* pictures = std::getenv("GAME_SCREENS_DIR");
        screens_ = pictures ? fs::path(pictures) : fs::current_path() / "screens";
        fs::create_directories(screens_);
        const char* program = std::getenv("GAMECLIENT_PROGRAM");
        ASSERT_NE(program, nullptr);
        const std::string orientation = GetParam();
        // Drawn at the device profile's scale, as the catalogue paints every other screen.
        const int scale = profileScale(root);
        input.setScale(scale);
        ASSERT_TRUE(
            app.start(program, {"--start-page", sim.url("/zone/kexo.php"), "--" + orientation},
                      {"XDG_CONFIG_HOME=" + (home_ / "config").string(), "XDG_DATA_HOME=" + (home_ / "data").string(),
                       "XDG_CACHE_HOME=" + (home_ / "cache").string(), "GTK_A11Y=none", "NO_AT_BRIDGE=1",
                       "GDK_SCALE=" + std::to_string(scale)},
                      home_ / "program.log"));
        ASSERT_TRUE(waitFor("the window", [&] { return input.attach(app.pid()); }));
    }
    void TearDown() override {
        app.stop();
        if (HasFailure()) {
            std::ifstream log(home_ / "program.log");
            std::stringstream text;
            text << log.rdbuf();
            const std::string all = text.str();
            std::printf("---- program log (tail) ----\n%s\n",
                        all.substr(all.size() > 6000 ? all.size() - 6000 : 0).c_str());
        }
        std::error_code ec;
        fs::remove_all(home_, ec);
    }

    static int profileScale(const fs::path& root) {
        const auto profile = plat::InterfaceProfile::load((root / "resources/device-profile.json").string());
        return profile ? std::max(1, static_cast<int>(std::lround(profile->scale))) : 2;
    }

    // Polls (every 100 ms) until `ready` holds; fails after the watchdog.
    bool waitFor(const std::string& what, const std::function<bool()>& ready) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<int>(kWatchdogSeconds * 1000));
        while (Clock::now() < deadline) {
            if (!app.running()) {
                ADD_FAILURE() << "the program ended while waiting for " << what;
                return false;
            }
            if (ready()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ADD_FAILURE() << "waited in vain for " << what << "\n" << describe();
        return false;
    }

    plat::Json tree() {
        auto answer = app.ask("tree");
        tree_ = answer ? *answer : plat::Json::object();
        return tree_;
    }
    std::string describe() {
        std::string out =
            "top: " + plat::describeAt(tree_, "top") + " orientation: " + plat::describeAt(tree_, "orientation") +
            " screen: " + plat::describeAt(tree_, "screen") + " window: " + std::to_string(input.windowSize().first) +
            "x" + std::to_string(input.windowSize().second) + " animating: " + plat::describeAt(tree_, "animating") +
            " pages: " + plat::writeJsonCompact(tree_.value("webViews", plat::Json::array())) + " of " +
            plat::describeAt(tree_, "stagedWebViews") + " staged presses: " + plat::describeAt(tree_, "presses") +
            " (the last to " + plat::describeAt(tree_, "lastPressWent") +
            ") touches: " + plat::describeAt(tree_, "touches") +
            " page touches: " + plat::describeAt(tree_, "pageTouches") +
            "\nthe key window's root view: " + plat::writeJsonCompact(tree_.value("keyRoot", plat::Json())) + "\n";
        // What holds the middle of the screen, front to back: a page's node lies in it when shown.
        if (auto hit = app.ask("hit " + std::to_string(screenW() / 2) + " " + std::to_string(screenH() / 2))) {
            out += "at the middle (GTK's " + hit->value("gtk", std::string()) + "):";
            for (const auto& v : hit->value("chain", plat::Json::array()))
                out += " " + v.value("class", std::string());
            out += "\n";
        }
        if (!tree_.contains("windows")) return out;
        for (const auto& w : tree_["windows"]) {
            out += "window " + plat::describeAt(w, "top") + "\n";
            for (const auto& v : w["views"]) {
                if (v.contains("text") || v.contains("id")) {
                    out += "  " + v.value("class", std::string()) + " [" + v.value("text", std::string()) + "] " +
                           v.value("id", std::string()) + " " + plat::writeJsonCompact(v["frame"]) + "\n";
                }
            }
        }
        return out;
    }
    // The front-most shown view whose text (or accessibility id) is `key`, in the last tree.
    std::optional<Found> find(const std::string& key, bool byId = false, const char* member = nullptr) {
        std::optional<Found> found;
        if (!tree_.contains("windows")) return found;
        const std::string field = member ? member : byId ? "id" : "text";
        for (const auto& w : tree_["windows"]) {
            for (const auto& v : w["views"]) {
                if (v.value(field, std::string()) != key) continue;
                Found f{road::boxOf(v["frame"]), v.value("class", std::string()), field, key};
                // What lies on the screen wins over what a pager keeps beside it.
                if (!found || f.box.inside(screenW(), screenH()) || !found->box.inside(screenW(), screenH())) found = f;
            }
        }
        return found;
    }
    // The control with that accessibility id shows itself selected, in the last tree.
    bool selected(const std::string& id) const {
        if (!tree_.contains("windows")) return false;
        for (const auto& w : tree_["windows"]) {
            for (const auto& v : w["views"])
                if (v.value("id", std::string()) == id && v.value("selected", false)) return true;
        }
        return false;
    }
    std::optional<Found> findClass(const std::string& cls) {
        std::optional<Found> found;
        if (!tree_.contains("windows")) return found;
        for (const auto& w : tree_["windows"]) {
            for (const auto& v : w["views"]) {
                if (v.value("class", std::string()) == cls) found = Found{road::boxOf(v["frame"]), cls};
            }
        }
        return found;
    }
    std::string top() const { return tree_.value("top", std::string()); }
    double screenW() const { return tree_.contains("screen") ? tree_["screen"][0].get<double>() : 0; }
    double screenH() const { return tree_.contains("screen") ? tree_["screen"][1].get<double>() : 0; }

    // No animation that ends by itself still runs in the last tree, and the window covers the
    // screen (after a turn the X server resizes it a moment later, and a tap at a point of the
    // turned screen outside the old window would miss): what springs in has settled where a tap
    // finds it.
    bool settled() const { return tree_.value("animating", 1) == 0 && windowCoversScreen(); }
    bool windowCoversScreen() const {
        const auto [w, h] = input.windowSize();
        return w + 1 >= screenW() && h + 1 >= screenH();
    }
    // The view with that text (or id), read from a fresh tree, when a tap on its middle would reach
    // it now: shown inside the screen, and whatever springs in has settled.
    std::optional<Found> tappable(const std::string& key, bool byId = false, const char* member = nullptr) {
        tree();
        auto target = find(key, byId, member);
        if (settled() && target && target->box.w > 0 && target->box.inside(screenW(), screenH()) &&
            landsOn(target->box.cx(), target->box.cy(), *target))
            return target;
        return std::nullopt;
    }
    // Taps the view with that text (or id) once it is tappable.
    bool tapOn(const std::string& key, bool byId = false, const char* member = nullptr) {
        std::optional<Found> target;
        if (!waitFor("\"" + key + "\"", [&] { return (target = tappable(key, byId, member)).has_value(); }))
            return false;
        return tapTaken(target->box.cx(), target->box.cy(), "\"" + key + "\"");
    }
    // A touch at the screen point would reach `target`: GTK gives a press there to the painted
    // layer (not to a web view), and the view the program's hit-test gives there, or a view holding
    // it, spans the target's frame (a button over its own title, a cell over its label). A toast or
    // a cover over the whole screen takes the touch instead.
    bool landsOn(double x, double y, const Found& target) {
        auto answer = app.ask("hit " + std::to_string(x) + " " + std::to_string(y));
        if (!answer || !answer->contains("chain")) return false;
        if (answer->value("gtk", std::string()) != "PlatPaintedLayer") return false;
        const Box& t = target.box;
        for (const auto& v : (*answer)["chain"]) {
            const Box b = road::boxOf(v["frame"]);
            if (b.w + 1 >= screenW() && b.h + 1 >= screenH()) continue;
            if (b.x <= t.x + 1 && b.y <= t.y + 1 && b.x + b.w + 1 >= t.x + t.w && b.y + b.h + 1 >= t.y + t.h)
                return true;
        }
        return false;
    }
    // Taps a point of the painted tree and waits until the program has taken the touch (its count
    // moved, behind what the touch queued at once): every tree read after shows what it did. Or
    // until `instead` holds: what was there may leave before the touch lands, which then goes to
    // the page beneath and is not the tree's.
    bool tapTaken(double x, double y, const std::string& what, const std::function<bool()>& instead = {}) {
        tree();
        const auto before = tree_.value("touches", std::uint64_t{0});
        input.tap(x, y);
        return waitFor("the program to take the tap on " + what, [&] {
            tree();
            return tree_.value("touches", std::uint64_t{0}) > before || (instead && instead());
        });
    }
    // Some text input is being typed in, in the last tree.
    bool typing() const {
        if (!tree_.contains("windows")) return false;
        for (const auto& w : tree_["windows"]) {
            for (const auto& v : w["views"])
                if (v.value("editing", false)) return true;
        }
        return false;
    }

    // The page's own element (CSS selector) on the front-most web view, tapped at its centre.
    bool tapInPage(const std::string& selector) {
        std::optional<Box> target;
        waitFor("the page's " + selector, [&] {
            tree();
            if (!windowCoversScreen()) return false;
            auto answer = app.ask(
                "page JSON.stringify((function(){var e=document.querySelector('" + selector +
                "'); if(!e) return null; var r=e.getBoundingClientRect(); return [r.x,r.y,r.width,r.height];})())");
            if (!answer || !answer->contains("value")) return false;
            auto rect = plat::parseJson((*answer)["value"].get<std::string>());
            if (!rect || !rect->is_array()) return false;
            const Box frame = road::boxOf((*answer)["frame"]);
            target = Box{frame.x + (*rect)[0].get<double>(), frame.y + (*rect)[1].get<double>(),
                         (*rect)[2].get<double>(), (*rect)[3].get<double>()};
            return true;
        });
        if (!target) return false;
        input.tap(target->cx(), target->cy());
        return true;
    }
    // The game page's log holds `text`.
    bool pageLogs(const std::string& text) {
        auto answer = app.ask("page document.getElementById('log') ? document.getElementById('log').textContent : ''");
        return answer && answer->contains("value") &&
               (*answer)["value"].get<std::string>().find(text) != std::string::npos;
    }

    // Every remote image the views asked for has arrived (or failed).
    bool imagesArrived(const std::string& what) {
        return waitFor("the pictures of " + what, [&] {
            tree();
            return tree_.value("imagesOwed", std::size_t{1}) == 0;
        });
    }
    // The window's pixels into the catalogue, checked: not one colour, and the expected screen on top.
    void picture(const std::string& step, const std::string& expectedTop = "") {
        ASSERT_TRUE(waitFor(step + " standing still", [&] {
            tree();
            return settled();
        }));
        const fs::path path = screens_ / (picturePrefix_ + step + "-" + std::string(GetParam()) + ".png");
        auto written = app.ask("snapshot " + path.string());
        ASSERT_TRUE(written && written->value("ok", false)) << step;
        lastPicture_ = path;
        auto pixels = road::readPicture(path);
        EXPECT_GT(pixels->colours, 3u) << step << ": the window is (nearly) one colour";
        if (!expectedTop.empty()) {
            EXPECT_EQ(top(), expectedTop) << step << "\n" << describe();
        }
    }

    bool expectOrientation(const std::string& wanted) {
        return waitFor("the " + wanted + " window", [&] {
            tree();
            return tree_.value("orientation", std::string()) == wanted;
        });
    }
    std::size_t pageCount(const std::string& text) {
        auto answer = app.ask("page document.getElementById('log') ? document.getElementById('log').textContent : ''");
        if (!answer || !answer->contains("value")) return 0;
        const std::string log = (*answer)["value"].get<std::string>();
        std::size_t n = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    }
    // How many lines of the program's log hold `text` so far.
    std::size_t programLogs(const std::string& text) {
        std::ifstream log(home_ / "program.log");
        std::size_t n = 0;
        for (std::string line; std::getline(log, line);)
            n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
    std::string smsCode() { return test::sentSmsCode(sim); }
    bool tapOnClass(const std::string& cls) {
        return tapVisiblePart(cls, [&] { return findClass(cls); });
    }
    // Taps the part on screen of what `locate` finds in the last tree, once it is shown.
    bool tapVisiblePart(const std::string& what, const std::function<std::optional<Found>()>& locate) {
        std::optional<Found> target;
        std::pair<double, double> at;
        if (!waitFor(what, [&] {
                tree();
                target = locate();
                if (!settled() || !target || target->box.w <= 0 || target->box.x >= screenW() ||
                    target->box.y >= screenH())
                    return false;
                // A docked control may lie half off the screen: the player taps its visible part.
                const Box& b = target->box;
                const double x0 = std::max(0.0, b.x), x1 = std::min(screenW(), b.x + b.w);
                const double y0 = std::max(0.0, b.y), y1 = std::min(screenH(), b.y + b.h);
                at = {(x0 + x1) / 2, (y0 + y1) / 2};
                return landsOn(at.first, at.second, *target);
            })) {
            return false;
        }
        return tapTaken(at.first, at.second, what);
    }
    // Taps what `locate` finds until `done` holds, for taps that may safely come twice (closing,
    // choosing). A tap the program took that left the screen standing still with `done` false
    // missed what it aimed at, and is tried again.
    bool tapUntilDone(const std::string& what, const std::function<std::optional<Found>()>& locate,
                      const std::function<bool()>& done) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (attempt > 0) {
                // The screen stood still before the last tap's effect began (a dismissal starts on a
                // later turn): what it did may still come, or the target may still be there.
                bool doneLate = false;
                if (!waitFor(what + " again, or what the last tap did", [&] {
                        tree();
                        doneLate = done();
                        return doneLate || (locate().has_value() && settled());
                    })) {
                    return false;
                }
                if (doneLate) return true;
                std::printf("the tap on %s was taken and did nothing; tapping again\n", what.c_str());
            }
            if (!tapVisiblePart(what, locate)) return false;
            bool isDone = false;
            if (!waitFor("what tapping " + what + " does", [&] {
                    tree();
                    isDone = done();
                    return isDone || settled();
                })) {
                return false;
            }
            if (isDone) return true;
        }
        ADD_FAILURE() << "three taps on " << what << " were taken and did nothing\n" << describe();
        return false;
    }
    // Wheels the list under the middle of the screen until `text` lies inside the screen.
    bool scrollTo(const std::string& text) {
        return waitFor("\"" + text + "\" scrolled into view", [&] {
            tree();
            auto target = find(text);
            if (target && target->box.inside(screenW(), screenH() - 60)) return true;
            input.wheel(screenW() / 2, screenH() / 2, 3);
            return false;
        });
    }
    // Taps `key` and waits until `done` holds. A tap while a field is typed in may only end the
    // typing, as on the phone: it is tried once more when the typing ended and the screen stands
    // still with `key` where it was and nothing else under way (no busy indicator).
    bool tapUntil(const std::string& key, bool byId, const std::function<bool()>& done) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            tree();
            const bool wasTyping = typing();
            if (!tapOn(key, byId)) return false;
            bool onlyEndedTyping = false;
            if (!waitFor("what tapping " + key + " does", [&] {
                    if (done()) return true;
                    tree();
                    onlyEndedTyping = wasTyping && !typing() && settled() && find(key, byId) &&
                                      !findClass("ProgressHUD") && !findClass("UIActivityIndicatorView");
                    return onlyEndedTyping;
                })) {
                return false;
            }
            if (!onlyEndedTyping || done()) return true;
        }
        return done();
    }
    bool noticeOrPicker() {
        tree();
        return find("我知道了") || find("小号1");
    }
    // The sign-in's notice (when one is due) and the first sub-account.
    void passNoticeAndPickSubAccount(const std::string& which) {
        ASSERT_TRUE(waitFor("the notice or the picker", [&] { return noticeOrPicker(); }));
        if (find("我知道了")) {
            if (pictureNotice_) picture("notice-" + which);
            ASSERT_TRUE(tapOn("我知道了"));
        }
        ASSERT_TRUE(tapOn("小号1"));
    }
    // The navigation title is shown whole: its label is as wide as its text needs, once the
    // turned window has laid it out (a loaded machine may take a while).
    bool titleWhole() {
        if (!tree_.contains("windows")) return false;
        for (const auto& w : tree_["windows"]) {
            for (const auto& v : w["views"]) {
                if (v.value("class", std::string()) != "UILabel") continue;
                const std::string text = v.value("text", std::string());
                if (text != "微信支付" && text != "支付宝支付") continue;
                const Box box = road::boxOf(v["frame"]);
                if (box.w < 19.0 * static_cast<double>(text.size() / 3)) return false;
            }
        }
        return true;
    }
    void expectTitleWhole() {
        EXPECT_TRUE(waitFor("the checkout's title shown whole", [&] {
            tree();
            return titleWhole();
        }));
    }

    // How many of the page's incoming lines (what the native side called back with) name `action`.
    std::size_t heard(const std::string& action) {
        auto answer = app.ask(
            "page String([].filter.call(document.querySelectorAll('#log .in'), function(e){return "
            "e.textContent.indexOf('\"" +
            action + "\"') >= 0;}).length)");
        if (!answer || !answer->contains("value")) return 0;
        return static_cast<std::size_t>(std::atoi((*answer)["value"].get<std::string>().c_str()));
    }
    // The front-most web view's text holds `text`.
    bool frontPageShows(const std::string& text) {
        auto answer = app.ask("page document.body ? document.body.innerText : ''");
        return answer && answer->contains("value") &&
               (*answer)["value"].get<std::string>().find(text) != std::string::npos;
    }
    // Taps the page's element and waits until `done` holds. A click that reached the web view is
    // never repeated, however slow the page is to act on it; one that something the program shows
    // over the page took instead (a toast, a pop-up) is tried again once the screen stands still.
    bool tapInPageUntil(const std::string& selector, const std::function<bool()>& done) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            tree();
            const auto pageBefore = tree_.value("pageTouches", std::uint64_t{0});
            const auto treeBefore = tree_.value("touches", std::uint64_t{0});
            if (!tapInPage(selector)) return false;
            bool onPage = false;
            if (!waitFor("the program to take the tap on the page's " + selector, [&] {
                    tree();
                    onPage = tree_.value("pageTouches", std::uint64_t{0}) > pageBefore;
                    return onPage || tree_.value("touches", std::uint64_t{0}) > treeBefore;
                })) {
                return false;
            }
            if (onPage) return waitFor("what tapping " + selector + " does", done);
            if (!waitFor("the screen standing still", [&] {
                    tree();
                    return settled();
                })) {
                return false;
            }
            if (done()) return true;
        }
        ADD_FAILURE() << "the page never took a tap on " << selector << "\n" << describe();
        return false;
    }
    // The props mall's pop-ups that the role report brings, one after another.
    std::optional<std::string> propsPopUp() {
        for (const char* cls : {"KXJHLimitBuyPopView", "KXJHLimitTimePopView"}) {
            if (findClass(cls)) return std::string(cls);
        }
        return std::nullopt;
    }
    // Whether the props scheduler still owes one of those pop-ups ("7": limit-buy, "2": the
    // time-limited gift): its pending list, read from the program's stored defaults.
    bool propsPopUpsOwed() {
        auto stored = plat::readPlistFile(home_ / "data/gameclient/defaults.plist");
        if (!stored) return true;
        const plat::Json* pending = plat::findKey(*stored, "kPopViewMenu");
        if (!pending || !pending->is_array()) return false;
        for (const auto& id : *pending)
            if (id == "7" || id == "2") return true;
        return false;
    }
    // Closes each pop-up by its close button as it comes, until the scheduler owes none. The
    // demo's role report always brings one; until the mall's answer to it arrives nothing is owed
    // yet, so the first is waited for before "none owed" can end the loop.
    void closePropsPopUps() {
        ASSERT_TRUE(waitFor("the props pop-up the role report brings", [&] {
            tree();
            return propsPopUp().has_value();
        }));
        for (int closed = 0; closed < 6; ++closed) {
            std::optional<std::string> pop;
            ASSERT_TRUE(waitFor("the next props pop-up, or none owed", [&] {
                tree();
                pop = propsPopUp();
                return (pop && settled()) || (!pop && !propsPopUpsOwed());
            }));
            if (!pop) return;
            ASSERT_TRUE(closePopUp(*pop));
        }
        ADD_FAILURE() << "the props pop-ups keep coming\n" << describe();
    }
    // Taps the close button of the pop-up of class `cls` until it has gone.
    bool closePopUp(const std::string& cls) {
        return tapUntilDone(
            "the close button of " + cls,
            [&]() -> std::optional<Found> {
                auto close = closeButtonOf(cls);
                if (!close) return std::nullopt;
                return Found{*close, "UIButton"};
            },
            [&] { return !findClass(cls); });
    }
    // The close button of a pop-up of class `cls`: its text-less button nearest the top.
    std::optional<Box> closeButtonOf(const std::string& cls) {
        std::optional<Box> best;
        if (!tree_.contains("windows")) return best;
        for (const auto& w : tree_["windows"]) {
            std::optional<Box> pop;
            for (const auto& v : w["views"]) {
                const Box box = road::boxOf(v["frame"]);
                if (v.value("class", std::string()) == cls) pop = box;
                if (!pop || v.value("class", std::string()) != "UIButton" || v.contains("text") || box.w <= 0) continue;
                if (box.x < pop->x - 1 || box.y < pop->y - 1 || box.x + box.w > pop->x + pop->w + 1) continue;
                if (!best || box.cy() < best->cy() - 1 || (std::abs(box.cy() - best->cy()) <= 1 && box.x > best->x))
                    best = box;
            }
        }
        return best;
    }
    // The part of the last picture inside `box` shows more than a blank page.
    std::size_t coloursIn(const Box& box) {
        auto pixels = road::readPicture(lastPicture_);
        std::set<std::uint32_t> seen;
        for (double fy = 0.05; fy < 1; fy += 0.03) {
            for (double fx = 0.05; fx < 1; fx += 0.03) {
                seen.insert(pixels->at((box.x + box.w * fx) / screenW(), (box.y + box.h * fy) / screenH()));
            }
        }
        return seen.size();
    }
    // One pay way of the account's sheet, from the page's "pay" to the game again; a web way goes
    // through its checkout page, confirmed there.
    void payWith(const std::string& way, const std::string& step, bool web) {
        const std::size_t before = heard("payNotify");
        const std::string row = "TNNewPayVC.row." + way;
        ASSERT_TRUE(tapInPageUntil("button[data-action=pay]", [&] {
            tree();
            return find(row, true).has_value();
        }));
        // Chosen, and seen chosen: the order goes out by the way the sheet shows.
        ASSERT_TRUE(tapUntilDone(
            way, [&] { return find(row, true); }, [&] { return selected(row); }));
        ASSERT_TRUE(waitFor(way + " chosen", [&] {
            tree();
            return selected(row) && find("立即支付").has_value();
        }));
        picture("pay-sheet-" + step);
        // One tap: the order is asked for once, whatever comes of it.
        ASSERT_TRUE(tapOn("立即支付"));
        ASSERT_TRUE(waitFor("what 立即支付 opens", [&] {
            tree();
            return web ? frontPageShows("确认支付") : find("支付结果").has_value();
        }));
        if (web) {
            // The checkout page is portrait, its title whole.
            ASSERT_TRUE(expectOrientation("portrait"));
            ASSERT_TRUE(waitFor("the checkout page", [&] { return frontPageShows("确认支付"); }));
            picture("pay-web-" + step, "TNBaseNav");
            expectTitleWhole();
            ASSERT_TRUE(tapInPageUntil("#pay", [&] { return frontPageShows("支付成功"); }));
            picture("pay-confirmed-" + step, "TNBaseNav");
            ASSERT_TRUE(tapOn("TNBaseVC.back", true));
        }
        // The result notice, in the sheet's own orientation, centred inside the window.
        ASSERT_TRUE(waitFor("the result notice", [&] {
            tree();
            return find("支付结果").has_value() && find("TNPayNoticeView.cancel", true);
        }));
        ASSERT_TRUE(expectOrientation(GetParam()));
        if (web) {
            ASSERT_TRUE(waitFor("the paid order", [&] {
                tree();
                return find("支付成功").has_value();
            }));
        }
        picture("pay-result-" + step, "TNBaseNav");
        auto notice = findClass("TNPayNoticeView");
        ASSERT_TRUE(notice);
        EXPECT_TRUE(notice->box.inside(screenW(), screenH())) << step;
        EXPECT_NEAR(notice->box.cx(), screenW() / 2, 2) << step;
        EXPECT_NEAR(notice->box.cy(), screenH() / 2, 2) << step;
        ASSERT_TRUE(tapOn("TNPayNoticeView.cancel", true));
        ASSERT_TRUE(waitFor("the game after " + step, [&] {
            tree();
            return top() == "ViewController";
        }));
        ASSERT_TRUE(expectOrientation(GetParam()));
        ASSERT_TRUE(waitFor("payNotify of " + step, [&] { return heard("payNotify") > before; }));
    }

    // The sign-in window's password page, filled with the demo account.
    void typeDemoPassword() {
        ASSERT_TRUE(tapOn("密码登录"));
        ASSERT_TRUE(tapOn("请输入账号", false, "placeholder"));
        input.type("player01");
        ASSERT_TRUE(tapOn("请输入密码", false, "placeholder"));
        input.type("pass1234");
    }

    std::string picturePrefix_ = "road-";
    // Tests that run side by side and sign in alike would write one notice picture at once.
    bool pictureNotice_ = true;
    // Requests whose path ends in one of `tails`, among those logged before sequence `before`.
    std::size_t requestsTo(const std::vector<std::string>& tails,
                           std::int64_t before = std::numeric_limits<std::int64_t>::max()) {
        std::size_t n = 0;
        for (const auto& request : sim->requests()) {
            if (request.sequence >= before) continue;
            for (const auto& tail : tails)
                n += request.path.ends_with(tail) ? 1 : 0;
        }
        return n;
    }
    std::optional<std::int64_t> lastRequestTo(const std::string& tail) {
        std::optional<std::int64_t> found;
        for (const auto& request : sim->requests()) {
            if (request.path.ends_with(tail)) found = request.sequence;
        }
        return found;
    }
    // No request logged after sequence `after` names `user` in its query, form or account coding.
    void expectNothingOf(const std::string& user, std::int64_t after) {
        for (const auto& request : sim->requests()) {
            if (request.sequence <= after) continue;
            bool names = false;
            for (const auto& [key, value] : request.params)
                names = names || value == user;
            if (request.part == "account") {
                for (const auto& [key, value] : opsim::readAccountRequest(request).params.items())
                    names = names || (value.is_string() && value.get<std::string>() == user);
            }
            EXPECT_FALSE(names) << request.method << " " << request.path << "?" << request.query
                                << " reached the server after the log-out with the signed-out player";
        }
    }

    test::OperatorSimServer sim;
    road::Program app;
    road::Input input;
    fs::path home_;
    fs::path screens_;
    plat::Json tree_;
    fs::path lastPicture_;
};

}  // namespace road
