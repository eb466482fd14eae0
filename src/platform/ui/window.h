#pragma once
// Windows: top-level views placed on the screen (their frame is in screen points). A window is
// hidden until it is shown; shown windows are stacked by level, and within a level the one shown
// (or made key) last is in front. The application holds windows weakly: a window nobody keeps
// goes away, as on the platform.
#include <memory>

#include "platform/ui/view.h"

namespace plat {

class ViewController;

namespace window_level {
inline constexpr double Normal = 0;
inline constexpr double StatusBar = 1000;
inline constexpr double Alert = 2000;
}  // namespace window_level

class Window : public View {
public:
    Window();
    explicit Window(const Rect& frame);
    ~Window() override;

    PLAT_CLASS_NAME("UIWindow")

    double windowLevel() const { return level_; }
    void setWindowLevel(double level);

    // Shows the window in front of its level and makes it the key window.
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    // Called when the window gains or loses key status.
    virtual void becomeKeyWindow() {}
    virtual void resignKeyWindow() {}

    // The controller whose view fills the window. The view tree stores it; installing the
    // controller's view is the controllers' business.
    const std::shared_ptr<ViewController>& rootViewController() const { return rootViewController_; }
    void setRootViewController(std::shared_ptr<ViewController> controller);

    // The screen's safe-area insets when the window covers the whole screen, else none.
    EdgeInsets windowSafeAreaInsets() const;
    // Whether the window's bounds equal the main screen's bounds.
    bool coversScreen() const;

    // Windows end the responder chain (the application object takes nothing).
    Responder* nextResponder() const override { return nullptr; }

    // Called by the layer when the hidden flag changes (shown windows come to the front).
    void hiddenDidChange();

private:
    friend class Application;
    double level_ = window_level::Normal;
    std::uint64_t order_ = 0;  // raised whenever the window comes to the front of its level
    std::shared_ptr<ViewController> rootViewController_;
};

}  // namespace plat
