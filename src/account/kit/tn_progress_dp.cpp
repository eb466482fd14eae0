/*
 * Builds a ring of nine dots once, then drives it with layer animations and, for a title, a label
 * and a repeating timer. `create` sets the frame before `setup`, because the dot positions are
 * worked out from the bounds at that moment. The subviews and the timer are held through weak
 * pointers, so the methods lock what they need and skip the work when it is gone. `dismiss` takes
 * the ring and the label out of the loader, and only `create` builds a ring.
 */
#include "account/kit/tn_progress_dp.h"

#include <cmath>
#include <numbers>

#include "platform/ui/animation.h"

namespace {

// The view that stands for the replicator layer: it fills the loader and holds the copies.
class TNDotReplicator : public plat::View {
public:
    using plat::View::View;
    PLAT_CLASS_NAME("CAReplicatorLayer")
};

plat::Color dotGrey() { return plat::Color::gray(); }

}  // namespace

std::shared_ptr<TNProgressDP> TNProgressDP::create(const plat::Rect& frame) {
    auto view = std::make_shared<TNProgressDP>();
    view->setFrame(frame);
    view->setup();
    return view;
}

std::shared_ptr<TNProgressDP> TNProgressDP::fromNib() { return create({0, 0, 80, 80}); }

// Stopping the timer here spares it a last tick that would find the view gone.
TNProgressDP::~TNProgressDP() {
    if (auto timer = timer_.lock()) timer->invalidate();
}

void TNProgressDP::setup() { initLoadView(); }

void TNProgressDP::initLoadView() {
    const plat::Rect area = bounds();
    auto replicator = std::make_shared<TNDotReplicator>(area);
    replicator->setUserInteractionEnabled(false);
    const plat::Point centre = area.center();
    const plat::Point dot{area.size.width / 2, kDotTop};
    for (int i = 0; i < kInstanceCount; ++i) {
        // Each copy turned 2π/9 further about the replicator's centre (clockwise on screen).
        const double angle = 2 * std::numbers::pi * i / kInstanceCount;
        // The offset from the centre is what gets rotated. In an 80 × 80 frame the centre is (40,
        // 40) and the offset (0, -30); copy 1, at 40°, lands near (59.3, 17.0).
        const double dx = dot.x - centre.x, dy = dot.y - centre.y;
        auto copy = std::make_shared<plat::View>(plat::Rect{0, 0, kDotSize, kDotSize});
        copy->setBackgroundColor(dotGrey());
        copy->layer().setCornerRadius(kDotSize / 2);
        copy->setClipsToBounds(true);
        copy->setCenter({centre.x + dx * std::cos(angle) - dy * std::sin(angle),
                         centre.y + dx * std::sin(angle) + dy * std::cos(angle)});
        // The resting scale is 0, so a copy shows only while the pulse animates its scale.
        copy->setTransform(plat::AffineTransform::scale(0, 0));
        replicator->addSubview(copy);
        if (i == 0) dotLayer_ = copy;
    }
    addSubview(replicator);
    replayer_ = replicator;
}

std::vector<std::shared_ptr<plat::View>> TNProgressDP::instances() const {
    auto replicator = replayer_.lock();
    return replicator ? replicator->subviews() : std::vector<std::shared_ptr<plat::View>>{};
}

void TNProgressDP::show() { showLoadView(); }

void TNProgressDP::showLoadView() {
    const auto copies = instances();
    for (std::size_t i = 0; i < copies.size(); ++i) {
        plat::LayerAnimation pulse;
        pulse.keyPath = "transform.scale";
        pulse.fromValue = 1.0;
        pulse.toValue = 0.0;
        pulse.duration = kPulse;
        pulse.repeatCount = plat::LayerAnimation::kForever;
        pulse.timing = plat::TimingFunction::EaseInEaseOut;
        // Copy 1 starts about 0.078 s after copy 0 and copy 8 about 0.622 s after it, so all
        // delays stay within one 0.7 s cycle.
        pulse.beginTime = kPulse / kInstanceCount * static_cast<double>(i);  // the replicator's instance delay
        copies[i]->layer().addAnimation(pulse, kPulseKey);
    }
}

void TNProgressDP::showWithTitle(const std::string& title) {
    title_ = title;
    show();
    stopTitle();  // a second title replaces the first one instead of stacking labels and timers
    auto replicator = replayer_.lock();
    const plat::Rect below = replicator ? replicator->frame() : bounds();
    auto label = std::make_shared<plat::Label>();
    label->setFont(plat::Font::systemFont(15));
    label->setTextColor(plat::Color::gray());
    label->setText(title_ + "...");
    label->setTag(0);
    // The size is taken with three dots, the widest form, since `changeLable` never resizes the
    // label; the centre below needs the resulting height.
    label->sizeToFit();
    label->setCenter(
        {below.size.width / 2, below.origin.y + below.size.height + kTitleGap + label->frame().size.height / 2});
    addSubview(label);
    label_ = label;
    // A strong pointer in the callback would keep the loader alive for as long as the timer, and
    // the destructor could not stop it.
    std::weak_ptr<View> weakSelf = weak_from_this();
    timer_ = plat::RunLoopTimer::scheduled(plat::seconds(kTitleInterval), true, [weakSelf](const auto& timer) {
        auto self = std::static_pointer_cast<TNProgressDP>(weakSelf.lock());
        if (!self) {
            timer->invalidate();  // the loader is gone: nothing keeps ticking for it
            return;
        }
        self->changeLable();
    });
}

void TNProgressDP::changeLable() {
    auto label = label_.lock();
    if (!label) return;
    // The tag holds the next step. The label starts with three dots and tag 0, so the first tick
    // writes the same text again; the following ticks give two dots, one, then three.
    switch (label->tag()) {
        case 0:
            label->setText(title_ + "...");
            label->setTag(1);
            break;
        case 1:
            label->setText(title_ + "..");
            label->setTag(2);
            break;
        case 2:
            label->setText(title_ + ".");
            label->setTag(0);
            break;
        default:
            break;
    }
}

void TNProgressDP::dismiss() {
    dimssLoadView();
    stopTitle();
}

// The loader itself stays in its superview; only the ring leaves it.
void TNProgressDP::dimssLoadView() {
    if (auto dot = dotLayer_.lock()) dot->layer().removeAllAnimations();
    if (auto replicator = replayer_.lock()) {
        for (const auto& copy : replicator->subviews())
            copy->layer().removeAllAnimations();
        replicator->removeFromSuperview();
    }
}

void TNProgressDP::stopTitle() {
    if (auto label = label_.lock()) label->removeFromSuperview();
    if (auto timer = timer_.lock()) timer->invalidate();
    timer_.reset();
}
