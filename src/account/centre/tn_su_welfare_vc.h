#pragma once
// TNSuWelfareVC: the user centre's "福利" tab: four segment buttons ("福利", "活动", "礼包", "开服")
// over the paging area of four child pages (TNWelfareVC, TNActivityVC, TNGiftVC, TNServerVC).
// Main thread.
#include "account/centre/tn_su_pager_vc.h"

class TNSuWelfareVC : public TNSuPagerVC {
public:
    static constexpr const char* kBackAccessibilityId = "TNSuWelfareVC.back";
    static constexpr const char* kSegmentTitles[] = {"福利", "活动", "礼包", "开服"};

    PLAT_CLASS_NAME("TNSuWelfareVC")

protected:
    std::string pageTitle() const override { return "福利"; }
    std::vector<std::string> segmentTitles() const override {
        return {std::begin(kSegmentTitles), std::end(kSegmentTitles)};
    }
    const char* backAccessibilityId() const override { return kBackAccessibilityId; }
    void addVcs() override;
    // 32 from each side.
    plat::Rect barFrame(double width, double top) const override { return {32, top, width - 64, 36}; }
};
