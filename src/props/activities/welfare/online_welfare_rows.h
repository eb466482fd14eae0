#pragma once
// The reward grid of the online welfare page (activity 8): one row per online-time threshold
// with its threshold cell, one item tile per recharge column and a button that claims every
// reached reward of the row, and the label of the column header strip. The landscape and
// portrait rows share one logic and differ in their layout tables. A row never claims by itself:
// its button reports event 3 with {"good_id": tid} to the page, which claims the row it bound.
// Main queue only.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view.h"
#include "props/activities/welfare/welfare_events.h"
#include "props/frame/cell_event.h"
#include "props/frame/float_tip_view.h"
#include "props/frame/props_button.h"
#include "props/models/activity_payloads.h"

// The largest font size up to `size` (down to half of it) at which `text` fits `box`: every line
// of it on one line within the width and all lines within the height, or, when `wraps`, the text
// wrapped to the width within the height. A title set in a wider face than the one its label was
// drawn for then shows whole rather than cut off.
double KXJHFittingFontSize(const std::string& text, const char* font, double size, plat::Size box, bool wraps);

// The tooltip of a gift page's item tile: hosted at the page's `level` in landscape and by the open
// portrait gift window in portrait (none without one), pulled in by `offset` there.
void KXJHShowGiftTileTip(const std::shared_ptr<KXJHPropsButton>& tile, double offset,
                         KXFloatTipView::PageLevel level = KXFloatTipView::PageLevel::PageContent);

// One label of the column header strip: a white margin on its left and the title beside it.
class KXOWMenuView final : public plat::View {
public:
    explicit KXOWMenuView(const plat::Rect& frame);
    PLAT_CLASS_NAME("KXOWMenuView")
    void layoutSubviews() override;
    // The title, laid out again at the next pass so its size fits it.
    void setTitle(const std::string& title);

    std::shared_ptr<plat::Label> menuLabel;
    std::shared_ptr<plat::View> marginBg;
};

// What the claim button of a row offers: live while a reached reward is not yet taken.
struct KXJHOnlineRowState {
    std::size_t columns = 0;  // rules, one per recharge column
    std::size_t open = 0;     // reached
    std::size_t taken = 0;    // reached and taken
    bool claimable() const { return taken < columns && open != taken; }
};
KXJHOnlineRowState KXJHOnlineRowStateOf(const OTMenu_InfoList& row);

struct KXJHOnlineRowLayout;

class KXJHOnlineRowCell : public plat::TableViewCell {
public:
    static constexpr std::size_t kColumns = 5;

    void drawIt();
    void binData(std::shared_ptr<OTMenu_InfoList> model);
    void getBtnClick();
    // The item tooltip over the tapped tile.
    void clickFixedBtn(const std::shared_ptr<KXJHPropsButton>& sender);

    KXJHEventHandlerBlock eventHandlerBlock;
    const std::shared_ptr<OTMenu_InfoList>& listmodel() const { return listmodel_; }
    std::shared_ptr<plat::View> contentBg, titleBg, bottomRule;
    std::shared_ptr<plat::Label> titleLabel;
    std::array<std::shared_ptr<KXJHPropsButton>, kColumns> listArray;
    std::array<std::shared_ptr<plat::View>, kColumns> marginArray;
    std::shared_ptr<plat::Button> getBtn;

protected:
    KXJHOnlineRowCell(std::string reuseIdentifier, const KXJHOnlineRowLayout& layout);

private:
    double factor() const;
    const KXJHOnlineRowLayout& layout_;
    std::shared_ptr<OTMenu_InfoList> listmodel_;
};

class KXOWChildCell final : public KXJHOnlineRowCell {
public:
    explicit KXOWChildCell(std::string reuseIdentifier = "KXOWChildCell");
    PLAT_CLASS_NAME("KXOWChildCell")
};

class KXPorOWChildCell final : public KXJHOnlineRowCell {
public:
    explicit KXPorOWChildCell(std::string reuseIdentifier = "KXPorOWChildCell");
    PLAT_CLASS_NAME("KXPorOWChildCell")
};

// Made as the grid table makes them: no selection look, clear background, built.
template <class Row>
std::shared_ptr<Row> KXJHMakeOnlineRow(const std::string& reuseIdentifier) {
    auto row = std::make_shared<Row>(reuseIdentifier);
    row->drawIt();
    return row;
}
