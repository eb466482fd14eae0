#pragma once
// The steps the purchase pages share over their base cells: the inner pack table, the texts of
// the activity envelope in each orientation's style, and the queued daily gift state. Main queue
// only.
#include <memory>
#include <string>
#include <type_traits>

#include "kit/data_format.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/weak_call.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_engine.h"
#include "props/frame/page_cells.h"

namespace kxjh_page {

// A plain, clear, separator-free, unbouncing list with `source` (a page, or an object a page owns)
// as data source and delegate; its estimated row height is the row height unless one is given.
template <class Source>
std::shared_ptr<plat::TableView> makePackTable(Source& source, double rowHeight, plat::TableView::CellFactory makeRow,
                                               const std::string& rowClass, double estimatedRowHeight = 0) {
    auto table = std::make_shared<plat::TableView>();
    table->setBackgroundColor(plat::Color::clear());
    table->setSeparatorStyle(plat::TableViewCellSeparatorStyle::None);
    table->setShowsVerticalScrollIndicator(false);
    table->setBounces(false);
    table->setContentInsetAdjustmentBehavior(plat::ContentInsetAdjustmentBehavior::Never);
    table->setRowHeight(rowHeight);
    table->setEstimatedRowHeight(estimatedRowHeight > 0 ? estimatedRowHeight : rowHeight);
    table->registerClass(std::move(makeRow), rowClass);
    auto self = std::dynamic_pointer_cast<Source>(source.shared_from_this());
    table->setDataSource(std::weak_ptr<plat::TableViewDataSource>(self));
    table->setDelegate(std::weak_ptr<plat::TableViewDelegate>(self));
    return table;
}

// Landscape: plain tip, title and rule, the title sized to its text at (30, 62) when asked.
// Portrait: the styled tip line, the title, the formatted rule text.
template <class Base>
void showTexts(Base& page, const std::string& rule1, const std::string& title, const std::string& rule2,
               bool sizeTitleToText) {
    if constexpr (Base::kIsLandscape) {
        page.showActivityTexts(rule1, title, rule2);
        if (!sizeTitleToText) return;
        auto label = page.titleLabel();
        const plat::Size size = plat::boundingSize(title, label->font(), {0, 0}, true);
        label->setFrame({page.s(30), page.s(62), size.width, size.height});
    } else {
        plat::TextAttributes tip;
        tip.font = plat::Font::named("FZLanTingKanHei-R-GBK", page.s(10));
        tip.foregroundColor = plat::Color::rgb255(114, 68, 11);
        tip.shadow = plat::Shadow{{0, 1}, 0, plat::Color::rgb255(244, 241, 233)};
        page.bottomTipLabel()->setAttributedText(plat::AttributedString(rule1, tip));
        page.titleLabel()->setText(title);
        page.ruleLabel()->setAttributedText(KXJHDataFormat::attContentText(rule2));
    }
}

// The banner title of the pack and holiday pages: the pattern-filled, outlined and shadowed
// face at a fixed size (not scaled).
inline plat::AttributedString patternTitle(const std::string& text, const char* font, double size) {
    plat::TextAttributes a;
    a.font = plat::Font::named(font, size);
    a.foregroundColor = plat::Color::patternImage(plat::Image::named("ZIDUDIRE.bundle/gifts/fontchange"));
    a.shadow = plat::Shadow{{0, 2}, 2, plat::Color::rgb255(147, 104, 51)};
    a.strokeWidth = -2;
    a.strokeColor = plat::Color::rgb255(191, 94, 29);
    return plat::AttributedString(text, a);
}

// Queued after the bind, as the base's daily gift update always runs: the state of `taken` at
// the base's frame for it, brought to the front when taken (or always, when asked).
inline void queueDayGift(KXJHActivityPageCell& page, std::int64_t taken, bool frontAlways) {
    plat::onMainIfAlive(&page, [taken, frontAlways](KXJHActivityPageCell& self) {
        const kxjh_layout::DayGiftFrames& frames = self.dayGiftFrames();
        self.showDayGift(taken, taken != 0 ? frames.taken : frames.open);
        if (taken == 0 && !frontAlways) return;
        auto button = self.dayGiftImage();
        if (auto parent = button->superview()) parent->bringSubviewToFront(button.get());
    });
}

}  // namespace kxjh_page
