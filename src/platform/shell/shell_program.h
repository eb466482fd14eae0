#pragma once
// The program around the shell window: GTK, the device profile, the painter, the main queue in
// GLib's loop, WebKit as the web view factory, the system's URL handlers, the window, timed
// window snapshots and a bounded run.
//
// Options (command line):
//   --start-page URL      the page the program shows first (default: the "startPage" setting)
//   --snapshots DIR       writes window-NNN.png snapshots of the window into DIR
//   --snapshot-every S    seconds between snapshots (default 2)
//   --exit-after S        ends the program after S seconds (0: runs until closed)
//   --portrait | --landscape   the phone's orientation at start (default: the device profile's)
//   --test-control-fd N   a test drives the run: commands come on descriptor N (test_control.h)
//   <scheme>://...        an address another application opens this one with: handed to the
//                         running instance when there is one (which delivers it as the
//                         application's open-URL), else delivered after this one's launch
// SIGINT and SIGTERM end it cleanly (last snapshot written, terminate event raised).
#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/result.h"
#include "platform/shell/shell_window.h"
#include "platform/ui/screen.h"

namespace plat::shell {

struct ShellOptions {
    std::string startPage;
    std::string snapshotDir;
    double snapshotInterval = 2;
    double exitAfter = 0;
    std::optional<InterfaceOrientation> orientation;
    std::string openURL;
    // One instance per session bus: a second start hands its address to the first and ends.
    // Off for test programs, which run side by side.
    bool singleInstance = false;
    int testControlFd = -1;
};

// Reads the options; an unknown or malformed one is an error naming it.
Result<ShellOptions> parseShellOptions(int argc, char** argv);

// Registers the desktop's default handlers (through GIO) for http and https addresses;
// `handedOff` runs after an address went to another application.
void registerSystemURLHandlers(std::function<void()> handedOff = {});

// Runs the program until its window closes, a signal ends it or its time is up; answers the
// process exit code. `launch` runs once on the main thread when the window exists and WebKit is
// the web view factory: it builds the program's content and launches the application
// (Application::launch, directly or through the client's own start-up).
int runShell(const ShellOptions& options, const std::function<void(ShellWindow&)>& launch);

}  // namespace plat::shell
