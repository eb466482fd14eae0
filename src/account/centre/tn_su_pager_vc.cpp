/*
 * Runs a page with a segment bar above a sideways paging scroll view, one child controller per
 * segment. The subclass supplies the titles, the bar's frame and the children, whose order must
 * match the titles. A tap moves the scroll view, and a finished swipe selects the segment; both
 * meet in doBtnClick, which keeps nowBtn_ as the one selected button. A child's view is loaded
 * only when its page is first reached, so code that walks the children checks isViewLoaded before
 * touching a view.
 */
#include "account/centre/tn_su_pager_vc.h"

#include <cmath>

#include "account/centre/user_centre.h"
#include "account/kit/form_parts.h"
#include "account/kit/rq_extention.h"
#include "account/kit/tn_color.h"
#include "account/kit/view_extension.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"

namespace {
// Also sets the bar's corner radius: half of it, 18, gives fully round ends.
constexpr double kBarHeight = 36;
}  // namespace

bool TNSuPagerVC::hasBottomInset() {
    auto key = plat::Application::shared().keyWindow();
    return key && key->safeAreaInsets().bottom > 0;
}

// Leaves out children whose page has not been reached. Asking such a child for view() would load
// it, so the test uses isViewLoaded.
std::vector<std::shared_ptr<plat::ViewController>> TNSuPagerVC::appearanceChildren() const {
    std::vector<std::shared_ptr<plat::ViewController>> placed;
    for (const auto& child : childViewControllers()) {
        if (child->isViewLoaded()) placed.push_back(child);
    }
    return placed;
}

void TNSuPagerVC::viewDidLoad() {
    plat::ViewController::viewDidLoad();
    _initUI();
}

void TNSuPagerVC::_initUI() {
    PLAT_REQUIRE_MAIN_THREAD();
    setTitle(pageTitle());
    navigationItem().title = pageTitle();
    navigationItem().leftBarButtonItems = {plat::BarButtonItem{"", backBtn(), {}}};
    view()->setBackgroundColor(UIColorRQExtention::colorWithHexString("#F9F9F9"));
    view()->addSubview(topView());
    // The children first: making the scroll view shows page 0 at once.
    addVcs();
    view()->addSubview(scrollView());
    // The title and back button were set on the item above, so a navigation controller, if there
    // is one, is told to pick them up.
    if (auto* nav = navigationController()) nav->navigationItemDidChange(*this);
}

const std::shared_ptr<plat::View>& TNSuPagerVC::topView() {
    if (!topView_) {
        auto bar = std::make_shared<plat::View>();
        bar->setBackgroundColor(plat::Color::whiteColor());
        UIViewExtension::setLayerBorderWidth(*bar, 1, TNFormParts::accent());
        UIViewExtension::setLayerCornerRadius(*bar, kBarHeight / 2);
        bar->setClipsToBounds(true);
        auto weak = plat::weakFrom(*this);
        // Tags count up from 10 in title order, so three titles get 10, 11 and 12. segmentButton
        // and doBtnClick rely on this offset to turn a page index into a button and back.
        long tag = 10;
        for (const std::string& title : segmentTitles()) {
            auto button = std::make_shared<plat::Button>();
            button->setTitle(title);
            button->titleLabel().setFont(plat::Font::systemFont(14));
            button->setTitleColor(UIColorRQExtention::colorWithHexString("#333333"));
            button->setTitleColor(plat::Color::whiteColor(), plat::control_state::Selected);
            button->setBackgroundImage(UIImageTNColor::imageWithColor(plat::Color::whiteColor()));
            button->setBackgroundImage(UIImageTNColor::imageWithColor(TNFormParts::accent()),
                                       plat::control_state::Selected);
            button->setTag(tag);
            std::weak_ptr<plat::Button> weakButton = button;
            // The controller owns the bar, the bar the button, and the button this action; strong
            // captures of the controller or the button would close a cycle.
            button->addTarget(plat::control_event::TouchUpInside, [weak, weakButton](plat::Control&) {
                auto self = weak.lock();
                if (auto b = weakButton.lock(); self && b) self->doBtnClick(b);
            });
            // The first segment starts selected, in step with the scroll view, which starts at
            // page 0.
            if (tag == 10) {
                button->setSelected(true);
                nowBtn_ = button;
            }
            ++tag;
            bar->addSubview(button);
        }
        topView_ = bar;
    }
    return topView_;
}

const std::shared_ptr<plat::ScrollView>& TNSuPagerVC::scrollView() {
    if (!scrollView_) {
        auto scroll = std::make_shared<plat::ScrollView>();
        scroll->setShowsHorizontalScrollIndicator(false);
        scroll->setBackgroundColor(plat::Color::clear());
        scroll->setPagingEnabled(true);
        scroll->setBounces(false);
        scroll->setDelegate(std::dynamic_pointer_cast<plat::ScrollViewDelegate>(shared_from_this()));
        // The member must be set before the two calls below: the layout skips a scroll view that
        // isn't stored yet, and without a width from that layout the page lookup returns before
        // placing the first child.
        scrollView_ = scroll;
        viewWillLayoutSubviews();
        scrollViewDidEndScrollingAnimation(*scroll);
    }
    return scrollView_;
}

const std::shared_ptr<plat::Button>& TNSuPagerVC::backBtn() {
    if (!backBtn_) {
        backBtn_ = TNUserCentre::barImageButton("TN_nav_back.png", backAccessibilityId(),
                                                plat::weakly(this, &TNSuPagerVC::goBack));
    }
    return backBtn_;
}

// Goes through topView(), so the bar is made if it does not exist yet; an index with no segment
// gives null.
std::shared_ptr<plat::Button> TNSuPagerVC::segmentButton(long index) {
    return std::dynamic_pointer_cast<plat::Button>(topView()->viewWithTag(10 + index));
}

void TNSuPagerVC::viewWillLayoutSubviews() {
    plat::ViewController::viewWillLayoutSubviews();
    const double W = view()->bounds().width();
    const double H = view()->bounds().height();
    const bool inset = hasBottomInset();
    auto bar = topView();
    bar->setFrame(barFrame(W, inset ? 109.0 : 85.0));
    const auto count = static_cast<long>(segmentTitles().size());
    // The segments share the bar equally: a bar 300 wide with two titles gives buttons of 150 at 0
    // and 150.
    const double w = bar->bounds().width() / static_cast<double>(count);
    for (long i = 0; i < count; ++i) {
        if (auto b = segmentButton(i)) b->setFrame({static_cast<double>(i) * w, 0, w, kBarHeight});
    }
    if (!scrollView_) return;
    const double y = bar->frame().maxY() + 21;
    // The page must be read before the new frame is set, while offset and width still belong
    // together. At width 375 an offset of 750 is page 2; if the width becomes 812, the offset is
    // set to 1624 below. A width of 0, as on the first layout, counts as page 0.
    const double oldWidth = scrollView_->bounds().width();
    const double page = oldWidth > 0 ? std::trunc(scrollView_->contentOffset().x / oldWidth) : 0;
    scrollView_->setFrame({0, y, W, H - y - (inset ? 83.0 : 49.0)});
    // With a content height of 0 there is nothing to scroll vertically.
    scrollView_->setContentSize({static_cast<double>(count) * W, 0});
    const plat::Rect pageRect{0, 0, W, scrollView_->bounds().height()};
    const auto& children = childViewControllers();
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (children[i]->isViewLoaded()) {
            children[i]->view()->setFrame({static_cast<double>(i) * W, 0, W, pageRect.height()});
        }
    }
    // Touches the offset only when the width has changed, so a layout pass at the same width does
    // not disturb a swipe in progress.
    if (oldWidth != W) scrollView_->setContentOffset({page * W, scrollView_->contentOffset().y});
}

void TNSuPagerVC::doBtnClick(const std::shared_ptr<plat::Button>& button) {
    PLAT_REQUIRE_MAIN_THREAD();
    auto previous = nowBtn();
    // A tap on the current segment, or a swipe that ends on the same page, stops here without
    // another scroll.
    if (button == previous) return;
    button->setSelected(true);
    if (previous) previous->setSelected(false);
    nowBtn_ = button;
    auto scroll = scrollView();
    // The move is animated, and the target page is loaded when the animation's end is reported.
    // Tag 12 at width 375 scrolls to 750.
    scroll->setContentOffset(
        {scroll->bounds().width() * static_cast<double>(button->tag() - 10), scroll->contentOffset().y}, true);
}

// Loads and places the page at the current offset. It serves the first display, the end of a tap's
// animation and the end of a swipe.
void TNSuPagerVC::scrollViewDidEndScrollingAnimation(plat::ScrollView& scroll) {
    const double width = scroll.bounds().width();
    if (width <= 0) return;
    const double x = scroll.contentOffset().x;
    const auto index = static_cast<long>(x / width);
    const auto& children = childViewControllers();
    if (index < 0 || static_cast<std::size_t>(index) >= children.size()) return;
    const auto& child = children[static_cast<std::size_t>(index)];
    // A loaded view is taken as already placed; later size changes are handled by
    // viewWillLayoutSubviews.
    if (child->isViewLoaded()) return;
    // The first call to view() loads the child, which is why the loaded test stands before it.
    child->view()->setFrame({x, 0, width, scroll.bounds().height()});
    scroll.addSubview(child->view());
}

void TNSuPagerVC::scrollViewDidEndDecelerating(plat::ScrollView& scroll) {
    // The page is placed first, then its segment is selected. doBtnClick sets the offset for that
    // same page, so the view stays where the swipe left it.
    scrollViewDidEndScrollingAnimation(scroll);
    const double width = scroll.bounds().width();
    if (width <= 0) return;
    if (auto b = segmentButton(static_cast<long>(scroll.contentOffset().x / width))) doBtnClick(b);
}

void TNSuPagerVC::goBack() {
    PLAT_REQUIRE_MAIN_THREAD();
    TNUserCentre::closeFromPage(*this);
}
