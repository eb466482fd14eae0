/*
 * Builds a list of option buttons from the data source each time the menu opens, and drops it on
 * closing. options_ is the record of being open: showDropDown sets it, hideDropDown clears it, and
 * layoutSubviews reads it to turn the arrow, which is why both ask for layout. A tap on an option
 * reaches selectOption through a weak reference.
 */
#include "platform/ui/dropdown_menu.h"

#include <numbers>

#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"

namespace plat {

DropdownMenu::DropdownMenu() : DropdownMenu(Rect{}) {}

DropdownMenu::DropdownMenu(const Rect& frame) : Control(frame) {
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setUserInteractionEnabled(false);
    arrow_ = std::make_shared<ImageView>();
    arrow_->setUserInteractionEnabled(false);
    arrow_->setContentMode(ContentMode::ScaleAspectFit);
    addSubview(titleLabel_);
    addSubview(arrow_);
}

DropdownMenu::~DropdownMenu() {
    // The window holds the list as a subview, so without this the list would outlive its menu.
    if (options_) options_->removeFromSuperview();
}

void DropdownMenu::setTitleEdgeInsets(const EdgeInsets& e) {
    titleInsets_ = e;
    setNeedsLayout();
}

void DropdownMenu::setRotateIcon(std::shared_ptr<Image> image, Size size) {
    arrow_->setImage(std::move(image));
    arrowSize_ = size;
    setNeedsLayout();
}

void DropdownMenu::layoutSubviews() {
    const Rect b = bounds();
    const double arrowRight = 8;
    // The frame is set under the identity transform and the half turn is applied afterwards, so
    // placement never works on a rotated arrow.
    arrow_->setTransform(AffineTransform::identity());
    // In a menu of 120 by 30 with a 15 point arrow, the arrow lies at x 97 and y 7.5.
    arrow_->setFrame({b.width() - arrowRight - arrowSize_.width, (b.height() - arrowSize_.height) / 2, arrowSize_.width,
                      arrowSize_.height});
    arrow_->setTransform(isOpen() ? AffineTransform::rotation(std::numbers::pi) : AffineTransform::identity());
    titleLabel_->setFrame({titleInsets_.left, titleInsets_.top,
                           std::max(0.0, arrow_->frame().minX() - titleInsets_.left - titleInsets_.right),
                           std::max(0.0, b.height() - titleInsets_.top - titleInsets_.bottom)});
}

void DropdownMenu::touchesEnded(const TouchSet& touches, const Event& event) {
    Control::touchesEnded(touches, event);
    // Stricter than the control's own test, which allows 70 points around the bounds: a lift 20
    // points outside still sends TouchUpInside but leaves the list as it is.
    if (touches.empty() || !bounds().contains(touches.front()->locationInView(this))) return;
    if (isOpen())
        hideDropDown();
    else
        showDropDown();
}

std::vector<std::shared_ptr<Button>> DropdownMenu::optionButtons() const {
    std::vector<std::shared_ptr<Button>> out;
    if (!options_) return out;
    for (const auto& v : options_->subviews()) {
        // The cast skips the separator lines, which are plain views in the same list.
        if (auto b = std::dynamic_pointer_cast<Button>(v)) out.push_back(b);
    }
    return out;
}

void DropdownMenu::showDropDown() {
    PLAT_REQUIRE_MAIN_THREAD();
    if (isOpen()) return;
    auto source = dataSource_.lock();
    auto key = Application::shared().keyWindow();
    if (!source || !key) return;
    const long count = source->numberOfOptionsInDropdownMenu(*this);
    // The list becomes a subview of the window, so it needs the menu's place in window
    // coordinates.
    const Rect mine = convertRectTo(bounds(), key.get());
    auto list = std::make_shared<View>();
    list->setAccessibilityIdentifier(kOptionsAccessibilityId);
    list->setBackgroundColor(optionsBackground_);
    list->setClipsToBounds(true);
    double y = 0;
    // Weak because the menu holds the list, the list its buttons, and the buttons these actions; a
    // strong reference would close a cycle.
    std::weak_ptr<DropdownMenu> weak = std::static_pointer_cast<DropdownMenu>(shared_from_this());
    for (long i = 0; i < count; ++i) {
        const double h = source->dropdownMenuHeightForOptionAtIndex(*this, i);
        auto option = std::make_shared<Button>(Rect{0, y, mine.width(), h});
        option->setTitle(source->dropdownMenuTitleForOptionAtIndex(*this, i));
        option->setTitleColor(optionColor_);
        option->titleLabel().setFont(optionFont_);
        option->titleLabel().setTextAlignment(optionAlignment_);
        option->setTag(i);
        option->addTarget(control_event::TouchUpInside,
                          plat::weakly(weak, [i](DropdownMenu& self, Control&) { self.selectOption(i); }));
        list->addSubview(option);
        y += h;
        // Three options of 30 points lie at 0, 30 and 60, with lines at 29.5 and 59.5 and none
        // after the last; the list is 90 high.
        if (i + 1 < count) {
            auto line = std::make_shared<View>(Rect{0, y - 0.5, mine.width(), 0.5});
            line->setBackgroundColor(separatorColor_);
            line->setUserInteractionEnabled(false);
            list->addSubview(line);
        }
    }
    list->setFrame({mine.minX(), mine.maxY(), mine.width(), y});
    key->addSubview(list);
    options_ = list;
    setNeedsLayout();
}

void DropdownMenu::hideDropDown() {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!options_) return;
    options_->removeFromSuperview();
    options_.reset();
    setNeedsLayout();
}

void DropdownMenu::selectOption(long index) {
    PLAT_REQUIRE_MAIN_THREAD();
    auto source = dataSource_.lock();
    // The source is asked again, as its options may have changed since the list was built. An
    // index now out of range is ignored and the list stays open.
    if (!source || index < 0 || index >= source->numberOfOptionsInDropdownMenu(*this)) return;
    const std::string title = source->dropdownMenuTitleForOptionAtIndex(*this, index);
    setTitle(title);
    // Closed before the delegate hears, so the delegate finds isOpen false and may open the list
    // again. The tapped button survives its removal because sendActionsForControlEvents holds it
    // while the action runs.
    hideDropDown();
    if (auto d = delegate_.lock()) d->dropdownMenuDidSelectOptionAtIndexOptionTitle(*this, index, title);
}

}  // namespace plat
