#pragma once
// The pull-to-refresh control of scroll views: a header above the content that refreshes when
// the list is pulled past its top and let go (or the wheel is turned up past the top), and an
// automatic footer below the content that loads more when the end of the list comes into view
// (a drag or wheel turn past the end of a list shorter than its view counts too). Each runs its
// action on the main queue, after the event that started it, and stays refreshing until told
// to end. Attach them with ScrollView::setRefreshHeader / setRefreshFooter. Main thread.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/activity_indicator.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

namespace plat {

class ScrollView;

enum class RefreshState { Idle = 1, Pulling = 2, Refreshing = 3, NoMoreData = 5 };

class RefreshComponent : public View {
public:
    using Action = std::function<void()>;

    explicit RefreshComponent(double height);
    RefreshState state() const { return state_; }
    bool isRefreshing() const { return state_ == RefreshState::Refreshing; }
    void setRefreshingAction(Action action) { action_ = std::move(action); }
    // Refreshing now; the action is queued on the main queue.
    void beginRefreshing();
    virtual void endRefreshing();
    double height() const { return height_; }

    // The scroll view's reports (ScrollView calls them).
    virtual void attach(ScrollView& scrollView);
    virtual void detach(ScrollView& scrollView);
    virtual void offsetDidChange(ScrollView&) {}
    virtual void contentSizeDidChange(ScrollView&) {}
    virtual void dragDidEnd(ScrollView&) {}
    // A wheel turn the view could not take at an edge (y < 0: up past the top).
    virtual void wheelPastEdge(ScrollView&, double) {}

protected:
    void setState(RefreshState state);
    virtual void stateDidChange() {}
    ScrollView* scrollView() const;

    std::shared_ptr<Label> stateLabel_;
    std::shared_ptr<ActivityIndicatorView> spinner_;

private:
    double height_;
    RefreshState state_ = RefreshState::Idle;
    Action action_;
};

class RefreshHeader : public RefreshComponent {
public:
    static constexpr double kHeight = 54;
    RefreshHeader();
    PLAT_CLASS_NAME("MJRefreshNormalHeader")
    void setStateLabelHidden(bool hidden);
    bool isStateLabelHidden() const { return stateLabel_->isHidden(); }
    void endRefreshing() override;

    void attach(ScrollView& scrollView) override;
    void offsetDidChange(ScrollView& scrollView) override;
    void dragDidEnd(ScrollView& scrollView) override;
    void wheelPastEdge(ScrollView& scrollView, double dy) override;
    void layoutSubviews() override;

private:
    void stateDidChange() override;
    std::shared_ptr<Label> arrow_;
    double wheelPull_ = 0;
    bool insetAdded_ = false;
};

class RefreshAutoFooter : public RefreshComponent {
public:
    static constexpr double kHeight = 44;
    RefreshAutoFooter();
    PLAT_CLASS_NAME("MJRefreshAutoNormalFooter")
    const std::string& noMoreDataTitle() const { return noMoreDataTitle_; }
    void setNoMoreDataTitle(std::string title);
    // Ends refreshing into the state that loads no more (and shows the no-more-data title).
    void endRefreshingWithNoMoreData();
    // Back to idle from the no-more-data state.
    void resetNoMoreData();
    // The caption shown now.
    std::string caption() const { return stateLabel_->text(); }

    void attach(ScrollView& scrollView) override;
    void detach(ScrollView& scrollView) override;
    void offsetDidChange(ScrollView& scrollView) override;
    void contentSizeDidChange(ScrollView& scrollView) override;
    void dragDidEnd(ScrollView& scrollView) override;
    void wheelPastEdge(ScrollView& scrollView, double dy) override;
    void layoutSubviews() override;

private:
    void stateDidChange() override;
    bool contentFillsView(const ScrollView& scrollView) const;
    std::string noMoreDataTitle_ = "没有更多数据了";
};

}  // namespace plat
