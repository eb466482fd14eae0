#pragma once
// Navigation and tab bar controllers.
//
// Navigation: a stack of pages; the top page's view fills the container (under a translucent bar,
// as on the platform: pages leave 64 points, or 88 with a notch, when they want room for it).
// Push and pop change `viewControllers` at once and run the appearance calls in the platform's
// order (see view_controller.h), sliding the views on the clock (0.35 s) when animated. The bar
// shows the top page's title view (a subview of the bar, so it is found by tag), else its title,
// and its bar-button items; a page from the second on without left items gets a back button.
// The interactive pop (swipe from the left edge) is allowed only with more than one page.
//
// Tab bar: one page per tab (the children); the selected page's view fills the container, the
// bar (49 points plus the bottom safe area) lies over its bottom. It hides while the selected
// navigation controller shows a page that hides the bottom bar.
#include <memory>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/view_controller.h"

namespace plat {

class NavigationController;

// The application-wide look of bar-button items (the platform's appearance setting): the title
// colour of the normal state, which every navigation bar's text buttons take instead of its tint.
class BarButtonItemAppearance {
public:
    static std::optional<Color> titleColor();
    static void setTitleColor(std::optional<Color> color);
};

class NavigationBar : public View {
public:
    NavigationBar();
    PLAT_CLASS_NAME("UINavigationBar")
    const std::optional<Color>& barTintColor() const { return barTint_; }
    void setBarTintColor(std::optional<Color> c);
    const Color& titleColor() const { return titleColor_; }
    void setTitleColor(const Color& c);
    // A 1-point line under the bar (the shadow image); none when unset.
    const std::optional<Color>& shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<Color> c);
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool t) { translucent_ = t; }
    // The bar's content height (without the status bar).
    static constexpr double kHeight = 44;
    std::shared_ptr<Label> titleLabel() const { return titleLabel_; }

    void layoutSubviews() override;
    void draw(GraphicsContext& context, const Rect& rect) const override;
    bool drawsContent() const override { return shadowColor_.has_value(); }

private:
    friend class NavigationController;
    void show(const NavigationItem& item, bool backButton, const std::function<void()>& back);
    std::optional<Color> barTint_;
    Color titleColor_ = Color::black();
    std::optional<Color> shadowColor_ = Color::white(0, 0.3);
    bool translucent_ = true;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<View> titleView_;
    std::vector<std::shared_ptr<View>> left_, right_;
    double top_ = 0;
};

class NavigationController : public ViewController {
public:
    NavigationController();
    explicit NavigationController(std::shared_ptr<ViewController> root);
    PLAT_CLASS_NAME("UINavigationController")

    std::vector<std::shared_ptr<ViewController>> viewControllers() const { return childViewControllers(); }
    std::shared_ptr<ViewController> topViewController() const;
    // The top page, or what it presents.
    std::shared_ptr<ViewController> visibleViewController() const;
    virtual void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
    virtual std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToViewController(const std::shared_ptr<ViewController>& vc,
                                                                     bool animated);
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);

    std::shared_ptr<NavigationBar> navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    // Whether a swipe from the left edge may pop now.
    bool interactivePopAllowed() const { return childViewControllers().size() > 1 && interactivePopEnabled_; }
    void setInteractivePopEnabled(bool e) { interactivePopEnabled_ = e; }

    void loadView() override;
    std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;
    void navigationItemDidChange(ViewController& vc);
    // The height the bar takes (status bar included) when shown.
    double barHeight() const;
    void layoutContainer();

    static constexpr double kTransitionDuration = 0.35;

private:
    void transition(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to, bool push,
                    bool animated, std::vector<std::shared_ptr<ViewController>> leaving);
    void refreshBar();
    std::shared_ptr<NavigationBar> bar_;
    bool barHidden_ = false;
    bool interactivePopEnabled_ = true;
};

class TabBar : public View {
public:
    TabBar();
    PLAT_CLASS_NAME("UITabBar")
    const std::optional<Color>& barTintColor() const { return barTint_; }
    void setBarTintColor(std::optional<Color> c) { barTint_ = std::move(c), setBackgroundColor(barTint_); }
    static constexpr double kHeight = 49;
    // A 1-point line along the top of the bar (the shadow image); none when unset.
    const std::optional<Color>& shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<Color> c);
    const std::vector<std::shared_ptr<Button>>& itemButtons() const { return buttons_; }
    // Each item: its image above its title, centred in an equal share of the width.
    void layoutSubviews() override;
    void draw(GraphicsContext& context, const Rect& rect) const override;
    bool drawsContent() const override { return shadowColor_.has_value(); }

private:
    friend class TabBarController;
    std::optional<Color> barTint_;
    std::optional<Color> shadowColor_;
    std::vector<std::shared_ptr<Button>> buttons_;
};

class TabBarController : public ViewController {
public:
    TabBarController();
    PLAT_CLASS_NAME("UITabBarController")

    std::vector<std::shared_ptr<ViewController>> viewControllers() const { return childViewControllers(); }
    void setViewControllers(const std::vector<std::shared_ptr<ViewController>>& controllers);
    // Adding a child adds a tab.
    void addTab(const std::shared_ptr<ViewController>& controller);
    std::size_t selectedIndex() const { return selected_; }
    void setSelectedIndex(std::size_t index);
    std::shared_ptr<ViewController> selectedViewController() const;
    std::shared_ptr<TabBar> tabBar();
    // Called by navigation controllers when their top page changes.
    void updateTabBarVisibility();

    void loadView() override;
    std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;
    void layoutContainer();

private:
    void rebuildItems();
    std::shared_ptr<TabBar> bar_;
    std::size_t selected_ = 0;
};

}  // namespace plat
