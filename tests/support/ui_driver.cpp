/*
 * Drives the view tree from tests through the shared application object. Searches lay the tree
 * out, walk it back to front and collect the views a predicate accepts; the single-view finders
 * then take the last match, the one painted on top. Gestures turn a view into a screen point and
 * send touch down, moves and up there, so the application decides which view receives them. The
 * driver holds no state of its own: windows, touches, the focused input and the screen profile
 * belong to shared objects, so typing needs an input that already has focus.
 */
#include "support/ui_driver.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/render/render.h"
#include "platform/ui/animation.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_input.h"

namespace test {

using namespace plat;

UiDriver::UiDriver() {
    render::install();
    // Animations of an earlier test hold a timer of that test's clock, which is gone.
    Animator::shared().resetForTesting();
}

void UiDriver::setScreen(Size portraitSize, double scale, InterfaceOrientation orientation) {
    InterfaceProfile p = Screen::main().profile();
    // The smaller side becomes the width whichever way round the caller gives the size: {812, 375}
    // and {375, 812} both store 375 by 812. Turning the screen is left to `orientation`.
    p.portraitSize = {std::min(portraitSize.width, portraitSize.height),
                      std::max(portraitSize.width, portraitSize.height)};
    p.scale = scale;
    p.orientation = orientation;
    Application::shared().setInterfaceProfile(p);
}

void UiDriver::layout() const { Application::shared().layoutIfNeeded(); }

std::vector<std::shared_ptr<View>> UiDriver::findAll(const std::function<bool(const View&)>& match,
                                                     const View* root) const {
    // Every finder comes through here, so a match is judged on a tree that is already laid out.
    // This covers the application's windows even when the search is limited to `root`.
    layout();
    std::vector<std::shared_ptr<View>> out;
    auto visit = [&](const std::shared_ptr<View>& r) {
        forEachView(r, [&](const std::shared_ptr<View>& v) {
            if (match(*v)) out.push_back(v);
        });
    };
    if (root) {
        auto owned = const_cast<View*>(root)->weak_from_this().lock();
        // A root not held by a shared_ptr is visited through a non-owning handle.
        visit(owned ? owned : std::shared_ptr<View>(std::shared_ptr<View>(), const_cast<View*>(root)));
    } else {
        // The hidden check here covers windows only, and a given `root` skips it; visibleTexts
        // adds isVisible to judge the views themselves.
        for (auto& w : Application::shared().windows()) {
            if (!w->isHidden()) visit(w);
        }
    }
    return out;
}

std::string UiDriver::textOf(const View& view) {
    if (auto* l = dynamic_cast<const Label*>(&view)) return l->text();
    if (auto* b = dynamic_cast<const Button*>(&view)) return b->currentTitle();
    return {};
}

std::shared_ptr<View> UiDriver::findByText(std::string_view text, const View* root) const {
    auto all = findAll(
        [&](const View& v) {
            // A button's title label is found through its button.
            if (dynamic_cast<const Label*>(&v) && dynamic_cast<const Button*>(v.superviewPtr())) return false;
            return (dynamic_cast<const Label*>(&v) || dynamic_cast<const Button*>(&v)) && textOf(v) == text;
        },
        root);
    return all.empty() ? nullptr : all.back();
}

std::shared_ptr<View> UiDriver::findContainingText(std::string_view text, const View* root) const {
    // An empty `text` is found at position 0 of any string, so it matches each label and button
    // that gets past the title-label check.
    auto all = findAll(
        [&](const View& v) {
            if (dynamic_cast<const Label*>(&v) && dynamic_cast<const Button*>(v.superviewPtr())) return false;
            return (dynamic_cast<const Label*>(&v) || dynamic_cast<const Button*>(&v)) &&
                   textOf(v).find(text) != std::string::npos;
        },
        root);
    return all.empty() ? nullptr : all.back();
}

std::shared_ptr<View> UiDriver::findByTag(long tag, const View* root) const {
    auto all = findAll([&](const View& v) { return v.tag() == tag; }, root);
    return all.empty() ? nullptr : all.back();
}

std::shared_ptr<View> UiDriver::findByAccessibilityId(std::string_view id, const View* root) const {
    auto all = findAll([&](const View& v) { return v.accessibilityIdentifier() == id; }, root);
    return all.empty() ? nullptr : all.back();
}

bool UiDriver::isVisible(const View& view) {
    const View* v = &view;
    // Climbs to the topmost ancestor and stops with `v` on it, so the return can ask whether that
    // root is a Window; a detached tree ends on another kind of view and counts as not visible.
    // Alpha is judged view by view, not multiplied: two nested views at 0.05 both pass, though
    // together they would paint at 0.0025.
    for (; v; v = v->superviewPtr()) {
        if (v->isHidden() || v->alpha() < 0.01) return false;
        if (!v->superviewPtr()) break;
    }
    return v && dynamic_cast<const Window*>(v) != nullptr;
}

std::vector<std::string> UiDriver::visibleTexts(const View* root) const {
    std::vector<std::string> out;
    for (auto& v : findAll(
             [](const View& v) {
                 if (dynamic_cast<const Label*>(&v) && dynamic_cast<const Button*>(v.superviewPtr())) return false;
                 return (dynamic_cast<const Label*>(&v) || dynamic_cast<const Button*>(&v)) && isVisible(v);
             },
             root)) {
        std::string t = textOf(*v);
        if (!t.empty()) out.push_back(std::move(t));
    }
    return out;
}

Point UiDriver::screenPoint(const View& view) { return screenPoint(view, view.bounds().center()); }

Point UiDriver::screenPoint(const View& view, Point local) {
    const Window* w = view.window();
    const Point inWindow = view.convertPointTo(local, nullptr);
    // A window's layer may itself be placed or turned on the screen, so window coordinates need
    // this last step. Without a window the point stays as the first conversion gave it.
    return w ? w->layer().convertToSuperlayer(inWindow) : inWindow;
}

Rect UiDriver::screenFrame(const View& view) {
    const Window* w = view.window();
    const Rect inWindow = view.convertRectTo(view.bounds(), nullptr);
    return w ? w->layer().transformToSuperlayer().apply(inWindow) : inWindow;
}

std::shared_ptr<View> UiDriver::hitTest(Point screenPoint) const {
    layout();
    auto windows = Application::shared().windows();
    // The list runs back to front, so walking it in reverse lets the front-most window answer
    // first; a window with no hit passes the point on to the one behind.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if ((*it)->isHidden()) continue;
        if (auto hit = (*it)->hitTest((*it)->layer().convertFromSuperlayer(screenPoint), nullptr)) return hit;
    }
    return nullptr;
}

int UiDriver::touchDown(Point p) { return Application::shared().beginTouch(p); }
void UiDriver::touchMove(int id, Point p) { Application::shared().moveTouch(id, p); }
void UiDriver::touchUp(int id, Point p) { Application::shared().endTouch(id, p); }

std::shared_ptr<View> UiDriver::tap(Point p) {
    const int id = touchDown(p);
    // Read between down and up, while the touch is in progress, so the result is the view the down
    // landed on.
    auto view = Application::shared().touchView(id);
    touchUp(id, p);
    return view;
}

std::shared_ptr<View> UiDriver::tap(const View& view) {
    layout();
    return tap(screenPoint(view));
}

std::shared_ptr<View> UiDriver::drag(Point from, Point to, int steps) {
    const int id = touchDown(from);
    auto view = Application::shared().touchView(id);
    // At least one move is sent even for zero or negative `steps`. From x 0 to x 80 in 8 steps the
    // moves go to 10, 20 and so on up to 80, and the up then repeats the end point.
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        touchMove(id, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    touchUp(id, to);
    return view;
}

std::shared_ptr<View> UiDriver::dragBy(const View& view, Point delta, int steps) {
    const Point from = screenPoint(view);
    return drag(from, {from.x + delta.x, from.y + delta.y}, steps);
}

bool UiDriver::type(const std::string& text) {
    auto* input = plat::TextInput::focused();
    if (!input) return false;
    input->insertText(text);
    return true;
}

bool UiDriver::pressReturn() {
    auto* input = plat::TextInput::focused();
    if (!input) return false;
    input->returnKey();
    return true;
}

bool UiDriver::deleteBackward() {
    auto* input = plat::TextInput::focused();
    if (!input) return false;
    input->deleteBackward();
    return true;
}

std::string UiDriver::picturePath(const std::string& name) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // With an error code a failure here does not throw. An existing directory is no error, and one
    // that could not be made shows up when the picture is written.
    fs::create_directories("ui-pictures", ec);
    return (fs::current_path(ec) / "ui-pictures" / (name + ".png")).string();
}

std::string UiDriver::writeScreenPng(const std::string& name) const {
    const std::string path = picturePath(name);
    auto st = render::writeScreenPng(path);
    if (!st.ok()) {
        // ADD_FAILURE marks the test as failed but lets it run on, so the caller does get the
        // empty path back.
        ADD_FAILURE() << st.error().message;
        return {};
    }
    return path;
}

std::string UiDriver::writeViewPng(const View& view, const std::string& name) const {
    const std::string path = picturePath(name);
    auto st = render::writePng(view, path);
    if (!st.ok()) {
        ADD_FAILURE() << st.error().message;
        return {};
    }
    return path;
}

}  // namespace test

namespace test {

bool UiDriver::scrollWheel(const plat::View& view, plat::Point delta) {
    return plat::Application::shared().scrollWheel(screenPoint(view), delta);
}

}  // namespace test
