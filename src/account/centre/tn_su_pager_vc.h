#pragma once
// TNSuPagerVC: a user-centre tab page of segment buttons over a horizontally paging area with one
// child page per segment. A child's view is made and placed only when its page is first shown, so
// each asks the server the first time the player reaches it, and never again for switching pages.
// A tap selects first and scrolls after; a swipe scrolls first and selects after. The back button
// closes the whole user centre. Main thread.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view_controller.h"

class TNSuPagerVC : public plat::ViewController, public plat::ScrollViewDelegate {
public:
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    // Only the pages already placed: the others are made when first shown.
    std::vector<std::shared_ptr<plat::ViewController>> appearanceChildren() const override;

    void doBtnClick(const std::shared_ptr<plat::Button>& button);
    void goBack();
    void scrollViewDidEndScrollingAnimation(plat::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(plat::ScrollView& scrollView) override;

    const std::shared_ptr<plat::View>& topView();
    std::shared_ptr<plat::Button> nowBtn() const { return nowBtn_.lock(); }
    const std::shared_ptr<plat::ScrollView>& scrollView();
    const std::shared_ptr<plat::Button>& backBtn();
    // The segment button of an index (tag 10 + index); null when there is none.
    std::shared_ptr<plat::Button> segmentButton(long index);

protected:
    // The tab's title, its segments (one child page each, in order) and its back button's id.
    virtual std::string pageTitle() const = 0;
    virtual std::vector<std::string> segmentTitles() const = 0;
    virtual const char* backAccessibilityId() const = 0;
    // Adds the child pages, in segment order.
    virtual void addVcs() = 0;
    // The segment bar's frame in a view of width `width`, its top at `top`.
    virtual plat::Rect barFrame(double width, double top) const = 0;
    // Whether the key window has a bottom safe-area inset (bar top and tab-bar room follow it).
    static bool hasBottomInset();

private:
    void _initUI();
    std::shared_ptr<plat::View> topView_;
    std::weak_ptr<plat::Button> nowBtn_;
    std::shared_ptr<plat::ScrollView> scrollView_;
    std::shared_ptr<plat::Button> backBtn_;
};
