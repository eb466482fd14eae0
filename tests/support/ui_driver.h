#pragma once
// The view-tree driver for tests: finds views by class, text, tag or accessibility id, taps and
// drags at screen points or on views through the application's real hit-testing and touch
// delivery, and writes PNGs of windows or views.
//
//   test::UiDriver ui;                       // installs the painter's text engine and codec
//   ui.setScreen({375, 812}, 3, plat::InterfaceOrientation::LandscapeRight);
//   auto ok = ui.findByText("确定");
//   ui.tap(*ok);                              // lands wherever hit-testing says
//   env.runUntilIdle();                       // what the tap queued on the main queue
//   ui.writeScreenPng("after-tap");           // <test's build dir>/ui-pictures/after-tap.png
//
// Linking: a test using the driver links platform_render (after game_test_support).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace test {

class UiDriver {
public:
    // Installs the text engine, image codec and fonts of platform/render.
    UiDriver();

    // ---- Screen ----
    // Sets the screen (size held upright, scale, orientation), keeping the profile's other values.
    static void setScreen(plat::Size portraitSize, double scale, plat::InterfaceOrientation orientation);
    // Lays out every shown window.
    void layout() const;

    // ---- Finding views ----
    // Every view of the shown windows (or of `root`) that matches, back to front in paint order.
    std::vector<std::shared_ptr<plat::View>> findAll(const std::function<bool(const plat::View&)>& match,
                                                     const plat::View* root = nullptr) const;
    template <class T>
    std::vector<std::shared_ptr<T>> findAllOfClass(const plat::View* root = nullptr) const {
        std::vector<std::shared_ptr<T>> out;
        for (auto& v : findAll([](const plat::View& view) { return dynamic_cast<const T*>(&view) != nullptr; }, root)) {
            out.push_back(std::dynamic_pointer_cast<T>(v));
        }
        return out;
    }
    // The front-most match (painted last), or null.
    template <class T>
    std::shared_ptr<T> findOfClass(const plat::View* root = nullptr) const {
        auto all = findAllOfClass<T>(root);
        return all.empty() ? nullptr : all.back();
    }
    // A label whose text, or a button whose current title, is exactly `text` (front-most).
    std::shared_ptr<plat::View> findByText(std::string_view text, const plat::View* root = nullptr) const;
    // A label or button whose text contains `text` (front-most).
    std::shared_ptr<plat::View> findContainingText(std::string_view text, const plat::View* root = nullptr) const;
    std::shared_ptr<plat::View> findByTag(long tag, const plat::View* root = nullptr) const;
    std::shared_ptr<plat::View> findByAccessibilityId(std::string_view id, const plat::View* root = nullptr) const;

    // The text a view shows: a label's text, a button's current title; empty otherwise.
    static std::string textOf(const plat::View& view);
    // Every text shown on screen (labels and button titles of visible views), in paint order.
    std::vector<std::string> visibleTexts(const plat::View* root = nullptr) const;
    // Shown: in a shown window, and neither it nor an ancestor hidden or with alpha under 0.01.
    static bool isVisible(const plat::View& view);

    // ---- Geometry ----
    // A point of a view in screen points (the view's centre by default).
    static plat::Point screenPoint(const plat::View& view);
    static plat::Point screenPoint(const plat::View& view, plat::Point local);
    static plat::Rect screenFrame(const plat::View& view);
    // The view a touch at a screen point would land on.
    std::shared_ptr<plat::View> hitTest(plat::Point screenPoint) const;

    // ---- Touches (real hit-testing and delivery) ----
    // A tap: down and up at the point. Returns the view it landed on (null when none).
    std::shared_ptr<plat::View> tap(plat::Point screenPoint);
    // A tap at the centre of a view (wherever hit-testing sends it).
    std::shared_ptr<plat::View> tap(const plat::View& view);
    // Down at `from`, `steps` moves to `to`, up at `to`.
    std::shared_ptr<plat::View> drag(plat::Point from, plat::Point to, int steps = 8);
    int touchDown(plat::Point screenPoint);
    void touchMove(int id, plat::Point screenPoint);
    void touchUp(int id, plat::Point screenPoint);

    // ---- Scrolling and typing ----
    // Drags inside a view (from its centre) by `delta` screen points: content moves with the finger,
    // so a negative y scrolls further down.
    std::shared_ptr<plat::View> dragBy(const plat::View& view, plat::Point delta, int steps = 8);
    // A mouse-wheel scroll over a view's centre by `delta` points (positive y: further down), as
    // the shell delivers it. Answers whether a scroll view took it.
    static bool scrollWheel(const plat::View& view, plat::Point delta);
    // Types into the focused text input as the shell's input-method commit would (false when
    // nothing has focus); `pressReturn` sends the return key, `deleteBackward` one backspace.
    static bool type(const std::string& text);
    static bool pressReturn();
    static bool deleteBackward();

    // ---- Pictures ----
    // Writes <working dir>/ui-pictures/<name>.png and returns its path (empty on failure, which
    // also fails the test).
    std::string writeScreenPng(const std::string& name) const;
    std::string writeViewPng(const plat::View& view, const std::string& name) const;
    static std::string picturePath(const std::string& name);
};

}  // namespace test
