#pragma once
// View controllers with the platform's lifecycle.
//
// - The view is made on first use of `view()`: `loadView` (a plain view the size of the screen
//   unless overridden), then `viewDidLoad`.
// - Appearance: `viewWillAppear` before the view goes on screen, `viewDidAppear` once it is there
//   (after the transition); `viewWillDisappear` / `viewDidDisappear` likewise. Each pair is called
//   once per change, never twice in a row. The order across a change is the platform's:
//     push, present full screen:  old willDisappear, new willAppear, old didDisappear, new didAppear
//     pop, dismiss:               top willDisappear, below willAppear, top didDisappear, below didAppear
//   Presentations over the presenter (over full screen, over context, custom, alerts) leave the
//   presenter on screen, so it gets no appearance calls.
// - Layout: `viewWillLayoutSubviews` / `viewDidLayoutSubviews` around the view's own layout pass.
// - Children forward their appearance with their parent; containers (navigation, tab bar) forward
//   only to the child they show.
// - Modal presentation: `presentViewController` from any controller goes to the outermost parent
//   (the presentation context); a controller that already presents something refuses (logged).
//   `dismissViewControllerAnimated` on a presenter dismisses what it presents; on a presented
//   controller (or a child inside one) it asks its presenter. Animated changes run on the clock
//   (0.3 s; cross-dissolve fades, cover-vertical slides up) and completions come after didAppear.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/responder.h"
#include "platform/ui/view.h"

namespace plat {

class NavigationController;
class TabBarController;
class Image;
class Button;

enum class ModalPresentationStyle {
    FullScreen = 0,
    PageSheet = 1,
    FormSheet = 2,
    CurrentContext = 3,
    Custom = 4,
    OverFullScreen = 5,
    OverCurrentContext = 6,
    Automatic = -2,
};

enum class ModalTransitionStyle { CoverVertical = 0, FlipHorizontal = 1, CrossDissolve = 2, PartialCurl = 3 };

// A button or text of a navigation bar.
struct BarButtonItem {
    std::string title;
    std::shared_ptr<View> customView;
    std::function<void()> action;
};

// What the navigation bar shows for a controller.
struct NavigationItem {
    std::string title;
    std::shared_ptr<View> titleView;
    std::vector<BarButtonItem> leftBarButtonItems;
    std::vector<BarButtonItem> rightBarButtonItems;
    bool hidesBackButton = false;
};

struct TabBarItem {
    std::string title;
    std::shared_ptr<Image> image;
    std::shared_ptr<Image> selectedImage;
    long tag = 0;
};

class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
public:
    ViewController();
    ~ViewController() override;
    virtual std::string className() const { return "UIViewController"; }

    // ---- The view ----
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<View> view);
    // Makes the view (override to make a different one; call setView).
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    // Whether the view is on screen (between didAppear and willDisappear).
    bool isVisible() const { return appearance_ == Appearance::Appeared; }

    // ---- Texts and items ----
    const std::string& title() const { return title_; }
    virtual void setTitle(std::string title);
    NavigationItem& navigationItem() { return navigationItem_; }
    TabBarItem& tabBarItem() { return tabBarItem_; }
    bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
    void setHidesBottomBarWhenPushed(bool h) { hidesBottomBarWhenPushed_ = h; }

    // ---- Status bar and rotation ----
    virtual bool prefersStatusBarHidden() const { return false; }
    virtual bool shouldAutorotate() const { return true; }
    // Whether the status bar shows, by the front-most full-screen controller's wish (read by the
    // shell and the screen's safe area).
    void setNeedsStatusBarAppearanceUpdate();

    // ---- Children ----
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
    // Adds a child (calls the child's willMoveToParentViewController; the caller adds its view and
    // calls didMoveToParentViewController, as on the platform).
    void addChildViewController(const std::shared_ptr<ViewController>& child);
    // Calls didMoveToParentViewController(null) after leaving.
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController* /*parent*/) {}
    virtual void didMoveToParentViewController(ViewController* /*parent*/) {}
    ViewController* parentViewController() const { return parent_; }
    // The nearest navigation / tab bar controller among the ancestors (this one excluded).
    NavigationController* navigationController() const;
    TabBarController* tabBarController() const;

    // ---- Modal presentation ----
    ModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle s) { presentationStyle_ = s; }
    ModalTransitionStyle modalTransitionStyle() const { return transitionStyle_; }
    void setModalTransitionStyle(ModalTransitionStyle s) { transitionStyle_ = s; }
    bool definesPresentationContext() const { return definesContext_; }
    void setDefinesPresentationContext(bool d) { definesContext_ = d; }
    virtual void presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                                       std::function<void()> completion = {});
    virtual void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    std::shared_ptr<ViewController> presentedViewController() const;
    ViewController* presentingViewController() const;
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }

    // Controllers come after their view in the responder chain, then the view's superview.
    Responder* nextResponder() const override;

    // ---- For containers and windows ----
    // Appearance changes, passed on to the children that show (containers override
    // `appearanceChildren`).
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    virtual std::vector<std::shared_ptr<ViewController>> appearanceChildren() const { return children_; }
    // The window the controller's view is in.
    Window* viewWindow() const;
    // The presented controller nearest the top of the chain from this presenter.
    std::shared_ptr<ViewController> topPresentedViewController();

    // Called by views laying out (the view's own layout pass).
    void viewLayoutWillRun() { viewWillLayoutSubviews(); }
    void viewLayoutDidRun() { viewDidLayoutSubviews(); }

protected:
    // Replaces the children without any calls (containers reorder their stack this way).
    void setChildrenQuietly(std::vector<std::shared_ptr<ViewController>> children);
    // Dismisses what this controller presents (the work behind dismissViewControllerAnimated).
    void dismissPresented(bool animated, std::function<void()> completion);

private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    ViewController* presentationContext();

    std::shared_ptr<View> view_;
    std::string title_;
    NavigationItem navigationItem_;
    TabBarItem tabBarItem_;
    bool hidesBottomBarWhenPushed_ = false;
    ViewController* parent_ = nullptr;
    std::vector<std::shared_ptr<ViewController>> children_;
    ModalPresentationStyle presentationStyle_ = ModalPresentationStyle::FullScreen;
    ModalTransitionStyle transitionStyle_ = ModalTransitionStyle::CoverVertical;
    bool definesContext_ = false;
    std::shared_ptr<ViewController> presented_;
    ViewController* presenting_ = nullptr;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
    Appearance appearance_ = Appearance::Disappeared;
    bool appearanceAnimated_ = false;
    // Where the presenter's view was when a full-screen presentation took it off screen.
    std::weak_ptr<View> hiddenSuperview_;
    std::size_t hiddenIndex_ = 0;
    // Its size then: the window may have turned while the view was away.
    Size hiddenSuperviewSize_;
};

// Whether the status bar shows now (the front-most full-screen controller's preference).
bool statusBarHidden();

}  // namespace plat
