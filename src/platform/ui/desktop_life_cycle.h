#pragma once
// What the desktop says about the program's window, turned into the application events a phone
// raises. A phone's application is active while it has the screen, inactive while something
// covers it, and in the background once the player has left for another application. On the
// desktop:
// - losing focus makes it inactive; regaining focus makes it active again;
// - minimising sends it to the background; restoring brings it to the foreground (and active
//   once it has focus);
// - handing an address to another application (a browser, a wallet) is the player leaving:
//   the focus the program loses after such a hand-off sends it to the background, and the focus
//   it regains brings it back through the foreground.
// The shell feeds this from GTK; tests feed it directly. Main thread only.
namespace plat {

class Application;

class DesktopLifeCycle {
public:
    explicit DesktopLifeCycle(Application& application) : application_(application) {}

    void focusChanged(bool focused);
    void minimizedChanged(bool minimized);
    // An address went to another application.
    void handedOff();

    bool focused() const { return focused_; }
    bool minimized() const { return minimized_; }

private:
    Application& application_;
    bool focused_ = true;
    bool minimized_ = false;
    bool leaving_ = false;  // a hand-off whose focus change has not come yet
};

}  // namespace plat
