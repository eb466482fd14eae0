#pragma once
// Scroll views: the content offset is the bounds' origin. A pan (the view's own pan recogniser,
// which takes drags from buttons and cells inside) moves it; past the edges it moves at half
// speed when `bounces`, else it stops there. On release it pages (paging on) or glides with the
// platform's deceleration, on the clock, then reports the end. `setContentOffset(…, true)`
// animates on the clock (0.3 s) and reports the end of the scrolling animation.
// The delegate hears of every change of the offset (`scrollViewDidScroll`). The mouse wheel
// (`scrollByWheel`) moves the offset within the edges; what it cannot take at an edge goes to the
// pull-to-refresh header or footer when one is attached.
#include <memory>

#include "platform/ui/gesture.h"
#include "platform/ui/view.h"

namespace plat {

class ScrollView;
class RefreshHeader;
class RefreshAutoFooter;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
};

enum class ContentInsetAdjustmentBehavior { Automatic = 0, ScrollableAxes = 1, Never = 2, Always = 3 };

class ScrollView : public View {
public:
    ScrollView();
    explicit ScrollView(const Rect& frame);
    ~ScrollView() override;
    PLAT_CLASS_NAME("UIScrollView")

    Size contentSize() const { return contentSize_; }
    void setContentSize(Size s);
    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point p);
    // Animated: moves on the clock and then calls scrollViewDidEndScrollingAnimation.
    void setContentOffset(Point p, bool animated);
    const EdgeInsets& contentInset() const { return contentInset_; }
    void setContentInset(const EdgeInsets& e);
    ContentInsetAdjustmentBehavior contentInsetAdjustmentBehavior() const { return adjustment_; }
    void setContentInsetAdjustmentBehavior(ContentInsetAdjustmentBehavior b) { adjustment_ = b; }
    // The content inset plus the safe area where the adjustment setting adds it.
    EdgeInsets adjustedContentInset() const;
    // Offsets a scroll may rest at.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;
    // Scrolls the least needed to show a rectangle of the content.
    void scrollRectToVisible(const Rect& rect, bool animated);

    bool isPagingEnabled() const { return paging_; }
    void setPagingEnabled(bool p) { paging_ = p; }
    bool bounces() const { return bounces_; }
    void setBounces(bool b) { bounces_ = b; }
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool b) { alwaysBounceVertical_ = b; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool b) { alwaysBounceHorizontal_ = b; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool e);
    bool showsVerticalScrollIndicator() const { return showsV_; }
    void setShowsVerticalScrollIndicator(bool s) { showsV_ = s; }
    bool showsHorizontalScrollIndicator() const { return showsH_; }
    void setShowsHorizontalScrollIndicator(bool s) { showsH_ = s; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }

    void setDelegate(std::weak_ptr<ScrollViewDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
    const std::shared_ptr<PanGestureRecognizer>& panGestureRecognizer() const { return pan_; }

    // The pull-to-refresh header and footer (null detaches; attaching the same one twice is one).
    const std::shared_ptr<RefreshHeader>& refreshHeader() const { return header_; }
    void setRefreshHeader(std::shared_ptr<RefreshHeader> header);
    const std::shared_ptr<RefreshAutoFooter>& refreshFooter() const { return footer_; }
    void setRefreshFooter(std::shared_ptr<RefreshAutoFooter> footer);

    // A wheel or touchpad scroll of `delta` points (positive y: further down). Answers whether
    // this view took any of it (moved, or handed it to its header or footer).
    bool scrollByWheel(Point delta);
    // Whether a wheel scroll along an axis means anything to this view.
    bool takesWheel(Point delta) const;
    // Whether a wheel scroll would move the content (it is not at its edge in that direction).
    bool movesByWheel(Point delta) const;

    void boundsDidChange(const Rect& oldBounds) override;

    static constexpr double kAnimationDuration = 0.3;

protected:
    // Subclasses lay out their content when the offset moves.
    virtual void contentOffsetDidChange() {}

private:
    void handlePan(PanGestureRecognizer& pan);
    void glideTo(Point target, double duration);
    Point clamped(Point p) const;
    // Where a wheel turn of `delta` would take the content, before clamping.
    Point wheelTarget(Point delta) const;
    bool movesTo(Point to) const;
    bool scrollsHorizontally() const;
    bool scrollsVertically() const;

    Size contentSize_;
    EdgeInsets contentInset_;
    ContentInsetAdjustmentBehavior adjustment_ = ContentInsetAdjustmentBehavior::Automatic;
    bool paging_ = false;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool scrollEnabled_ = true;
    bool showsV_ = true;
    bool showsH_ = true;
    bool dragging_ = false;
    bool decelerating_ = false;
    std::uint64_t motion_ = 0;  // bumps to tell a finished glide that a newer motion took over
    Point dragStart_;
    std::weak_ptr<ScrollViewDelegate> delegate_;
    std::shared_ptr<PanGestureRecognizer> pan_;
    std::shared_ptr<RefreshHeader> header_;
    std::shared_ptr<RefreshAutoFooter> footer_;
};

}  // namespace plat
