#pragma once
// The progress and toast overlay kind: a view that covers its host view and shows an opaque dark
// rounded box in the middle with a spinner, a check mark or a cross, and a text. The product's own
// overlays (their geometry, texts and timings) are built on these.
//
// - `showHUDAddedTo` puts an indeterminate overlay over a view; `hideHUDForView` hides the
//   front-most one of that view. A shown overlay takes the touches of what it covers.
// - Hiding fades out on the clock (0.3 s when animated) and then removes the overlay and runs
//   `completionBlock`. `hide(animated, delay)` does it after a delay on the clock.
// - Toasts (`ToastView`) are boxes of text that fade out after a delay and remove themselves.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/activity_indicator.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

namespace plat {

enum class ProgressHUDMode { Indeterminate = 0, Text = 1, Success = 2, Error = 3 };

class ProgressHUD : public View {
public:
    explicit ProgressHUD(const Rect& frame = {});
    PLAT_CLASS_NAME("ProgressHUD")

    static std::shared_ptr<ProgressHUD> showHUDAddedTo(View& view, bool animated);
    // A text, success or error overlay that hides itself after `seconds`.
    static std::shared_ptr<ProgressHUD> showMessage(View& view, ProgressHUDMode mode, std::string text, double seconds);
    static bool hideHUDForView(View& view, bool animated);
    static std::shared_ptr<ProgressHUD> HUDForView(const View& view);

    ProgressHUDMode mode() const { return mode_; }
    void setMode(ProgressHUDMode m);
    const std::string& labelText() const { return label_->text(); }
    void setLabelText(std::string text);
    const std::shared_ptr<View>& bezelView() const { return bezel_; }
    std::function<void()> completionBlock;
    bool removeFromSuperViewOnHide = true;

    void show(bool animated);
    void hide(bool animated);
    void hide(bool animated, double afterDelay);
    bool isHiding() const { return hiding_; }

    void layoutSubviews() override;

private:
    ProgressHUDMode mode_ = ProgressHUDMode::Indeterminate;
    std::shared_ptr<View> bezel_;
    std::shared_ptr<ActivityIndicatorView> spinner_;
    std::shared_ptr<View> mark_;
    std::shared_ptr<Label> label_;
    bool hiding_ = false;
    std::uint64_t generation_ = 0;
};

// A box of text that fades out and removes itself (the toast kind).
class ToastView : public View {
public:
    ToastView(std::string text, const Font& font, double padding, double maxWidth);
    PLAT_CLASS_NAME("ToastView")
    const std::shared_ptr<Label>& label() const { return label_; }
    // Fades to alpha 0 over `duration` after `delay` (on the clock), then removes itself.
    void fadeOut(double delay, double duration);

private:
    std::shared_ptr<Label> label_;
};

}  // namespace plat
