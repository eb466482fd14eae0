/*
 * Holds the state a running app shares: its lifecycle phase, its windows, the key window and the
 * touches in progress. A touch enters through `beginTouch`, which hit-tests the windows front to
 * back, fixes the view and the recognisers it belongs to and returns an id; later moves, ends and
 * cancels find it by that id and pass through `deliver`. Windows are held weakly and sorted by
 * level and then by a rising order stamp, which hit testing and the choice of the next key window
 * both rely on. Lifecycle steps change the state first, then tell the delegate, then post the
 * notification.
 */
#include "platform/ui/application.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/dispatch/queue.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/gesture.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace plat {

namespace {
// Two taps count as a series when the second begins this soon and this close to the first.
constexpr double kMultiTapSeconds = 0.35;
// Measured as a straight line in screen coordinates, with the limit included: a second tap 18 to
// the right and 24 below is exactly 30 away and still counts.
constexpr double kMultiTapDistance = 30;

std::string schemeOf(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    std::string s = url.substr(0, colon);
    for (char c : s) {
        // The cast matters: `isalnum` is undefined for negative values, which bytes above 127 have
        // where `char` is signed.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
    }
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}
}  // namespace

// Used by delegates that don't override it; the same mask applies when there is no delegate at
// all.
unsigned ApplicationDelegate::applicationSupportedInterfaceOrientationsForWindow(Application&, Window*) {
    return orientation_mask::AllButUpsideDown;
}

Application& Application::shared() {
    static Application* app = new Application();  // lives to the end of the process
    return *app;
}

void Application::post(const char* name) { NotificationCenter::defaultCenter().post(name, this); }

// ---- Events ----

void Application::setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

// The delegate finishes launching while the app is still inactive; `becomeActive` then sends the
// second pair of messages.
void Application::launch(const Json& options) {
    state_ = ApplicationState::Inactive;
    if (delegate_) delegate_->applicationDidFinishLaunchingWithOptions(*this, options);
    post(kApplicationDidFinishLaunchingNotification);
    becomeActive();
}

// Acts only from the active state, so a repeated call sends nothing.
void Application::resignActive() {
    if (state_ != ApplicationState::Active) return;
    state_ = ApplicationState::Inactive;
    if (delegate_) delegate_->applicationWillResignActive(*this);
    post(kApplicationWillResignActiveNotification);
}

// An active app passes through inactive first, so its delegate hears "will resign active" before
// "did enter background". An app that is already inactive gets only the second message.
void Application::enterBackground() {
    resignActive();
    if (state_ == ApplicationState::Background) return;
    state_ = ApplicationState::Background;
    if (delegate_) delegate_->applicationDidEnterBackground(*this);
    post(kApplicationDidEnterBackgroundNotification);
}

// Leaves the app inactive; `becomeActive` completes the return.
void Application::enterForeground() {
    if (state_ != ApplicationState::Background) return;
    state_ = ApplicationState::Inactive;
    if (delegate_) delegate_->applicationWillEnterForeground(*this);
    post(kApplicationWillEnterForegroundNotification);
}

void Application::becomeActive() {
    if (state_ == ApplicationState::Background) enterForeground();
    // Checked after coming to the foreground, because a delegate may already have activated the
    // app from within that callback; the messages would otherwise go out twice.
    if (state_ == ApplicationState::Active) return;
    state_ = ApplicationState::Active;
    if (delegate_) delegate_->applicationDidBecomeActive(*this);
    post(kApplicationDidBecomeActiveNotification);
}

// Only announces the end: the state stays as it was and nothing is torn down here.
void Application::terminate() {
    if (delegate_) delegate_->applicationWillTerminate(*this);
    post(kApplicationWillTerminateNotification);
}

bool Application::receiveOpenURL(const std::string& url, const std::string& sourceApplication) {
    if (!delegate_) return false;
    Json options = Json::object();
    // The key is left out when the source is unknown, so the delegate can tell that from its
    // absence.
    if (!sourceApplication.empty()) options[kOpenURLOptionsSourceApplicationKey] = sourceApplication;
    return delegate_->applicationOpenURLOptions(*this, url, options);
}

// ---- Opening addresses ----

void Application::registerURLHandler(const std::string& scheme, URLHandler handler) {
    std::string s = scheme;
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    // "Mail:" and "mail" end up under the same key, and a later registration replaces the earlier
    // one.
    if (auto colon = s.find(':'); colon != std::string::npos) s.resize(colon);
    handlers_[s] = std::move(handler);
}

void Application::unregisterURLHandler(const std::string& scheme) {
    std::string s = scheme;
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    handlers_.erase(s);
}

// A scheme can be registered and still count as not installed. True here doesn't promise that
// opening succeeds, since the handler's own result decides that.
bool Application::canOpenURL(const std::string& url) const {
    auto it = handlers_.find(schemeOf(url));
    return it != handlers_.end() && it->second.installed;
}

void Application::openURL(const std::string& url, const Json&, std::function<void(bool)> completion) {
    // Recorded before the lookup, so addresses that nothing opens are listed too.
    opened_.push_back(url);
    bool ok = false;
    auto it = handlers_.find(schemeOf(url));
    if (it != handlers_.end() && it->second.installed && it->second.open) {
        ok = it->second.open(url);
    } else {
        logInfo("ui", "no application opens " + addressForLog(url));
    }
    // The handler has already run by now; only its result waits for the main queue, so the
    // completion doesn't run inside this call.
    if (completion) DispatchQueue::main().async([completion = std::move(completion), ok] { completion(ok); });
}

// ---- Windows ----

void Application::registerWindow(Window& window) {
    auto self = std::static_pointer_cast<Window>(window.weak_from_this().lock());
    if (!self) return;  // not owned yet (still being built)
    for (const auto& w : windows_) {
        if (w.lock() == self) return;
    }
    // A window registered again keeps its stamp and place; a new one goes in front of the others
    // on its level.
    window.order_ = nextOrder_++;
    windows_.push_back(self);
}

// Back to front, without windows that have gone. With (level 0, order 5), (level 1, order 1) and
// (level 0, order 2), the result is order 2, order 5, then the level 1 window. The strong
// references keep the windows alive while a caller loops and runs callbacks that may change
// `windows_`.
std::vector<std::shared_ptr<Window>> Application::windows() const {
    std::vector<std::shared_ptr<Window>> out;
    for (const auto& w : windows_) {
        if (auto s = w.lock()) out.push_back(std::move(s));
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        if (a->windowLevel() != b->windowLevel()) return a->windowLevel() < b->windowLevel();
        return a->order_ < b->order_;
    });
    return out;
}

// `excluding` is compared by address only, so it may be a window that is being destroyed.
std::shared_ptr<Window> Application::findFrontVisible(const Window* excluding) const {
    auto all = windows();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (it->get() != excluding && !(*it)->isHidden()) return *it;
    }
    return nullptr;
}

std::shared_ptr<Window> Application::keyWindow() const {
    if (auto k = key_.lock()) return k;
    return nullptr;
}

void Application::makeKey(Window& window) {
    registerWindow(window);
    auto self = std::static_pointer_cast<Window>(window.weak_from_this().lock());
    if (!self) return;
    auto old = key_.lock();
    // A window that is already key stays where it is in its level; nothing is restamped or called.
    if (old == self) return;
    // Set before the callbacks, so both the old and the new window already see the new key window
    // in `keyWindow()`.
    key_ = self;
    window.order_ = nextOrder_++;  // the key window comes to the front of its level
    if (old) old->resignKeyWindow();
    window.becomeKeyWindow();
    markDisplayChanged();
}

void Application::windowVisibilityChanged(Window& window) {
    if (!window.isHidden()) {
        registerWindow(window);
        // Showing a window brings it to the front of its level but doesn't make it key.
        window.order_ = nextOrder_++;
        return;
    }
    if (key_.lock().get() == &window) {
        // The platform hands key status on to the front-most window still shown.
        key_.reset();
        // During this callback no window is key. If no other window is shown, that remains so.
        window.resignKeyWindow();
        if (auto next = findFrontVisible(&window)) {
            key_ = next;
            next->becomeKeyWindow();
        }
    }
}

void Application::windowGone(Window* window) {
    // The window is found by its expired weak reference, not by looking into the pointer.
    std::erase_if(windows_, [](const auto& w) { return w.expired(); });
    for (auto it = touches_.begin(); it != touches_.end();) {
        // Touches that hit no window also have none here and are dropped as well; later calls with
        // their ids do nothing.
        if (it->second->window() == nullptr)
            it = touches_.erase(it);
        else
            ++it;
    }
    // This also holds when no window was key before, so the loss of a window can then give key
    // status to the front-most one.
    if (key_.expired() && window) {
        if (auto next = findFrontVisible(window)) {
            key_ = next;
            next->becomeKeyWindow();
        }
    }
}

void Application::viewLeftWindow(View& view) {
    // A first responder taken off screen resigns, as on the platform.
    if (auto* first = dynamic_cast<View*>(Responder::currentFirstResponder()); first && first->isDescendantOf(&view)) {
        first->resignFirstResponder();
    }
}

std::shared_ptr<Window> Application::frontMostFullScreenWindow() const {
    const Rect screen = Screen::main().bounds();
    auto all = windows();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        const Window& w = **it;
        // A translucent or smaller window doesn't count, even if it lies in front; the search goes
        // on behind it.
        if (!w.isHidden() && w.isOpaque() && w.bounds() == screen) return *it;
    }
    return nullptr;
}

std::shared_ptr<Window> Application::delegateWindow() const { return delegate_ ? delegate_->window() : nullptr; }

// ---- Orientation ----

void Application::setInterfaceProfile(const InterfaceProfile& profile) {
    // Read before the profile is replaced, to recognise the windows that filled the old screen.
    const Rect oldBounds = Screen::main().bounds();
    Screen::main().profile_ = profile;
    const Rect now = Screen::main().bounds();
    if (!(now == oldBounds)) {
        for (auto& w : windows()) {
            // Only an exact match follows the screen. When 390 x 844 turns into 844 x 390, a
            // window covering the old screen is resized, while a 300 x 200 panel keeps its frame.
            if (w->frame() == oldBounds) w->setFrame(now);
        }
    }
    markDisplayChanged();
}

void Application::setStatusBarOrientation(InterfaceOrientation o) {
    if (o == statusBarOrientation()) return;
    InterfaceProfile p = Screen::main().profile();
    p.orientation = o;
    // Windows take their new size before observers hear of the change.
    setInterfaceProfile(p);
    post(kApplicationDidChangeStatusBarOrientationNotification);
}

unsigned Application::supportedInterfaceOrientations(Window* window) {
    if (!delegate_) return orientation_mask::AllButUpsideDown;
    return delegate_->applicationSupportedInterfaceOrientationsForWindow(*this, window);
}

// Without a handler this only logs and returns, so callers must expect to go on running.
void Application::exit(int code) {
    logInfo("ui", "exit(" + std::to_string(code) + ")");
    if (exitHandler_) exitHandler_(code);
}

// ---- Touches ----

bool Application::scrollWheel(Point screenPoint, Point delta) {
    // Hit testing needs current frames, so pending layout is done first.
    layoutIfNeeded();
    auto all = windows();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        Window& w = **it;
        if (w.isHidden()) continue;
        const Point p = w.layer().convertFromSuperlayer(screenPoint);
        auto hit = w.hitTest(p, nullptr);
        if (!hit) continue;
        // The innermost scroll view that can still move takes the turn; a list at its end passes
        // it on to the one around it (a tile's small list inside a page's grid). When none can
        // move, the innermost taker has it for its edge (pull to refresh).
        ScrollView* edge = nullptr;
        for (View* v = hit.get(); v; v = v->superviewPtr()) {
            auto* scroll = dynamic_cast<ScrollView*>(v);
            if (!scroll || !scroll->takesWheel(delta)) continue;
            if (scroll->movesByWheel(delta)) return scroll->scrollByWheel(delta);
            if (!edge) edge = scroll;
        }
        // The front-most window that is hit decides: if nothing in it takes the turn, windows
        // behind it aren't asked.
        return edge && edge->scrollByWheel(delta);
    }
    return false;
}

int Application::beginTouch(Point screenPoint) {
    layoutIfNeeded();
    const int id = nextTouchId_++;
    auto touch = std::make_shared<Touch>();
    const TimePoint now = Clock::now();
    touch->phase_ = TouchPhase::Began;
    touch->timestamp_ = now;
    // Tap series.
    if (lastTapPoint_ && toSeconds(now - lastTapTime_) <= kMultiTapSeconds &&
        std::hypot(screenPoint.x - lastTapPoint_->x, screenPoint.y - lastTapPoint_->y) <= kMultiTapDistance) {
        // The time runs from the end of the last tap to the start of this one. After a double tap
        // the last count is 2, so another tap in range becomes 3.
        touch->tapCount_ = lastTapCount_ + 1;
    }
    Event event;
    event.timestamp_ = now;
    event.touches_ = {touch};
    auto all = windows();
    std::shared_ptr<View> hit;
    for (auto it = all.rbegin(); it != all.rend() && !hit; ++it) {
        Window& w = **it;
        if (w.isHidden()) continue;
        const Point p = w.layer().convertFromSuperlayer(screenPoint);
        if (auto h = w.hitTest(p, &event)) {
            hit = h;
            touch->window_ = *it;
            // Both start at the same point in window coordinates, so the first move is measured
            // from where the touch began.
            touch->location_ = touch->previous_ = p;
        }
    }
    // Kept even when nothing was hit, so the id stays known until the touch is ended or cancelled.
    touches_[id] = touch;
    if (!hit) return id;
    touch->view_ = hit;
    // Recognisers of the touched view and its ancestors, nearest first.
    for (View* v = hit.get(); v; v = v->superviewPtr()) {
        for (const auto& r : v->gestureRecognizers()) {
            if (!r->isEnabled()) continue;
            // Asked once per touch. The list is then fixed, so enabling or disabling a recogniser
            // later doesn't change who gets this touch.
            if (r->shouldReceiveTouch && !r->shouldReceiveTouch(*r, *touch)) continue;
            touch->recognizers_.push_back(r);
        }
    }
    const TouchSet set{touch};
    for (const auto& r : touch->recognizers_)
        r->deliverBegan(set, event);
    if (touch->deliverToView_) hit->touchesBegan(set, event);
    return id;
}

void Application::deliver(int id, TouchPhase phase, Point screenPoint) {
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    // Holds the touch while callbacks run, since one of them may cause its entry to be erased.
    auto touch = it->second;
    auto window = touch->window();
    auto view = touch->view();
    const TimePoint now = Clock::now();
    touch->timestamp_ = now;
    touch->phase_ = phase;
    // Once its window has gone, the touch keeps its last location.
    if (window) {
        touch->previous_ = touch->location_;
        touch->location_ = window->layer().convertFromSuperlayer(screenPoint);
    }
    Event event;
    event.timestamp_ = now;
    event.touches_ = {touch};
    const TouchSet set{touch};
    // A copy, so the loops below stay valid if a callback changes the touch's own list.
    const auto recognizers = touch->recognizers_;
    for (const auto& r : recognizers) {
        switch (phase) {
            case TouchPhase::Moved:
                r->deliverMoved(set, event);
                break;
            case TouchPhase::Ended:
                r->deliverEnded(set, event);
                break;
            case TouchPhase::Cancelled:
                r->deliverCancelled(set, event);
                break;
            default:
                break;
        }
    }
    const bool taken =
        std::any_of(recognizers.begin(), recognizers.end(), [](const auto& r) { return r->hasTakenTouches(); });
    if (view && touch->deliverToView_) {
        // Once a recogniser takes the touch, the view gets one cancel in place of the current
        // event, even if that is the end. If a drag is taken on its second move, the view sees
        // began, moved, cancelled, and the rest goes to the recognisers alone.
        if (taken || phase == TouchPhase::Cancelled) {
            touch->deliverToView_ = false;
            touch->phase_ = TouchPhase::Cancelled;
            view->touchesCancelled(set, event);
        } else if (phase == TouchPhase::Moved) {
            view->touchesMoved(set, event);
        } else if (phase == TouchPhase::Ended) {
            touch->deliverToView_ = false;
            view->touchesEnded(set, event);
        }
    }
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        for (const auto& r : recognizers)
            r->finishSequence();
        // Tests the argument, because the touch's own phase may have become cancelled above. A
        // lifted touch that a recogniser took therefore still counts towards a tap series, while a
        // cancelled one breaks it.
        if (phase == TouchPhase::Ended) {
            lastTapPoint_ = screenPoint;
            lastTapTime_ = now;
            lastTapCount_ = touch->tapCount_;
        } else {
            lastTapPoint_.reset();
        }
        // Erased by id, because the callbacks may have changed the map and left `it` invalid.
        touches_.erase(id);
    }
}

void Application::moveTouch(int id, Point screenPoint) { deliver(id, TouchPhase::Moved, screenPoint); }
void Application::endTouch(int id, Point screenPoint) { deliver(id, TouchPhase::Ended, screenPoint); }
void Application::cancelTouch(int id) {
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    Point screen;
    // `deliver` expects a screen point, so the stored location is converted back and the touch
    // stays in place. Without a window the point isn't used.
    if (auto w = it->second->window()) screen = w->layer().convertToSuperlayer(it->second->location_);
    deliver(id, TouchPhase::Cancelled, screen);
}

std::shared_ptr<View> Application::touchView(int id) const {
    auto it = touches_.find(id);
    return it == touches_.end() ? nullptr : it->second->view();
}

// ---- Layout ----

void Application::layoutIfNeeded() {
    for (auto& w : windows()) {
        if (!w->isHidden()) w->layoutIfNeeded();
    }
}

void Application::scheduleLayoutPass() {
    // Many requests in one turn share a single pass.
    if (layoutQueued_) return;
    layoutQueued_ = true;
    std::weak_ptr<bool> alive = alive_;
    DispatchQueue::main().async([this, alive] {
        // Checked before the flag is touched, so a pass queued before a reset can't clear the flag
        // of a newer one.
        if (alive.expired()) return;
        // Cleared before the layout, so a request made during it queues another pass instead of
        // being lost.
        layoutQueued_ = false;
        layoutIfNeeded();
    });
}

// The touch id counter keeps running, so an id from before the reset doesn't match a later touch.
void Application::resetForTesting() {
    touches_.clear();
    windows_.clear();
    key_.reset();
    delegate_.reset();
    handlers_.clear();
    opened_.clear();
    exitHandler_ = {};
    state_ = ApplicationState::Inactive;
    lastTapPoint_.reset();
    lastTapCount_ = 0;
    layoutQueued_ = false;
    alive_ = std::make_shared<bool>(true);  // a queued pass of the old state does nothing
    Screen::main().profile_ = InterfaceProfile{};
    if (Responder* first = Responder::currentFirstResponder()) first->resignFirstResponder();
    Pasteboard::general().resetForTesting();
    BarButtonItemAppearance::setTitleColor(std::nullopt);
}

// ---- Pasteboard ----

Pasteboard& Pasteboard::general() {
    static Pasteboard* board = new Pasteboard();
    return *board;
}

// Empty until a text is set, which differs from holding an empty text.
std::optional<std::string> Pasteboard::string() const { return text_; }

void Pasteboard::setString(std::string text) {
    text_ = std::move(text);
    // Called after the text is stored, and also when the new text equals the old one.
    if (observer_) observer_(*text_);
}

void Pasteboard::setObserver(std::function<void(const std::string&)> observer) { observer_ = std::move(observer); }

void Pasteboard::resetForTesting() {
    text_.reset();
    observer_ = {};
}

}  // namespace plat
