/*
 * Builds a row of equal segments and keeps their colours in step with the selection. A tap goes
 * from the button to clickedButton, which recolours the row and then informs the delegate;
 * setTabStateIndex takes only the first of those steps. Button tags carry the index, so both paths
 * find a segment without a separate list.
 */
#include "account/centre/tn_tab.h"

#include "platform/dispatch/weak_call.h"
#include "platform/ui/label.h"

TNTab::TNTab(const plat::Rect& frame, double lineWidth, const plat::Color& lineColor)
    : plat::View(frame), lineWidth_(lineWidth), lineColor_(lineColor) {
    setClipsToBounds(true);
    layer().setBorderWidth(lineWidth);
    layer().setBorderColor(lineColor);
}

void TNTab::setItemsWithTitle(const std::vector<std::string>& titles, const plat::Color& normalItemColor,
                              const plat::Color& selectItemColor, const plat::Color& normalTitleColor,
                              const plat::Color& selectTitleColor, double titleTextSize, long selectItemNumber) {
    normalItemColor_ = normalItemColor;
    selectItemColor_ = selectItemColor;
    normalTitleColor_ = normalTitleColor;
    selectTitleColor_ = selectTitleColor;
    // The colours are already stored by now, but an empty list adds no views and must not reach
    // the division below.
    if (titles.empty()) return;
    // A bar 320 wide with four titles gives segments of 80, starting at 0, 80, 160 and 240.
    const double width = bounds().width() / static_cast<double>(titles.size());
    const double height = bounds().height();
    // The tab owns its buttons, so a strong capture in their handlers would form a cycle.
    // shared_from_this also means the tab must already be held by a shared_ptr.
    std::weak_ptr<TNTab> weak = std::static_pointer_cast<TNTab>(shared_from_this());
    for (std::size_t i = 0; i < titles.size(); ++i) {
        auto button = std::make_shared<plat::Button>(plat::ButtonType::System);
        button->setFrame({width * static_cast<double>(i), 0, width, height});
        button->setTitle(titles[i]);
        button->titleLabel().setFont(plat::Font::systemFont(titleTextSize));
        button->setTag(kFirstTag + static_cast<long>(i));
        const bool selected = static_cast<long>(i) == selectItemNumber;
        button->setTitleColor(selected ? selectTitleColor : normalTitleColor);
        button->setBackgroundColor(selected ? selectItemColor : normalItemColor);
        button->addTarget(plat::control_event::TouchUpInside,
                          plat::weakly(weak, [](TNTab& self, plat::Control& sender) {
                              self.clickedButton(static_cast<plat::Button&>(sender));
                          }));
        addSubview(button);
    }
    for (std::size_t i = 1; i < titles.size(); ++i) {
        auto divider = std::make_shared<plat::View>(
            plat::Rect{width * static_cast<double>(i) - lineWidth_ / 2, 0, lineWidth_, height});
        divider->setBackgroundColor(lineColor_);
        addSubview(divider);
    }
}

void TNTab::colourButtons(long selected) {
    for (const auto& sub : subviews()) {
        auto* button = dynamic_cast<plat::Button*>(sub.get());
        // Dividers fail the cast and are skipped. An index that matches no tag leaves every
        // segment in its normal colours.
        if (!button || button->tag() < kFirstTag) continue;
        const bool on = button->tag() - kFirstTag == selected;
        button->setTitleColor(on ? selectTitleColor_ : normalTitleColor_);
        button->setBackgroundColor(on ? selectItemColor_ : normalItemColor_);
    }
}

void TNTab::clickedButton(plat::Button& button) {
    const long index = button.tag() - kFirstTag;
    colourButtons(index);
    // Recolouring comes first, so the delegate sees the new state; a delegate that has gone is
    // skipped.
    if (auto delegate = delegate_.lock()) delegate->tabDidSelectedItemNumber(*this, index);
}

void TNTab::setTabStateIndex(long index) { colourButtons(index); }

namespace UIViewLabelHeight {

double getLabelHeightByWidth(double width, const std::string& title, const plat::Font& font) {
    plat::Label label(plat::Rect{0, 0, width, 0});
    label.setText(title);
    label.setFont(font);
    // Zero lifts the line limit, so the text wraps at the given width; this has to precede
    // sizeToFit, which does the measuring.
    label.setNumberOfLines(0);
    label.sizeToFit();
    return label.bounds().height();
}

}  // namespace UIViewLabelHeight
