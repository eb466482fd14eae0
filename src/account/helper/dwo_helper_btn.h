#pragma once
// The floating helper: the draggable edge button that opens the user centre, and the owner of the
// online-time heartbeat. Main thread.
//
// - The button is 60 × 90, made on first use on DWOWindowManager::topWindow() (or, when there is
//   no window yet, on the top window of its first show), docked half outside the right edge. It is
//   made hidden: only `show` puts it on screen, so a helper the player switched off never flashes.
// - A drag is armed by the second move of a touch that is at least 30 pt from the centre; on
//   release the button snaps to an edge by the rules of `checkingDirection` and `startAnimation`.
//   A tap opens the user centre and hides the button until the centre closes.
// - The heartbeat reports the play time ("login/setTime") 120 s, 240 s, ... after `startTimer`,
//   on a timer of the one clock; at most one runs, and an end-of-play answer covers the game with
//   TNGameOverView for good.
#include <memory>
#include <optional>
#include <string>

#include "account/core/account_request.h"
#include "account/core/tn_base_response.h"
#include "platform/dispatch/clock.h"
#include "platform/dispatch/timer.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture.h"

class DWOHelperBtn : public plat::Button {
public:
    // Snap codes (`btnAnimations`).
    enum : int { kSnapLeft = 0, kSnapTop = 1, kSnapRight = 2, kSnapBottom = 3, kSnapStay = 4 };

    static constexpr double kWidth = 60;
    static constexpr double kHeight = 90;
    static constexpr double kTopOffset = 30;     // the made button's top
    static constexpr float kSnapThreshold = 60;  // distance to an edge that snaps to it
    static constexpr float kArmDistance = 30;    // a drag starts this far from the centre
    static constexpr double kInset = 60;         // a fully shown button's centre from an edge
    static constexpr double kMoveSpeed = 600;    // points per second while following the finger
    static constexpr double kSnapDuration = 0.1;
    static constexpr double kDockedAlpha = 0.5;
    static constexpr double kDragAlpha = 0.51;  // the drag look, set once per drag
    static constexpr double kHeartbeatSeconds = 120;
    static constexpr const char* kRightImage = "tn_suIcon_right.png";
    static constexpr const char* kLeftImage = "tn_suIcon_left.png";
    static constexpr const char* kCenterImage = "tn_suIcon_center.png";
    static constexpr const char* kAccessibilityId = "DWOHelperBtn";
    // What the sign-in window's failure block gets when the player logs out in the user centre.
    static constexpr const char* kLogoutMessage = "注销";
    static constexpr const char* kLogoutCode = "-9";

    // The shared button, made on first use.
    static std::shared_ptr<DWOHelperBtn> sharedInstance();
    // Un-hide / hide the shared button, making it first when needed.
    static void show();
    static void hide();
    // Whether the shared button is hidden (true before it is first shown).
    static bool isHidden();
    // Drops the shared button: heartbeat stopped, button off its window.
    static void resetForTesting();
    // The heartbeat's interval for heartbeats started from now on (nullopt: kHeartbeatSeconds), for
    // tests of the program on the real clock.
    static void setHeartbeatIntervalForTesting(std::optional<plat::Duration> interval);

    DWOHelperBtn();
    ~DWOHelperBtn() override;
    PLAT_CLASS_NAME("DWOHelperBtn")

    // ---- State ----
    double keyWindowWidth() const { return keyWindowWidth_; }
    double keyWindowHeight() const { return keyWindowHeight_; }
    int status() const { return status_; }
    // Stores the status, then keeps a fully shown button inside the screen.
    void setStatus(int status);
    int btnAnimations() const { return btnAnimations_; }
    int screenFlag() const { return screenFlag_; }
    bool isMoving() const { return isMoving_; }
    int touchCount() const { return touchCount_; }
    double angle() const { return angle_; }
    // A tap recogniser the button keeps for whoever sets it; the button never adds or reads it.
    const std::shared_ptr<plat::TapGestureRecognizer>& touchTap() const { return touchTap_; }
    void setTouchTap(std::shared_ptr<plat::TapGestureRecognizer> tap) { touchTap_ = std::move(tap); }

    // The sign-in window's failure block and the last sign-in's answer, set before `startTimer`.
    const AccountFailedWithCode& FailedBlock() const { return FailedBlock_; }
    void setFailedBlock(AccountFailedWithCode block) { FailedBlock_ = std::move(block); }
    const std::shared_ptr<LoginResult>& loginData() const { return loginData_; }
    void setLoginData(std::shared_ptr<LoginResult> data) { loginData_ = std::move(data); }

    // ---- Heartbeat ----
    // Logs "开启定时器", then `requestTimer`.
    void startTimer();
    // Replaces any running heartbeat with a new one: a timer on a global queue, first tick at
    // once (nothing sent), then every 120 s a report from the main queue.
    void requestTimer();
    // The heartbeat's timer (kept after an end-of-play answer cancelled it; none once stopped).
    const std::shared_ptr<plat::DispatchTimer>& timer() const { return timer_; }
    // Cancels the heartbeat and forgets its timer (the log-out paths).
    void stopTimer();

    // ---- Dragging and docking ----
    void touchesMoved(const plat::TouchSet& touches, const plat::Event& event) override;
    void touchesCancelled(const plat::TouchSet& touches, const plat::Event& event) override;
    // Touch-up inside: a tap opens the user centre, the end of a drag snaps to an edge.
    void endDo();
    // The snap code for the current centre.
    int checkingDirection() const;
    void startAnimation(int code);
    // Moves the centre to `point` at 600 pt per second.
    void starMoveToCenter(plat::Point point);
    void recordScreenStatus();
    void moveWhenTouchToChangesStatus();
    // Hides the button and presents a new user centre on the top window's root controller.
    void doShowHelperVC();

private:
    static std::shared_ptr<DWOHelperBtn> make();
    void placeOn(const std::shared_ptr<plat::View>& window);
    void showDockedLook(const char* image, const plat::EdgeInsets& insets);
    void reportOnlineTime(const std::weak_ptr<plat::DispatchTimer>& source);
    void followScreen();

    double keyWindowWidth_ = 0;
    double keyWindowHeight_ = 0;
    int status_ = 0;
    int btnAnimations_ = kSnapRight;
    int screenFlag_ = 0;
    bool isMoving_ = false;
    int touchCount_ = 0;
    double angle_ = 0;
    std::shared_ptr<plat::TapGestureRecognizer> touchTap_;
    std::shared_ptr<plat::DispatchTimer> timer_;
    AccountFailedWithCode FailedBlock_;
    std::shared_ptr<LoginResult> loginData_;
    plat::NotificationObserver turned_;
};
