#pragma once
// The reward row of the cumulative recharge pages (activity 6), one class for both
// orientations: the tier's caption, the reward's item tiles and a claim button. It never claims
// by itself: a tap on the button reports event 2 with {"good_id": full_id} to its host, which
// claims the row it bound. The layout is the orientation's at creation; the caption, tile sizes
// and button font follow the orientation at each bind. Main queue only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view.h"
#include "props/frame/cell_event.h"
#include "props/frame/props_button.h"
#include "props/models/activity_payloads.h"

class KXTCChildCell final : public plat::TableViewCell {
public:
    // Made as a row table makes it: no selection look, clear backgrounds, built.
    static std::shared_ptr<KXTCChildCell> create(const std::string& reuseIdentifier = "KXTCChildCell");
    explicit KXTCChildCell(std::string reuseIdentifier = "KXTCChildCell");
    PLAT_CLASS_NAME("KXTCChildCell")

    void drawIt();
    void binData(std::shared_ptr<TCSBList> model);
    void getBtnClick();
    // The item tooltip over the tapped tile.
    void clickFixedBtn(const std::shared_ptr<KXJHPropsButton>& sender);

    KXJHEventHandlerBlock eventHandlerBlock;
    const std::shared_ptr<TCSBList>& listmodel() const { return listmodel_; }
    bool builtLandscape() const { return landscape_; }
    std::shared_ptr<plat::ImageView> contentBg;
    std::shared_ptr<plat::Label> titleLabel;
    std::shared_ptr<plat::ScrollView> scrollView;
    std::shared_ptr<plat::Button> getBtn;
    std::vector<std::shared_ptr<KXJHPropsButton>> tiles() const;

private:
    bool landscape_ = true;
    std::shared_ptr<TCSBList> listmodel_;
};

// The rows a tier shows: its rewards, each captioned with the tier's title.
std::vector<std::shared_ptr<TCSBList>> KXJHTierRewards(const TCList& tier);

// The reward rows of one tier as both pages list them: a plain, clear, separator-free,
// unbouncing table of `KXTCChildCell` rows; whatever a row sends claims that row's reward
// through `claim`, which its host sets.
class KXJHRewardTable final : public plat::TableViewDataSource,
                              public plat::TableViewDelegate,
                              public std::enable_shared_from_this<KXJHRewardTable> {
public:
    static std::shared_ptr<KXJHRewardTable> create(double rowHeight);
    const std::shared_ptr<plat::TableView>& tableView() const { return tableView_; }
    const std::vector<std::shared_ptr<TCSBList>>& listArray() const { return listArray_; }
    // Lists the tier's rewards (none for null) and reloads.
    void showTier(const std::shared_ptr<TCList>& tier);
    std::function<void(const std::shared_ptr<TCSBList>& reward)> claim;

    long numberOfRowsInSection(plat::TableView&, long) override { return static_cast<long>(listArray_.size()); }
    std::shared_ptr<plat::TableViewCell> cellForRowAtIndexPath(plat::TableView&, plat::IndexPath) override;
    std::optional<double> heightForRowAtIndexPath(plat::TableView&, plat::IndexPath) override { return rowHeight_; }

private:
    double rowHeight_ = 0;
    std::shared_ptr<plat::TableView> tableView_;
    std::vector<std::shared_ptr<TCSBList>> listArray_;
};
