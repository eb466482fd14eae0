#pragma once
// The application object: delegate and application events, windows and the key window, the
// status-bar orientation, URL opening through a registry the shell and tests fill, the
// pasteboard, exit, touch input and the layout pass.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/json.h"
#include "platform/ui/geometry.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"

namespace plat {

class Application;
class View;
class Window;

// Application events, posted on the default notification centre with the application as sender.
inline constexpr const char* kApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
inline constexpr const char* kApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
inline constexpr const char* kApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* kApplicationWillEnterForegroundNotification =
    "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* kApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* kApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
inline constexpr const char* kApplicationDidChangeStatusBarOrientationNotification =
    "UIApplicationDidChangeStatusBarOrientationNotification";

enum class ApplicationState { Active = 0, Inactive = 1, Background = 2 };

// The delegate's operations, named as the product's delegate names them. Every one has a default.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    // The main window (the delegate's `window` property).
    virtual std::shared_ptr<Window> window() const { return nullptr; }
    virtual bool applicationDidFinishLaunchingWithOptions(Application&, const Json& /*options*/) { return true; }
    virtual void applicationWillResignActive(Application&) {}
    virtual void applicationDidEnterBackground(Application&) {}
    virtual void applicationWillEnterForeground(Application&) {}
    virtual void applicationDidBecomeActive(Application&) {}
    virtual void applicationWillTerminate(Application&) {}
    // An address handed to the application by another one (wallet results, quick login).
    // `options` carries "UIApplicationOpenURLOptionsSourceApplicationKey" when known.
    virtual bool applicationOpenURLOptions(Application&, const std::string& /*url*/, const Json& /*options*/) {
        return false;
    }
    virtual unsigned applicationSupportedInterfaceOrientationsForWindow(Application&, Window*);
};

inline constexpr const char* kOpenURLOptionsSourceApplicationKey = "UIApplicationOpenURLOptionsSourceApplicationKey";

// What the system does with an address the application opens: the shell registers the system
// browser for http(s) and whatever wallets it emulates; tests register recorders.
struct URLHandler {
    // Opens the address; false when it could not.
    std::function<bool(const std::string& url)> open;
    // Whether the scheme's application is "installed" (the platform's canOpenURL).
    bool installed = true;
};

class Application {
public:
    static Application& shared();

    // ---- Delegate and events ----
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate);
    ApplicationDelegate* delegate() const { return delegate_.get(); }
    std::shared_ptr<ApplicationDelegate> delegateShared() const { return delegate_; }
    ApplicationState applicationState() const { return state_; }
    // Launch: the delegate's did-finish-launching, then did-become-active.
    void launch(const Json& options = nullptr);
    void resignActive();
    void enterBackground();
    void enterForeground();
    void becomeActive();
    void terminate();
    // Another application hands an address over (the system's open-URL callback).
    bool receiveOpenURL(const std::string& url, const std::string& sourceApplication = {});

    // ---- Opening addresses ----
    void registerURLHandler(const std::string& scheme, URLHandler handler);
    void unregisterURLHandler(const std::string& scheme);
    // Whether an address's scheme has an installed handler (scheme compared without case).
    bool canOpenURL(const std::string& url) const;
    // Opens an address through its scheme's handler; the completion (if any) gets the outcome on
    // the main queue, as on the platform.
    void openURL(const std::string& url, const Json& options = nullptr, std::function<void(bool)> completion = {});
    // Every address given to openURL, in order (for tests and the log).
    const std::vector<std::string>& openedURLs() const { return opened_; }

    // ---- Windows ----
    // Shown windows (and windows shown before and hidden since), back to front.
    std::vector<std::shared_ptr<Window>> windows() const;
    std::shared_ptr<Window> keyWindow() const;
    // The front-most window that is shown, opaque and as large as the screen; null when none.
    std::shared_ptr<Window> frontMostFullScreenWindow() const;
    // The delegate's window (the product's "application delegate's window").
    std::shared_ptr<Window> delegateWindow() const;

    // ---- Screen, orientation ----
    InterfaceOrientation statusBarOrientation() const { return Screen::main().profile().orientation; }
    // Turns the interface: the screen bounds swap and full-screen windows follow.
    void setStatusBarOrientation(InterfaceOrientation o);
    void setInterfaceProfile(const InterfaceProfile& profile);
    // What the delegate allows for a window (all but upside down when there is no delegate).
    unsigned supportedInterfaceOrientations(Window* window);

    // ---- Exit ----
    // The shell installs what quitting means; without one, exit() only logs.
    void setExitHandler(std::function<void(int)> handler) { exitHandler_ = std::move(handler); }
    void exit(int code);

    // ---- Touch input (screen points) ----
    // Starts a touch: hit-tests the shown windows front to back. Returns the touch's id.
    int beginTouch(Point screenPoint);
    void moveTouch(int id, Point screenPoint);
    void endTouch(int id, Point screenPoint);
    void cancelTouch(int id);
    // The view the touch started on (null when none).
    std::shared_ptr<View> touchView(int id) const;
    std::size_t activeTouchCount() const { return touches_.size(); }

    // ---- Wheel input (screen points) ----
    // A wheel or touchpad scroll at a point: the nearest scroll view under it that takes that
    // direction scrolls by `delta` (positive y: further down). Answers whether one took it.
    bool scrollWheel(Point screenPoint, Point delta);

    // ---- Layout ----
    // Lays out every shown window (the painter and the driver call this before they work).
    void layoutIfNeeded();
    // Queues one layout pass on the main queue (coalesced).
    void scheduleLayoutPass();

    // Back to a fresh state: no delegate, windows forgotten, handlers dropped, default profile.
    void resetForTesting();

    // ---- For windows and views ----
    void registerWindow(Window& window);
    void makeKey(Window& window);
    void windowVisibilityChanged(Window& window);
    void windowGone(Window* window);
    void viewLeftWindow(View& view);

private:
    Application() = default;
    struct ActiveTouch {
        std::shared_ptr<Touch> touch;
    };
    void post(const char* name);
    std::shared_ptr<Window> findFrontVisible(const Window* excluding) const;
    void deliver(int id, TouchPhase phase, Point screenPoint);

    std::shared_ptr<ApplicationDelegate> delegate_;
    ApplicationState state_ = ApplicationState::Inactive;
    std::map<std::string, URLHandler> handlers_;
    std::vector<std::string> opened_;
    std::vector<std::weak_ptr<Window>> windows_;
    std::weak_ptr<Window> key_;
    std::uint64_t nextOrder_ = 1;
    std::function<void(int)> exitHandler_;
    std::map<int, std::shared_ptr<Touch>> touches_;
    int nextTouchId_ = 1;
    // Tap counting: where and when the last touch ended.
    std::optional<Point> lastTapPoint_;
    TimePoint lastTapTime_{};
    int lastTapCount_ = 0;
    bool layoutQueued_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The general pasteboard (texts only). The shell may mirror it to the desktop clipboard.
class Pasteboard {
public:
    static Pasteboard& general();
    std::optional<std::string> string() const;
    void setString(std::string text);
    // Called whenever the product writes (the shell's mirror).
    void setObserver(std::function<void(const std::string&)> observer);
    void resetForTesting();

private:
    std::optional<std::string> text_;
    std::function<void(const std::string&)> observer_;
};

}  // namespace plat
