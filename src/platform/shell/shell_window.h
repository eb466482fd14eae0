#pragma once
// The desktop window of the emulated phone: its content is the phone screen of the interface
// profile, one window point to one screen point. Layers, bottom to top: a black screen, the web
// view stage (real engine views at their frames), the painted view tree (painted_layer.h).
//
// Input: the mouse becomes touches in screen points (button 1 only) on the painted layer, which
// GTK only picks where the tree takes the touch; elsewhere the page gets the pointer itself.
// Keyboard: while a text input of the tree has the focus, keys go through an input-method context
// to it (compositions as marked text, commits, backspace, return); otherwise they stay with the focused engine view.
// Ctrl+R turns the phone unless a controller on screen does not rotate.
//
// Orientation follows the controllers as on the phone: while a controller that fills the screen
// prefers an orientation (a portrait-only page over the landscape game), the window turns to it,
// and back to the player's own orientation once it is gone.
//
// Application events follow the window: launch when the program says so, active and inactive with
// the window's focus, background and foreground with minimising, terminate when it closes.
#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/result.h"
#include "platform/shell/web_view_stage.h"
#include "platform/ui/desktop_life_cycle.h"
#include "platform/ui/screen.h"
#include "platform/ui/view.h"

namespace plat::shell {

class ShellWindow {
public:
    // Main thread, GTK initialised. With an application, the window belongs to it.
    explicit ShellWindow(GtkApplication* application = nullptr);
    ~ShellWindow();
    ShellWindow(const ShellWindow&) = delete;
    ShellWindow& operator=(const ShellWindow&) = delete;

    GtkWindow* window() const { return window_; }
    const std::shared_ptr<WebViewStage>& stage() const { return stage_; }
    GtkWidget* paintedLayer() const { return layer_; }
    // Focus, minimising and hand-offs, as application events.
    DesktopLifeCycle& lifeCycle() { return lifeCycle_; }

    void present();
    // Sizes the window to the main screen's current bounds (after a profile change).
    void fitToScreen();
    // Turns the phone between portrait and its landscape orientation, as the player does: refused
    // (false) while a controller on screen does not rotate.
    bool toggleOrientation();
    // Turns the window to what the front controllers prefer, else to the player's orientation.
    void followControllers();
    // Called after the screen turned (the program lays its views out again).
    void setOrientationObserver(std::function<void()> observer) { orientationObserver_ = std::move(observer); }
    // Repaints now if the tree changed (the layer also does so by itself after each change).
    void refresh();

    // Touches the tree has taken to their end (or cancel), counted once what each queued on the main
    // queue at once has run: a driver outside reads it to tell a tap that missed from a slow one.
    std::uint64_t touchesTaken() const { return touchesTaken_; }
    // Presses released on a web view (the page has the click, however slow its engine).
    std::uint64_t pageTouchesTaken() const { return pageTouchesTaken_; }
    // Button presses that reached the window at all, and the widget GTK gave the last one to: a
    // driver outside tells a press that never came from one that went elsewhere.
    std::uint64_t pressesSeen() const { return pressesSeen_; }
    const std::string& lastPressWent() const { return lastPressWent_; }
    // The widget GTK gives a press at a point of the window, in screen points (its type name; empty
    // for none).
    std::string widgetAt(double x, double y) const;

    // Whether typed keys go to the tree's focused text input (else they stay with the page).
    bool routesKeysToText() const { return textFocus_; }

    // Writes a PNG of the whole window, web content included, at the display's scale. `done` runs
    // on the main thread once the file is written or failed.
    void writeSnapshot(const std::string& path, std::function<void(Status)> done);

private:
    struct PasteTarget {
        std::shared_ptr<bool> alive;
        std::weak_ptr<View> view;
    };
    // Ctrl+V / Shift+Insert: the desktop clipboard's text into the focused input.
    void pasteClipboard();
    struct Input;
    static gboolean onKeyShortcut(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state, gpointer self);
    static gboolean onWindowEvent(GtkEventControllerLegacy*, GdkEvent* event, gpointer self);
    static gboolean onKeyForText(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state, gpointer self);
    static void onPreeditChanged(GtkIMContext* context, gpointer self);
    static void onCommit(GtkIMContext*, const char* text, gpointer self);
    static void onActiveChanged(GObject*, GParamSpec*, gpointer self);
    static void onSurfaceStateChanged(GObject*, GParamSpec*, gpointer self);
    static void onRealize(GtkWidget*, gpointer self);
    static gboolean onCloseRequest(GtkWindow*, gpointer self);
    void updateTextInputFocus();
    void turnTo(InterfaceOrientation orientation);
    void touchTaken();

    GtkWindow* window_ = nullptr;
    GtkWidget* overlay_ = nullptr;
    GtkWidget* layer_ = nullptr;
    std::shared_ptr<WebViewStage> stage_;
    GtkIMContext* im_ = nullptr;
    GtkEventController* textKeys_ = nullptr;
    GdkSurface* surface_ = nullptr;
    bool textFocus_ = false;
    DesktopLifeCycle lifeCycle_;
    int touch_ = 0;
    std::uint64_t touchesTaken_ = 0;
    std::uint64_t pageTouchesTaken_ = 0;
    std::uint64_t pressesSeen_ = 0;
    std::string lastPressWent_;
    double touchStartX_ = 0, touchStartY_ = 0;
    double pointerX_ = 0, pointerY_ = 0;  // where the wheel scrolls
    std::function<void()> orientationObserver_;
    InterfaceOrientation playerOrientation_ = InterfaceOrientation::Portrait;
    bool turnedForController_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace plat::shell
