#pragma once
// A channel for tests that drive the program from outside, as a player would: they send input
// through the display server and ask here only what the player would see. Commands, one a line;
// each gets one line of JSON back:
//   tree              the shown views, back to front: class, text, accessibility id, screen frame,
//                     whether a text input is being typed in ("editing"), plus the orientation, the
//                     screen size, the shown web views' frames, the class of the controller on top
//                     of the key window and how many animations that end by themselves still run
//                     ("animating": a driver waits for 0 before it taps what springs in) and
//                     how many touches the tree has taken ("touches": a tap that moved it landed),
//                     how many clicks reached a web view ("pageTouches")
//                     and how many remote images views still wait for ("imagesOwed")
//   hit X Y           what a touch at that screen point would reach: the hit view and the views
//                     that hold it up to its window, front first, each as in the tree
//   snapshot PATH     writes the window's pixels (snapshot of the window) as a PNG
//   page SCRIPT       runs SCRIPT in the front-most shown web view; its answer and that view's frame
// Nothing here acts on the tree: it reads it.
#include <memory>

namespace plat::shell {

class ShellWindow;

class TestControl {
public:
    // Reads commands from `fd` (a connected socket or pipe end, owned from now on).
    TestControl(ShellWindow& window, int fd);
    ~TestControl();
    TestControl(const TestControl&) = delete;
    TestControl& operator=(const TestControl&) = delete;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace plat::shell
