#include "account/helper/dwo_helper_btn.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "account/centre/tn_su_tab_bar_vc.h"
#include "account/core/tn_login_api.h"
#include "account/helper/tn_game_over_view.h"
#include "account/kit/dwo_message.h"
#include "account/kit/tn_color.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/session.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/foundation/log.h"
#include "platform/foundation/service_slot.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace {

// Empty until the button is first wanted; `isHidden` asks without making it.
plat::ServiceSlot<std::shared_ptr<DWOHelperBtn>> buttonSlot{"floating helper button", {}, plat::StandIn::RealDefault};

// The bottom safe-area inset of the key window (a home indicator when above 0).
double keyWindowBottomInset() {
    auto key = plat::Application::shared().keyWindow();
    return key ? key->safeAreaInsets().bottom : 0;
}

}  // namespace

// ---- The shared button ----

std::shared_ptr<DWOHelperBtn> DWOHelperBtn::sharedInstance() {
    PLAT_REQUIRE_MAIN_THREAD();
    if (auto button = buttonSlot.get()) return button;
    // Made outside the slot's lock: placing it on a window runs view hooks that may ask for it.
    auto button = make();
    buttonSlot.install(button);
    return button;
}

void DWOHelperBtn::show() {
    PLAT_REQUIRE_MAIN_THREAD();
    auto button = sharedInstance();
    // Made before there was a window: it goes on the top window it is first shown on.
    if (!button->superview()) button->placeOn(DWOWindowManager::topWindow());
    button->setHidden(false);
}

void DWOHelperBtn::hide() {
    PLAT_REQUIRE_MAIN_THREAD();
    sharedInstance()->setHidden(true);
}

bool DWOHelperBtn::isHidden() {
    const auto button = buttonSlot.get();
    return !button || button->View::isHidden();
}

void DWOHelperBtn::resetForTesting() {
    const auto button = buttonSlot.exchange(nullptr);
    if (!button) return;
    button->stopTimer();
    button->removeFromSuperview();
}

DWOHelperBtn::DWOHelperBtn() : plat::Button(plat::ButtonType::Custom) {}

DWOHelperBtn::~DWOHelperBtn() {
    if (timer_) timer_->cancel();
}

std::shared_ptr<DWOHelperBtn> DWOHelperBtn::make() {
    auto button = std::make_shared<DWOHelperBtn>();
    button->setAccessibilityIdentifier(kAccessibilityId);
    button->setAlpha(kDockedAlpha);
    button->imageView().setContentMode(plat::ContentMode::ScaleAspectFit);
    button->setImage(UIImageTNColor::sdkImageNamed(kRightImage));
    button->setImageEdgeInsets({0, 0, 0, kWidth / 2});
    button->setHidden(true);
    button->addTarget(plat::control_event::TouchUpInside,
                      [](plat::Control& sender) { static_cast<DWOHelperBtn&>(sender).endDo(); });
    button->placeOn(DWOWindowManager::topWindow());
    std::weak_ptr<DWOHelperBtn> weakButton = button;
    button->turned_ = plat::NotificationCenter::defaultCenter().addObserver(
        plat::kApplicationDidChangeStatusBarOrientationNotification,
        plat::weakly(weakButton, &DWOHelperBtn::followScreen));
    return button;
}

void DWOHelperBtn::placeOn(const std::shared_ptr<plat::View>& window) {
    // Sized by the screen until there is a window to live on.
    const plat::Size size = window ? window->bounds().size : plat::Screen::main().bounds().size;
    keyWindowWidth_ = size.width;
    keyWindowHeight_ = size.height;
    setFrame({keyWindowWidth_ - kWidth / 2, kTopOffset, kWidth, kHeight});
    if (window) window->addSubview(shared_from_this());
    setStatus(0);
    recordScreenStatus();
}

// The sizes are recorded once, so a turned screen would leave a docked button mid-screen or off
// it: take the new sizes and keep the button on its edge.
void DWOHelperBtn::followScreen() {
    auto window = superview();
    if (!window) return;
    keyWindowWidth_ = window->bounds().width();
    keyWindowHeight_ = window->bounds().height();
    plat::Animator::shared().finishAnimations(*this);
    plat::Point c = center();
    c.x = std::clamp(c.x, 0.0, keyWindowWidth_);
    c.y = std::clamp(c.y, 0.0, keyWindowHeight_);
    if (btnAnimations_ == kSnapRight) c.x = keyWindowWidth_;
    if (btnAnimations_ == kSnapBottom) c.y = keyWindowHeight_;
    setCenter(c);
    recordScreenStatus();
}

// ---- State ----

void DWOHelperBtn::setStatus(int status) {
    status_ = status;
    moveWhenTouchToChangesStatus();
}

void DWOHelperBtn::recordScreenStatus() {
    screenFlag_ = keyWindowHeight_ > keyWindowWidth_ ? 1 : 0;
    moveWhenTouchToChangesStatus();
}

void DWOHelperBtn::moveWhenTouchToChangesStatus() {
    if (status_ != 1) return;
    const plat::Point c = center();
    plat::Point to = c;
    // One move for both coordinates: each test keeps the other one.
    if (c.x == 0) {
        to.x = kInset;
    } else if (c.x == keyWindowWidth_) {
        to.x = keyWindowWidth_ - kInset;
    }
    if (c.y == keyWindowHeight_) {
        to.y = keyWindowHeight_ - kInset;
    } else if (c.y == 0) {
        to.y = kInset;
    }
    if (!(to == c)) starMoveToCenter(to);
}

// ---- Dragging ----

void DWOHelperBtn::touchesMoved(const plat::TouchSet& touches, const plat::Event& event) {
    plat::Button::touchesMoved(touches, event);
    if (touches.empty()) return;
    const auto& touch = touches.front();
    const auto parent = superview();
    const plat::Point finger = touch->locationInView(parent.get());
    if (touchCount_ == 0) {
        touchCount_ = 1;  // the first move only arms the drag
        return;
    }
    if (touchCount_ == 1) {
        const plat::Point c = center();
        const float dx = static_cast<float>(finger.x - c.x);
        const float dy = static_cast<float>(finger.y - c.y);
        if (std::sqrt(dx * dx + dy * dy) < kArmDistance) return;
        touchCount_ = 2;
        // A snap still running would make the look test below read a value in flight.
        plat::Animator::shared().finishAnimations(*this);
    }
    if (touch->view().get() != this) return;
    if (alpha() == kDockedAlpha) {
        setAlpha(kDragAlpha);
        setImage(UIImageTNColor::sdkImageNamed(kCenterImage));
        setImageEdgeInsets({});
    }
    isMoving_ = true;
    btnAnimations_ = kSnapStay;
    starMoveToCenter(finger);
}

void DWOHelperBtn::touchesCancelled(const plat::TouchSet& touches, const plat::Event& event) {
    plat::Button::touchesCancelled(touches, event);
    // A drag the system took away still ends on an edge, and the next tap is a tap again.
    touchCount_ = 0;
    if (!isMoving_) return;
    isMoving_ = false;
    plat::Animator::shared().finishAnimations(*this);
    recordScreenStatus();
    btnAnimations_ = checkingDirection();
    startAnimation(btnAnimations_);
}

void DWOHelperBtn::starMoveToCenter(plat::Point point) {
    const plat::Point from = center();
    const double distance = std::hypot(point.x - from.x, point.y - from.y);
    plat::animateWithDuration(distance / kMoveSpeed, [this, point] { setCenter(point); });
}

void DWOHelperBtn::endDo() {
    PLAT_REQUIRE_MAIN_THREAD();
    // Decide on where the finger left the button, not on a step still in flight.
    plat::Animator::shared().finishAnimations(*this);
    touchCount_ = 0;
    recordScreenStatus();
    if (!isMoving_) {
        doShowHelperVC();
        return;
    }
    isMoving_ = false;
    btnAnimations_ = checkingDirection();
    startAnimation(btnAnimations_);
}

int DWOHelperBtn::checkingDirection() const {
    const plat::Point c = center();
    const double x = c.x;
    const double y = c.y;
    const float dR = static_cast<float>(keyWindowWidth_ - x);
    const float dB = static_cast<float>(keyWindowHeight_ - y);
    if (dR <= kSnapThreshold) {
        if (dB < dR) return kSnapBottom;
        if (y < dR) return kSnapTop;
        return kSnapRight;
    }
    if (x <= kSnapThreshold) {
        if (y < x) return kSnapTop;
        if (x > dB) return kSnapBottom;
        return kSnapLeft;
    }
    if (dB < kSnapThreshold) return kSnapBottom;
    if (y < kSnapThreshold) return kSnapTop;
    return kSnapStay;
}

void DWOHelperBtn::showDockedLook(const char* image, const plat::EdgeInsets& insets) {
    setImageEdgeInsets(insets);
    setImage(UIImageTNColor::sdkImageNamed(image));
    setAlpha(kDockedAlpha);
}

void DWOHelperBtn::startAnimation(int code) {
    if (code == kSnapStay) {
        setStatus(1);  // the drag look stays
        return;
    }
    setStatus(0);
    const double W = keyWindowWidth_;
    const double H = keyWindowHeight_;
    plat::animateWithDuration(kSnapDuration, [this, code, W, H] {
        plat::Point c = center();
        switch (code) {
            case kSnapLeft:
                // Landscape on a phone with a home indicator: fully shown, clear of the corner.
                if (plat::systemMajorVersion() >= 11 && keyWindowBottomInset() > 0 && screenFlag_ == 0) {
                    c.x = kInset;
                    setCenter(c);
                    setStatus(1);
                } else {
                    c.x = 0;
                    setCenter(c);
                    showDockedLook(kLeftImage, {0, kWidth / 2, 0, 0});
                }
                break;
            case kSnapTop:
                if (screenFlag_ == 1) {
                    angle_ = 0;
                    c.y = kInset;
                    setCenter(c);
                    btnAnimations_ = kSnapStay;
                    setStatus(1);
                } else {
                    c.y = 0;
                    setCenter(c);
                }
                break;
            case kSnapRight:
                c.x = W;
                setCenter(c);
                showDockedLook(kRightImage, {0, 0, 0, kWidth / 2});
                break;
            case kSnapBottom:
                c.y = H;
                setCenter(c);
                break;
            default:
                break;
        }
    });
}

// ---- The user centre ----

void DWOHelperBtn::doShowHelperVC() {
    PLAT_REQUIRE_MAIN_THREAD();
    auto window = DWOWindowManager::topWindow();
    auto root = window ? window->rootViewController() : nullptr;
    // With nothing to present on, hiding would lose the helper for good.
    if (!root) {
        plat::logWarning("account", "floating helper: no root controller to open the user centre on");
        return;
    }
    setHidden(true);
    auto centre = std::make_shared<TNSuTabBarVC>();
    centre->setModalPresentationStyle(plat::ModalPresentationStyle::FullScreen);
    std::weak_ptr<DWOHelperBtn> weakSelf = std::static_pointer_cast<DWOHelperBtn>(shared_from_this());
    centre->setLogoutBlock(plat::weakly(weakSelf, [](DWOHelperBtn& self) {
        if (self.FailedBlock_) self.FailedBlock_(std::string(kLogoutMessage), plat::Json(kLogoutCode));
        self.stopTimer();
    }));
    root->presentViewController(centre, true);
    // A refused presentation (the page already presents another) must not take the helper away.
    if (!centre->presentingViewController()) setHidden(false);
}

// ---- Heartbeat ----

namespace {
std::atomic<std::int64_t> gHeartbeatMs{-1};  // -1: kHeartbeatSeconds

plat::Duration heartbeatInterval() {
    const std::int64_t ms = gHeartbeatMs.load();
    return ms < 0 ? plat::seconds(DWOHelperBtn::kHeartbeatSeconds) : plat::Duration(std::chrono::milliseconds(ms));
}
}  // namespace

void DWOHelperBtn::setHeartbeatIntervalForTesting(std::optional<plat::Duration> interval) {
    gHeartbeatMs = interval ? std::chrono::duration_cast<std::chrono::milliseconds>(*interval).count() : -1;
}

void DWOHelperBtn::startTimer() {
    PLAT_REQUIRE_MAIN_THREAD();
    plat::logInfo("account", "开启定时器");
    requestTimer();
}

void DWOHelperBtn::stopTimer() {
    if (!timer_) return;
    timer_->cancel();
    timer_.reset();
}

void DWOHelperBtn::requestTimer() {
    PLAT_REQUIRE_MAIN_THREAD();
    if (timer_) timer_->cancel();  // only one heartbeat runs
    auto source = plat::DispatchTimer::create(plat::DispatchQueue::global());
    timer_ = source;
    std::weak_ptr<DWOHelperBtn> weakSelf = std::static_pointer_cast<DWOHelperBtn>(shared_from_this());
    std::weak_ptr<plat::DispatchTimer> weakSource = source;
    auto ticks = std::make_shared<int>(0);  // read and written on the main queue only
    source->setEventHandler([weakSelf, weakSource, ticks] {
        plat::onMainIfAlive(weakSelf, [weakSource, ticks](DWOHelperBtn& self) {
            // A tick that reached the main queue after a stop or a newer sign-in sends nothing.
            auto running = weakSource.lock();
            if (!running || running->isCancelled()) return;
            if (*ticks >= 1) self.reportOnlineTime(weakSource);
            ++*ticks;
        });
    });
    source->setTimer(plat::Duration::zero(), heartbeatInterval());
    source->resume();
}

void DWOHelperBtn::reportOnlineTime(const std::weak_ptr<plat::DispatchTimer>& source) {
    // The lock is the reporting player's: an answer that comes after that player signed out
    // covers nobody's game (the next player's least of all).
    TNLoginAPI::doUploadUserOlineTimeBlock(plat::inSession([source](std::optional<std::string>) {
        // Play is over for today: this heartbeat ends and the game stays covered.
        if (auto running = source.lock()) running->cancel();
        TNGameOverView::showOnTopWindow();
    }));
}
