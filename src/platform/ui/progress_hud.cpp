/*
 * Builds the overlay and the toast from labels, a spinner and drawn marks. The overlay's setters
 * only ask for layout, and layoutSubviews then sizes the box from the mode and text; the toast is
 * sized once, when constructed. Showing and hiding share a generation number, raised by each show
 * and each hide that starts. A delayed hide or a fade's end remembers the number it belongs to and
 * does nothing if it has changed since.
 */
#include "platform/ui/progress_hud.h"

#include <algorithm>

#include "platform/dispatch/queue.h"
#include "platform/dispatch/weak_call.h"
#include "platform/ui/animation.h"
#include "platform/ui/graphics.h"

namespace plat {

namespace {

constexpr double kMargin = 20;
constexpr double kFade = 0.3;

// The check mark or cross of the success and error styles.
class MarkView : public View {
public:
    // The strokes in draw use coordinates within this 37 by 37 box, and the overlay's layout reads
    // the size back from the bounds, so the three must change together.
    explicit MarkView(bool success) : View(Rect{0, 0, 37, 37}), success_(success) {
        setBackgroundColor(std::nullopt);
        setUserInteractionEnabled(false);
    }
    std::string className() const override { return success_ ? "HUDSuccessMark" : "HUDErrorMark"; }
    bool drawsContent() const override { return true; }
    void draw(GraphicsContext& c, const Rect&) const override {
        const Color w = Color::whiteColor();
        if (success_) {
            c.strokeLine({6, 19}, {15, 28}, 3, w, true);
            c.strokeLine({15, 28}, {31, 9}, 3, w, true);
        } else {
            c.strokeLine({8, 8}, {29, 29}, 3, w, true);
            c.strokeLine({29, 8}, {8, 29}, 3, w, true);
        }
    }

private:
    bool success_;
};

}  // namespace

ProgressHUD::ProgressHUD(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::clear());
    bezel_ = std::make_shared<View>();
    // Opaque: whatever lies under the box (item names, prices) would show through its words.
    bezel_->setBackgroundColor(Color::white(0.1, 1));
    bezel_->layer().setCornerRadius(10);
    bezel_->setUserInteractionEnabled(false);
    addSubview(bezel_);
    spinner_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::WhiteLarge);
    bezel_->addSubview(spinner_);
    label_ = std::make_shared<Label>();
    label_->setFont(Font::boldSystemFont(16));
    label_->setTextColor(Color::whiteColor());
    label_->setTextAlignment(TextAlignment::Center);
    label_->setNumberOfLines(0);
    bezel_->addSubview(label_);
    // Comes last because setMode uses the spinner and the box made above. The mode is already
    // Indeterminate, but this call is what starts the spinner.
    setMode(ProgressHUDMode::Indeterminate);
}

void ProgressHUD::setMode(ProgressHUDMode m) {
    mode_ = m;
    // The old mark goes whatever the new mode is, so mark_ is set only in the Success and Error
    // modes. Layout relies on that when it picks the icon.
    if (mark_) mark_->removeFromSuperview();
    mark_.reset();
    if (m == ProgressHUDMode::Indeterminate) {
        spinner_->setHidden(false);
        spinner_->startAnimating();
    } else {
        spinner_->stopAnimating();
        spinner_->setHidden(true);
    }
    if (m == ProgressHUDMode::Success || m == ProgressHUDMode::Error) {
        mark_ = std::make_shared<MarkView>(m == ProgressHUDMode::Success);
        bezel_->addSubview(mark_);
    }
    setNeedsLayout();
}

void ProgressHUD::setLabelText(std::string text) {
    label_->setText(std::move(text));
    setNeedsLayout();
}

void ProgressHUD::layoutSubviews() {
    const Rect b = bounds();
    // Two margins lie inside the box beside the text and two outside it. A view 320 wide leaves
    // 240 for the text, which makes a box 280 wide at most from text width alone.
    const double maxText = std::max(0.0, b.width() - 4 * kMargin);
    // Empty text counts as zero height, so it adds no gap under the icon.
    const Size text = label_->text().empty() ? Size{} : label_->sizeThatFits({maxText, 1e6});
    Size icon{};
    if (mode_ == ProgressHUDMode::Indeterminate) icon = spinner_->sizeThatFits({});
    if (mark_) icon = mark_->bounds().size;
    const double gap = (icon.height > 0 && text.height > 0) ? 8 : 0;
    double w = std::max(icon.width, std::min(text.width, maxText)) + 2 * kMargin;
    double h = icon.height + gap + text.height + 2 * kMargin;
    // A success mark over a text of 60 by 20 gives w = 60 + 40 = 100 and h = 37 + 8 + 20 + 40 =
    // 105, so the width grows to 105. A wider text leaves the box wider than it is high.
    if (mode_ != ProgressHUDMode::Text) w = std::max(w, h);  // square-ish box around an icon
    bezel_->setFrame({(b.width() - w) / 2, (b.height() - h) / 2, w, h});
    double y = kMargin;
    if (icon.height > 0) {
        const Rect r{(w - icon.width) / 2, y, icon.width, icon.height};
        if (mode_ == ProgressHUDMode::Indeterminate) spinner_->setFrame(r);
        if (mark_) mark_->setFrame(r);
        y += icon.height + gap;
    }
    label_->setFrame({(w - std::min(text.width, maxText)) / 2, y, std::min(text.width, maxText), text.height});
}

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(View& view, bool animated) {
    auto hud = std::make_shared<ProgressHUD>(view.bounds());
    hud->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
    view.addSubview(hud);
    hud->show(animated);
    return hud;
}

std::shared_ptr<ProgressHUD> ProgressHUD::showMessage(View& view, ProgressHUDMode mode, std::string text,
                                                      double seconds) {
    auto hud = showHUDAddedTo(view, true);
    hud->setMode(mode);
    hud->setLabelText(std::move(text));
    // Must follow the show above, since the delayed hide remembers the generation that show has
    // just raised. The delay includes the fade-in.
    hud->hide(true, seconds);
    return hud;
}

std::shared_ptr<ProgressHUD> ProgressHUD::HUDForView(const View& view) {
    const auto& subs = view.subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        // Overlays already fading out are skipped, so a newer one is found while an old one is
        // still on its way out.
        if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(*it); hud && !hud->hiding_) return hud;
    }
    return nullptr;
}

bool ProgressHUD::hideHUDForView(View& view, bool animated) {
    auto hud = HUDForView(view);
    if (!hud) return false;
    hud->hide(animated);
    return true;
}

void ProgressHUD::show(bool animated) {
    hiding_ = false;
    // Cancels delayed hides and the end of a running fade-out, whose remembered number no longer
    // matches.
    ++generation_;
    if (!animated) {
        setAlpha(1);
        return;
    }
    setAlpha(0);
    animateWithDuration(kFade, [this] { setAlpha(1); });
}

void ProgressHUD::hide(bool animated) {
    // A second call during the fade is dropped, so it neither restarts the fade nor runs the
    // completion twice. The flag stays set until the next show.
    if (hiding_) return;
    hiding_ = true;
    const std::uint64_t gen = ++generation_;
    // This strong reference keeps the overlay alive until the fade ends, even if its host lets go
    // of it. The overlay must therefore be owned by a shared_ptr.
    auto self = std::static_pointer_cast<ProgressHUD>(shared_from_this());
    auto done = [self, gen](bool) {
        if (self->generation_ != gen) return;
        self->spinner_->stopAnimating();
        if (self->removeFromSuperViewOnHide) self->removeFromSuperview();
        // Runs after the removal, on a copy, so the block may replace completionBlock while it is
        // running.
        if (auto c = self->completionBlock) c();
    };
    if (!animated) {
        setAlpha(0);
        done(true);
        return;
    }
    animateWithDuration(
        kFade, [this] { setAlpha(0); }, done);
}

void ProgressHUD::hide(bool animated, double afterDelay) {
    // The number is read here, not raised, so several delayed hides can wait together. The first
    // to fire raises it and the others then do nothing; a show in between cancels them all. The
    // weak call does not keep the overlay alive.
    const std::uint64_t gen = generation_;
    DispatchQueue::main().asyncAfter(seconds(afterDelay), plat::weakly(this, [gen, animated](ProgressHUD& self) {
                                         if (self.generation_ == gen) self.hide(animated);
                                     }));
}

ToastView::ToastView(std::string text, const Font& font, double padding, double maxWidth) {
    setBackgroundColor(Color::black());
    layer().setCornerRadius(5);
    setUserInteractionEnabled(false);
    label_ = std::make_shared<Label>();
    label_->setText(std::move(text));
    label_->setFont(font);
    label_->setTextColor(Color::whiteColor());
    label_->setTextAlignment(TextAlignment::Center);
    label_->setNumberOfLines(0);
    // With maxWidth 200 and padding 10 the text may be 180 wide; a text of 120 by 20 gives a toast
    // of 140 by 40. The origin stays at zero for the caller to place.
    const double inner = std::max(0.0, maxWidth - 2 * padding);
    const Size s = label_->sizeThatFits({inner, 1e6});
    const double w = std::min(s.width, inner);
    label_->setFrame({padding, padding, w, s.height});
    setFrame({0, 0, w + 2 * padding, s.height + 2 * padding});
    addSubview(label_);
}

void ToastView::fadeOut(double delay, double duration) {
    // Keeps the toast alive until the fade has ended and removed it from its host.
    auto self = shared_from_this();
    animateWithDuration(
        duration, delay, animation_option::CurveEaseInOut, [this] { setAlpha(0); },
        [self](bool) { self->removeFromSuperview(); });
}

}  // namespace plat
