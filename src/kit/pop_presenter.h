#pragma once
// How the modal pop-ups go on screen and come off: a full-window cover button (its own colour
// and alpha, a dark blur at alpha 0.5 inside, no action, so taps on it do nothing) on the key
// window or on the application delegate's window, the pop-up above it, centred on the window or
// at a design origin; closing is queued on the main queue and runs the pop-up's block before or
// after the views leave, once. Main queue only.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/color.h"
#include "platform/ui/geometry.h"
#include "platform/ui/view.h"

struct KXJHPopStyle {
    enum class Host { KeyWindow, DelegateWindow };
    Host host = Host::KeyWindow;
    // The cover button's own background (the blur lies over it) and the cover's alpha.
    plat::Color cover = plat::Color::clear();
    double coverAlpha = 1.0;
};

class KXJHPopPresenter {
public:
    // When a pop-up's block runs against the removal of its views.
    enum class BlockOrder { BeforeRemoval, AfterRemoval };

    explicit KXJHPopPresenter(KXJHPopStyle style = {}) : style_(style) {}

    // A cover alone over `bounds` in `style`.
    static std::shared_ptr<plat::Button> makeCover(const plat::Rect& bounds, const KXJHPopStyle& style);

    // Null until `show`.
    const std::shared_ptr<plat::Button>& coverView() const { return coverView_; }
    bool isClosing() const { return closing_; }

    // Adds the cover over the host window's bounds and `pop` above it, framed to `size` and
    // centred on the window, or with its top-left corner at `origin`. False (nothing shown)
    // without a host window.
    bool show(const std::shared_ptr<plat::View>& pop, plat::Size size,
              std::optional<plat::Point> origin = std::nullopt);

    // Queues the close on the main queue: the cover, `extra` views and `pop` leave their
    // superviews, and `block` (when set) runs before or after that. Only the first close of a
    // pop-up counts: a second button pressed before the first close has run does nothing, so a
    // pop-up's block never runs twice. Answers whether this call closes.
    bool close(const std::shared_ptr<plat::View>& pop, std::vector<std::shared_ptr<plat::View>> extra,
               std::function<void()> block, BlockOrder order);

private:
    KXJHPopStyle style_;
    std::shared_ptr<plat::Button> coverView_;
    bool closing_ = false;
};
