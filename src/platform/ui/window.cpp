#include "platform/ui/window.h"

#include "platform/ui/application.h"
#include "platform/ui/screen.h"

namespace plat {

Window::Window() : Window(Rect{}) {}

Window::Window(const Rect& frame) : View(frame) {
    layer().setHidden(true);
}

Window::~Window() { Application::shared().windowGone(this); }

void Window::setWindowLevel(double level) {
    if (level == level_) return;
    level_ = level;
    markDisplayChanged();
}

void Window::makeKeyAndVisible() {
    Application::shared().registerWindow(*this);
    setHidden(false);
    makeKeyWindow();
}

void Window::makeKeyWindow() { Application::shared().makeKey(*this); }

bool Window::isKeyWindow() const { return Application::shared().keyWindow().get() == this; }

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    rootViewController_ = std::move(controller);
}

bool Window::coversScreen() const { return bounds() == Screen::main().bounds() && frame() == Screen::main().bounds(); }

EdgeInsets Window::windowSafeAreaInsets() const {
    return coversScreen() ? Screen::main().safeAreaInsets() : EdgeInsets{};
}

void Window::hiddenDidChange() { Application::shared().windowVisibilityChanged(*this); }

}  // namespace plat
