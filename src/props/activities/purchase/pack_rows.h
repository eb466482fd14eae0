#pragma once
// The pack rows of the level-limited purchase (menu 7) and the large-bill packs (menu 18): a
// pack's name, its item tiles and a buy button; the level-limited rows also count the pack's time
// down ("hh:mm:ss") under the key "7-<good_id><good_name>xg". The four row classes share this
// logic and differ in a layout record. A countdown writes only into the row still bound to its
// pack, so a reused row never shows another pack's time; it keeps running for its pack and its
// end still sends event 1. Main queue only.
#include <memory>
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

struct KXJHPackRowLayout;

class KXJHPackRow : public plat::TableViewCell {
public:
    // Made as the inner list makes it: no selection look, clear backgrounds, built.
    template <class T>
    static std::shared_ptr<T> create(const std::string& reuseIdentifier) {
        auto row = std::make_shared<T>(reuseIdentifier);
        row->setUp();
        return row;
    }

    void drawIt();
    void binData(std::shared_ptr<List> pack);
    void getBtnClick();
    KXJHEventHandlerBlock eventHandlerBlock;

    // "7-" + good_id + good_name + "xg": cancelled with the window's "7-" prefix.
    static std::string countdownKey(const List& pack);

    const std::shared_ptr<List>& listModel() const { return listModel_; }
    std::shared_ptr<plat::ImageView> contentBg() const { return contentBg_; }
    std::shared_ptr<plat::ImageView> titleBg() const { return titleBg_; }
    std::shared_ptr<plat::Label> titleLabel() const { return titleLabel_; }
    // Null on the large-bill rows.
    std::shared_ptr<plat::Label> countLabel() const { return countLabel_; }
    std::shared_ptr<plat::ScrollView> scrollView() const { return scrollView_; }
    std::shared_ptr<plat::Button> getBtn() const { return getBtn_; }
    std::vector<std::shared_ptr<KXJHPropsButton>> tiles() const;

protected:
    KXJHPackRow(std::string reuseIdentifier, const KXJHPackRowLayout& layout);

private:
    void setUp();
    double s(double x) const;
    plat::Rect s(const plat::Rect& r) const;
    void showTitle(const List& pack);
    void showButton(const List& pack);
    void armCountdown(const List& pack);

    const KXJHPackRowLayout& layout_;
    std::shared_ptr<List> listModel_;
    std::string countKey_;  // the key whose ticks this row shows; empty: none
    std::shared_ptr<plat::ImageView> contentBg_, titleBg_;
    std::shared_ptr<plat::Label> titleLabel_, countLabel_;
    std::shared_ptr<plat::ScrollView> scrollView_;
    std::shared_ptr<plat::Button> getBtn_;
};

#define KXJH_PACK_ROW(Name)                                 \
    class Name final : public KXJHPackRow {                 \
    public:                                                 \
        explicit Name(std::string reuseIdentifier = #Name); \
        PLAT_CLASS_NAME(#Name)                              \
    };

KXJH_PACK_ROW(KXLimitBuyChildCell)
KXJH_PACK_ROW(KXPorLimitBuyChildCell)
KXJH_PACK_ROW(KXJHLargeBillChildCell)
KXJH_PACK_ROW(KXJHPorLargeBillChildCell)

#undef KXJH_PACK_ROW
