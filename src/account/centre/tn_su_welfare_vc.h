#pragma once
// TNSuWelfareVC: the user centre's "福利" tab: four segment buttons ("福利", "活动", "礼包", "开服")
// over a paging scroll view of four child pages (TNWelfareVC, TNActivityVC, TNGiftVC, TNServerVC).
// A child's view is made and placed only when its page is first shown, so each asks the server
// the first time the player reaches it, and never again for switching pages. Main thread.
#include <memory>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view_controller.h"

class TNSuWelfareVC : public plat::ViewController, public plat::ScrollViewDelegate {
public:
    static constexpr const char* kBackAccessibilityId = "TNSuWelfareVC.back";
    static constexpr const char* kSegmentTitles[] = {"福利", "活动", "礼包", "开服"};

    std::string className() const override { return "TNSuWelfareVC"; }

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

private:
    void _initUI();
    void addVcs();
    // The segment bar's top and the room left for the tab bar.
    static bool hasBottomInset();
    std::shared_ptr<plat::View> topView_;
    std::weak_ptr<plat::Button> nowBtn_;
    std::shared_ptr<plat::ScrollView> scrollView_;
    std::shared_ptr<plat::Button> backBtn_;
};
