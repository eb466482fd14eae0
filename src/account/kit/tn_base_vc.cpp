/*
 * Gives the account pages their title, back button and keyboard handling. Changes to the
 * navigation item are followed by navigationItemChanged, which tells the navigation controller to
 * take them up. The title label exists only from viewWillAppear on, so a page sets its title after
 * calling the base version of that method. Going back runs from the back button through popAction,
 * which subclasses can override.
 */
#include "account/kit/tn_base_vc.h"

#include "account/kit/tn_color.h"
#include "platform/dispatch/weak_call.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/navigation_controller.h"

void TNBaseVC::viewDidLoad() {
    plat::ViewController::viewDidLoad();
    // A subclass that overrides viewDidLoad must call this version, or its page gets no back
    // button.
    createLeftItem();
}

void TNBaseVC::viewWillAppear(bool animated) {
    plat::ViewController::viewWillAppear(animated);
    // The new label is empty and not yet in the navigation item. After each appearance setTitle
    // has to run again; until then the item keeps the title view it had.
    titlelable_ = std::make_shared<plat::Label>(plat::Rect{0, 0, 95, 30});
    titlelable_->setTextAlignment(plat::TextAlignment::Center);
    titlelable_->setFont(plat::Font::boldSystemFont(20));
    titlelable_->setTextColor(plat::Color::black());
}

void TNBaseVC::navigationItemChanged() {
    if (auto* nav = navigationController()) nav->navigationItemDidChange(*this);
}

void TNBaseVC::hiddenNavBar(bool hidden) {
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(hidden);
}

void TNBaseVC::SetBarTitleViewWithTitle(const std::string& title, std::shared_ptr<plat::Image> image) {
    auto titleView = std::make_shared<plat::View>(plat::Rect{0, 0, 120, 30});
    titleView->setBackgroundColor(plat::Color::clear());
    titleView->setTag(kTitleViewTag);
    // Centred in the bar's own coordinates. Without a navigation controller the view keeps the
    // position of its initial frame.
    if (auto* nav = navigationController()) {
        const plat::Size bar = nav->navigationBar()->frame().size;
        titleView->setCenter({bar.width / 2, bar.height / 2});
    }
    auto label = std::make_shared<plat::Label>(plat::Rect{25, 0, 95, 30});
    label->setText(title);
    label->setFont(plat::Font::boldSystemFont(20));
    label->setTextAlignment(plat::TextAlignment::Center);
    label->setTextColor(plat::Color::black());
    titleView->addSubview(label);
    auto icon = std::make_shared<plat::ImageView>(plat::Rect{0, 0, 20, 20});
    icon->setImage(std::move(image));
    // The icon spans x 0 to 20 and the label starts at 25, which leaves 5 between them; both are
    // centred on y 15.
    icon->setCenter({10, label->center().y});
    titleView->addSubview(icon);
    navigationItem().titleView = titleView;
    navigationItemChanged();
}

void TNBaseVC::setTitle(std::string title) {
    // The page's title lives in the label only: the platform's title stays unset.
    if (titlelable_) titlelable_->setText(std::move(title));
    // Also replaces a view set by SetBarTitleViewWithTitle; while there is no label yet, it clears
    // it.
    navigationItem().titleView = titlelable_;
    navigationItemChanged();
}

void TNBaseVC::createLeftItem() {
    auto holder = std::make_shared<plat::View>(plat::Rect{15, 0, 70, 30});
    holder->setBackgroundColor(plat::Color::clear());
    auto back = std::make_shared<plat::Button>(plat::Rect{0, 2, 30, 25});
    back->setImage(UIImageTNColor::sdkImageNamed(kBackImage));
    back->setAccessibilityIdentifier("TNBaseVC.back");
    // Bound weakly because the page owns this button through its navigation item; a strong
    // reference back would keep the page alive.
    back->addTarget(plat::control_event::TouchUpInside, plat::weakly(this, &TNBaseVC::popAction));
    holder->addSubview(back);
    navigationItem().leftBarButtonItems = {plat::BarButtonItem{"", holder, {}}};
    navigationItemChanged();
}

void TNBaseVC::hiddenLeftBtn() {
    navigationItem().leftBarButtonItems = {plat::BarButtonItem{"", std::make_shared<plat::View>(), {}}};
    navigationItemChanged();
}

void TNBaseVC::popAction() {
    // Done first, so that a second tap during the transition finds no button and cannot leave two
    // pages at once.
    hiddenLeftBtn();
    auto* nav = navigationController();
    if (!nav) return;
    // The icon title view is found on the bar by its tag and taken off by hand. The label used by
    // setTitle is given no tag here, so this does not touch it.
    if (auto titleView = nav->navigationBar()->viewWithTag(kTitleViewTag)) titleView->removeFromSuperview();
    // The only page of a stack has nothing beneath it to pop to, so the whole navigation
    // controller is dismissed instead.
    if (nav->viewControllers().size() == 1) {
        nav->dismissViewControllerAnimated(true);
    } else {
        nav->popViewControllerAnimated(true);
    }
}

bool TNBaseVC::textFieldShouldChangeCharactersInRange(plat::TextField& field, plat::TextRange,
                                                      const std::string& replacement) {
    // Only an edit that is exactly one line break counts as return; pasted text that contains a
    // break among other characters is let through.
    if (replacement == "\n") {
        field.resignFirstResponder();
        return false;
    }
    return true;
}

bool TNBaseVC::textFieldShouldReturn(plat::TextField& field) {
    // Goes through the virtual edit check, so a subclass that overrides that check handles the
    // return key too.
    return textFieldShouldChangeCharactersInRange(field, {}, "\n");
}

void TNBaseVC::touchesBegan(const plat::TouchSet&, const plat::Event&) {
    // The test keeps a touch from loading the view just to end editing in it.
    if (isViewLoaded()) view()->endEditing(true);
}
