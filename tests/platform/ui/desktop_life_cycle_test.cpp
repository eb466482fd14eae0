// What the desktop says about the window, as the application events a phone raises.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/desktop_life_cycle.h"

namespace desktop_life_cycle_test {

// Keeps the four activity callbacks in the order they arrive, so a case can compare the whole
// sequence, where a missing, extra or repeated event shows up.
class RecordingDelegate : public plat::ApplicationDelegate {
public:
    std::vector<std::string> events;
    void applicationWillResignActive(plat::Application&) override { events.push_back("resign"); }
    void applicationDidEnterBackground(plat::Application&) override { events.push_back("background"); }
    void applicationWillEnterForeground(plat::Application&) override { events.push_back("foreground"); }
    void applicationDidBecomeActive(plat::Application&) override { events.push_back("active"); }
};

// What the desktop can report; the switch in the test turns each value into one call on the life
// cycle object.
enum class Shell { FocusOut, FocusIn, Minimize, Restore, HandOff };

// The steps start from a launched, active application; events and state are what the delegate and
// the application must show after the last step.
struct Case {
    const char* name;
    std::vector<Shell> steps;
    std::vector<std::string> events;
    plat::ApplicationState state;
};

TEST(DesktopLifeCycleTest, ShellEventsBecomeApplicationEvents) {
    using S = Shell;
    using A = plat::ApplicationState;
    // A hand-off while focused raises nothing by itself but makes the next focus loss count as
    // leaving: HandOff, FocusOut gives "resign", "background", and FocusIn then gives
    // "foreground", "active". The return uses the hand-off up, so a later FocusOut gives only
    // "resign". Restoring brings back "active" only if focus was not lost before.
    const std::vector<Case> cases = {
        {"focus lost and back", {S::FocusOut, S::FocusIn}, {"resign", "active"}, A::Active},
        {"focus lost twice", {S::FocusOut, S::FocusOut}, {"resign"}, A::Inactive},
        {"minimised and restored with focus",
         {S::Minimize, S::Restore},
         {"resign", "background", "foreground", "active"},
         A::Active},
        {"minimised after focus loss", {S::FocusOut, S::Minimize}, {"resign", "background"}, A::Background},
        {"restored without focus, then focused",
         {S::FocusOut, S::Minimize, S::Restore, S::FocusIn},
         {"resign", "background", "foreground", "active"},
         A::Active},
        {"restored without focus stays inactive",
         {S::FocusOut, S::Minimize, S::Restore},
         {"resign", "background", "foreground"},
         A::Inactive},
        {"hand-off, browser takes focus, player returns",
         {S::HandOff, S::FocusOut, S::FocusIn},
         {"resign", "background", "foreground", "active"},
         A::Active},
        {"hand-off that never takes focus changes nothing", {S::HandOff}, {}, A::Active},
        {"hand-off forgotten once focus returns",
         {S::HandOff, S::FocusOut, S::FocusIn, S::FocusOut},
         {"resign", "background", "foreground", "active", "resign"},
         A::Inactive},
        {"hand-off while unfocused leaves at once", {S::FocusOut, S::HandOff}, {"resign", "background"}, A::Background},
        {"hand-off while minimised changes nothing",
         {S::Minimize, S::HandOff, S::Restore},
         {"resign", "background", "foreground", "active"},
         A::Active},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& app = plat::Application::shared();
        // The application is one shared object, so each case resets it first; otherwise the state
        // and delegate of the case before would decide which events come.
        app.resetForTesting();
        auto delegate = std::make_shared<RecordingDelegate>();
        app.setDelegate(delegate);
        app.launch();
        // Launching raises events of its own, which are not part of what the steps cause.
        delegate->events.clear();
        // Made anew for each case and after the launch, so a remembered focus loss, minimising or
        // hand-off cannot pass from one case to the next.
        plat::DesktopLifeCycle cycle(app);
        for (Shell step : c.steps) {
            switch (step) {
                case S::FocusOut:
                    cycle.focusChanged(false);
                    break;
                case S::FocusIn:
                    cycle.focusChanged(true);
                    break;
                case S::Minimize:
                    cycle.minimizedChanged(true);
                    break;
                case S::Restore:
                    cycle.minimizedChanged(false);
                    break;
                case S::HandOff:
                    cycle.handedOff();
                    break;
            }
        }
        EXPECT_EQ(delegate->events, c.events);
        // Checked besides the events because the state must agree with them: a restore without
        // focus ends in Inactive although "foreground" was sent.
        EXPECT_EQ(app.applicationState(), c.state);
        app.resetForTesting();
    }
}

}  // namespace desktop_life_cycle_test
