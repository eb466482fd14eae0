#pragma once
// The user centre's "攻略" tab: TNSuStrategyVC switches between the guide list (TNStrategyVC) and
// the game reviews (TNPingVC). The guide list is the activity list's kind of page on
// "Sdkdetail/gonglue": a card per guide (TNStrategyCell), a notice when there are none, a tap
// opens the guide's "openurl" in the account web page; it loads its first page once (no
// pull-down) and then only more pages. Main thread.
#include <memory>
#include <string>
#include <vector>

#include "account/centre/tn_activity_vc.h"
#include "account/centre/tn_su_pager_vc.h"

class TNStrategyCell : public TNActivityCell {
public:
    static constexpr const char* kNibName = "TNStrategyCell";
    static constexpr double kRowHeight = 243;
    TNStrategyCell() : TNActivityCell(kNibName) {}
    PLAT_CLASS_NAME("TNStrategyCell")
    static std::shared_ptr<TNStrategyCell> fromNib();

protected:
    double pictureHeightFor(double cardWidth) const override;
};

class TNStrategyVC : public TNActivityVC {
public:
    static constexpr const char* kPath = "Sdkdetail/gonglue";
    static constexpr const char* kEmptyText = "此游戏暂无攻略，敬请期待哦~";
    PLAT_CLASS_NAME("TNStrategyVC")

    std::shared_ptr<plat::TableViewCell> cellForRowAtIndexPath(plat::TableView& table, plat::IndexPath path) override;
    std::optional<double> heightForRowAtIndexPath(plat::TableView&, plat::IndexPath) override {
        return TNStrategyCell::kRowHeight;
    }

protected:
    void _initUI() override;
    std::string listPath() const override { return kPath; }
    const char* emptyText() const override { return kEmptyText; }
    // Its own key order: "username, gid, cpsId, type, appid, pagecode".
    plat::Json listParameters(std::int32_t pagecode) const override;
};

class TNSuStrategyVC : public TNSuPagerVC {
public:
    static constexpr const char* kBackAccessibilityId = "TNSuStrategyVC.back";
    static constexpr const char* kSegmentTitles[] = {"攻略", "评论"};
    PLAT_CLASS_NAME("TNSuStrategyVC")

protected:
    std::string pageTitle() const override { return "攻略"; }
    std::vector<std::string> segmentTitles() const override {
        return {std::begin(kSegmentTitles), std::end(kSegmentTitles)};
    }
    const char* backAccessibilityId() const override { return kBackAccessibilityId; }
    void addVcs() override;
    // 240 wide, centred.
    plat::Rect barFrame(double width, double top) const override { return {width * 0.5 - 120, top, 240, 36}; }
};
