#pragma once
// TNTab: a segment bar of equal-width system buttons (tags 1000 + index) with dividers between
// them; the selected button takes the selected colours. No page of the centre makes one.
// UIView(LabelHeight): the height a label of a width needs for a text. Main thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/view.h"

class TNTab;

class TNTabDelegate {
public:
    virtual ~TNTabDelegate() = default;
    virtual void tabDidSelectedItemNumber(TNTab& tab, long index) = 0;
};

class TNTab : public plat::View {
public:
    static constexpr long kFirstTag = 1000;

    TNTab() = default;
    explicit TNTab(const plat::Rect& frame) : plat::View(frame) {}
    // Clips to its bounds; its layer's border takes the divider's width and colour.
    TNTab(const plat::Rect& frame, double lineWidth, const plat::Color& lineColor);
    PLAT_CLASS_NAME("TNTab")

    // One button per title, the selected pair's colours at `selectItemNumber`, then a divider
    // centred on each inner boundary.
    void setItemsWithTitle(const std::vector<std::string>& titles, const plat::Color& normalItemColor,
                           const plat::Color& selectItemColor, const plat::Color& normalTitleColor,
                           const plat::Color& selectTitleColor, double titleTextSize, long selectItemNumber);
    // Recolours the buttons for the tapped one, then tells the delegate.
    void clickedButton(plat::Button& button);
    // Recolours the buttons for an index without telling the delegate.
    void setTabStateIndex(long index);

    void setDelegate(std::weak_ptr<TNTabDelegate> delegate) { delegate_ = std::move(delegate); }
    double lineWidth() const { return lineWidth_; }
    const plat::Color& lineColor() const { return lineColor_; }

private:
    void colourButtons(long selected);

    double lineWidth_ = 0;
    plat::Color lineColor_ = plat::Color::clear();
    plat::Color normalItemColor_ = plat::Color::clear(), selectItemColor_ = plat::Color::clear();
    plat::Color normalTitleColor_ = plat::Color::clear(), selectTitleColor_ = plat::Color::clear();
    std::weak_ptr<TNTabDelegate> delegate_;
};

namespace UIViewLabelHeight {

// The height of a label `width` wide holding the text in the font on unlimited lines, after it
// has sized itself to fit.
double getLabelHeightByWidth(double width, const std::string& title, const plat::Font& font);

}  // namespace UIViewLabelHeight
