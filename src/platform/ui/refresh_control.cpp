/*
 * Runs the header and footer as small state machines fed by the scroll view's reports. State
 * changes go through setState, which switches the spinner and lets the subclass update its caption
 * in stateDidChange. beginRefreshing enters Refreshing at once and queues the action; the action's
 * owner must later end the refresh. Both make room by changing the content inset, the header for a
 * refresh begun by drag or wheel, the footer from attach to detach, so what is added has to be
 * taken off once.
 */
#include "platform/ui/refresh_control.h"

#include "platform/dispatch/queue.h"
#include "platform/dispatch/weak_call.h"
#include "platform/ui/scroll_view.h"

namespace plat {

namespace {
const Color kCaptionColour = Color::rgb255(90, 90, 90);
}  // namespace

// The width stays zero until attach. stateDidChange is not called here because a virtual call in a
// base constructor does not reach the subclass; each subclass constructor calls it instead.
RefreshComponent::RefreshComponent(double height) : View(Rect{0, 0, 0, height}), height_(height) {
    setBackgroundColor(Color::clear());
    stateLabel_ = std::make_shared<Label>();
    stateLabel_->setFont(Font::boldSystemFont(14));
    stateLabel_->setTextColor(kCaptionColour);
    stateLabel_->setTextAlignment(TextAlignment::Center);
    addSubview(stateLabel_);
    spinner_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
    addSubview(spinner_);
}

// Null while the component has no superview or sits in a view of another kind.
ScrollView* RefreshComponent::scrollView() const { return dynamic_cast<ScrollView*>(superviewPtr()); }

void RefreshComponent::setState(RefreshState state) {
    // Offset reports repeat the same state many times in a drag; this avoids new captions and
    // layout for each.
    if (state_ == state) return;
    state_ = state;
    if (state == RefreshState::Refreshing)
        spinner_->startAnimating();
    else
        spinner_->stopAnimating();
    stateDidChange();
    setNeedsLayout();
}

void RefreshComponent::beginRefreshing() {
    if (state_ == RefreshState::Refreshing) return;
    setState(RefreshState::Refreshing);
    // Later, never inside the scroll or drag that started it.
    onMainIfAlive(this, [](RefreshComponent& self) {
        // Checked again when the queue gets here: if the refresh has already ended, the action is
        // not run.
        if (self.isRefreshing() && self.action_) self.action_();
    });
}

// Applies from any state, so it also takes a footer out of NoMoreData.
void RefreshComponent::endRefreshing() { setState(RefreshState::Idle); }

void RefreshComponent::attach(ScrollView& scrollView) {
    // Places the component just above the content. The footer moves itself below it afterwards.
    setFrame({0, -height_, scrollView.bounds().width(), height_});
    setAutoresizingMask(autoresizing::FlexibleWidth);
    // A short list can still be pulled and pushed.
    scrollView.setAlwaysBounceVertical(true);
    scrollView.addSubview(std::static_pointer_cast<View>(shared_from_this()));
}

void RefreshComponent::detach(ScrollView&) { removeFromSuperview(); }

// ---- Header ----

RefreshHeader::RefreshHeader() : RefreshComponent(kHeight) {
    arrow_ = std::make_shared<Label>();
    arrow_->setText("↓");
    arrow_->setFont(Font::boldSystemFont(20));
    arrow_->setTextColor(kCaptionColour);
    arrow_->setTextAlignment(TextAlignment::Center);
    addSubview(arrow_);
    stateDidChange();
}

void RefreshHeader::setStateLabelHidden(bool hidden) {
    stateLabel_->setHidden(hidden);
    setNeedsLayout();
}

void RefreshHeader::stateDidChange() {
    switch (state()) {
        case RefreshState::Pulling:
            stateLabel_->setText("释放立即刷新");
            break;
        case RefreshState::Refreshing:
            stateLabel_->setText("正在刷新数据中...");
            break;
        default:
            stateLabel_->setText("下拉可以刷新");
            break;
    }
    arrow_->setText(state() == RefreshState::Pulling ? "↑" : "↓");
    arrow_->setHidden(state() == RefreshState::Refreshing);
}

void RefreshHeader::layoutSubviews() {
    const Rect b = bounds();
    stateLabel_->setFrame({0, 0, b.width(), b.height()});
    // The arrow and spinner sit left of the caption, or in the middle when it is hidden.
    const double centreX = stateLabel_->isHidden() ? b.width() / 2 : b.width() / 2 - 80;
    arrow_->setFrame({centreX - 15, 0, 30, b.height()});
    spinner_->setCenter({centreX, b.height() / 2});
}

void RefreshHeader::attach(ScrollView& scrollView) {
    RefreshComponent::attach(scrollView);
    wheelPull_ = 0;
}

void RefreshHeader::offsetDidChange(ScrollView& scrollView) {
    if (isRefreshing()) return;
    // Only a drag can arm or disarm the header; an offset changed in another way leaves the state
    // as it is.
    if (!scrollView.isDragging()) return;
    const double edge = scrollView.minimumContentOffset().y;
    // With the edge at 0, an offset of -55 gives Pulling, while -54 is still Idle. Moving back
    // down before letting go disarms it.
    setState(scrollView.contentOffset().y < edge - kHeight ? RefreshState::Pulling : RefreshState::Idle);
}

void RefreshHeader::dragDidEnd(ScrollView& scrollView) {
    if (state() != RefreshState::Pulling) return;
    // The state changes before the inset does, so an offset report caused by the new inset is
    // ignored as already refreshing.
    beginRefreshing();
    // Room for the header while it refreshes: the release settles with it in view.
    EdgeInsets inset = scrollView.contentInset();
    inset.top += kHeight;
    scrollView.setContentInset(inset);
    insetAdded_ = true;
}

void RefreshHeader::wheelPastEdge(ScrollView& scrollView, double dy) {
    if (state() != RefreshState::Idle) return;
    // A turn the other way starts the count again.
    if (dy >= 0) {
        wheelPull_ = 0;
        return;
    }
    // Upward turns have a negative dy, so subtracting adds up their distance. Three turns of -20
    // make 60, which passes 54, and the third starts the refresh.
    wheelPull_ -= dy;
    if (wheelPull_ < kHeight) return;
    wheelPull_ = 0;
    beginRefreshing();
    EdgeInsets inset = scrollView.contentInset();
    inset.top += kHeight;
    scrollView.setContentInset(inset);
    insetAdded_ = true;
    // No drag is being released here to settle the view, so it is moved to the top edge, read
    // after the inset has grown.
    scrollView.setContentOffset(scrollView.minimumContentOffset());
}

void RefreshHeader::endRefreshing() {
    RefreshComponent::endRefreshing();
    wheelPull_ = 0;
    auto* sv = scrollView();
    // A refresh started by calling beginRefreshing directly added no room, so none is taken off.
    if (!sv || !insetAdded_) return;
    insetAdded_ = false;
    EdgeInsets inset = sv->contentInset();
    inset.top -= kHeight;
    sv->setContentInset(inset);
    // Without the extra room the view may rest above its new top edge: an offset of -54 with the
    // edge back at 0 scrolls to 0. During a drag the position is left to the finger.
    if (!sv->isDragging() && sv->contentOffset().y < sv->minimumContentOffset().y) {
        sv->setContentOffset({sv->contentOffset().x, sv->minimumContentOffset().y}, true);
    }
}

// ---- Footer ----

RefreshAutoFooter::RefreshAutoFooter() : RefreshComponent(kHeight) { stateDidChange(); }

void RefreshAutoFooter::setNoMoreDataTitle(std::string title) {
    noMoreDataTitle_ = std::move(title);
    // Called directly because the state has not changed and setState would return early, leaving
    // an old title on show.
    stateDidChange();
}

void RefreshAutoFooter::stateDidChange() {
    switch (state()) {
        case RefreshState::Refreshing:
            stateLabel_->setText("正在加载更多的数据...");
            break;
        case RefreshState::NoMoreData:
            stateLabel_->setText(noMoreDataTitle_);
            break;
        default:
            stateLabel_->setText("上拉加载更多");
            break;
    }
}

void RefreshAutoFooter::layoutSubviews() {
    const Rect b = bounds();
    stateLabel_->setFrame({0, 0, b.width(), b.height()});
    spinner_->setCenter({b.width() / 2 - 100, b.height() / 2});
}

// In this state the offset, drag and wheel handlers all return early, so scrolling loads nothing
// more.
void RefreshAutoFooter::endRefreshingWithNoMoreData() { setState(RefreshState::NoMoreData); }

void RefreshAutoFooter::resetNoMoreData() {
    if (state() == RefreshState::NoMoreData) setState(RefreshState::Idle);
}

void RefreshAutoFooter::attach(ScrollView& scrollView) {
    RefreshComponent::attach(scrollView);
    EdgeInsets inset = scrollView.contentInset();
    // Lets the list scroll far enough to show the footer below its last row.
    inset.bottom += kHeight;
    scrollView.setContentInset(inset);
    // The base attach has put the footer above the content; this moves it to the end.
    contentSizeDidChange(scrollView);
}

void RefreshAutoFooter::detach(ScrollView& scrollView) {
    EdgeInsets inset = scrollView.contentInset();
    inset.bottom -= kHeight;
    scrollView.setContentInset(inset);
    RefreshComponent::detach(scrollView);
}

void RefreshAutoFooter::contentSizeDidChange(ScrollView& scrollView) {
    setFrame({0, scrollView.contentSize().height, scrollView.bounds().width(), kHeight});
}

bool RefreshAutoFooter::contentFillsView(const ScrollView& scrollView) const {
    return scrollView.adjustedContentInset().top + scrollView.contentSize().height > scrollView.bounds().height();
}

void RefreshAutoFooter::offsetDidChange(ScrollView& scrollView) {
    // Requiring Idle makes a run of offset reports at the end start a single load. A list that
    // does not fill the view is left to dragDidEnd and the wheel.
    if (state() != RefreshState::Idle || isHidden() || !contentFillsView(scrollView)) return;
    // The whole footer in view.
    const double end =
        scrollView.contentSize().height + scrollView.adjustedContentInset().bottom - scrollView.bounds().height();
    // With content 1000 high, a bottom inset of 44 and a view of 500, the end is 544 and loading
    // starts from 543.5.
    if (scrollView.contentOffset().y >= end - 0.5) beginRefreshing();
}

void RefreshAutoFooter::dragDidEnd(ScrollView& scrollView) {
    if (state() != RefreshState::Idle || isHidden()) return;
    if (contentFillsView(scrollView)) {
        offsetDidChange(scrollView);
    } else if (scrollView.contentOffset().y > scrollView.minimumContentOffset().y) {
        // A short list dragged upwards.
        beginRefreshing();
    }
}

void RefreshAutoFooter::wheelPastEdge(ScrollView& scrollView, double dy) {
    // One downward turn is enough; unlike the header, no distance is added up.
    if (state() != RefreshState::Idle || isHidden() || dy <= 0) return;
    (void)scrollView;
    beginRefreshing();
}

}  // namespace plat
