#pragma once
// DropdownMenu: a title with an arrow that, when tapped, opens a list of options under itself;
// picking one shows it as the title, tells the delegate (index and text) and closes the list. A
// tap on the title while open closes it without a choice. The list lies on the key window (so
// it is not clipped by the menu's row) just below the menu; the arrow turns half a turn while
// it is open. Main thread.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace plat {

class DropdownMenu;

class DropdownMenuDataSource {
public:
    virtual ~DropdownMenuDataSource() = default;
    virtual long numberOfOptionsInDropdownMenu(DropdownMenu&) = 0;
    virtual double dropdownMenuHeightForOptionAtIndex(DropdownMenu&, long) { return 30; }
    virtual std::string dropdownMenuTitleForOptionAtIndex(DropdownMenu&, long index) = 0;
};

class DropdownMenuDelegate {
public:
    virtual ~DropdownMenuDelegate() = default;
    virtual void dropdownMenuDidSelectOptionAtIndexOptionTitle(DropdownMenu&, long /*index*/,
                                                               const std::string& /*title*/) {}
};

class DropdownMenu : public Control {
public:
    static constexpr const char* kOptionsAccessibilityId = "dropdown_options";

    DropdownMenu();
    explicit DropdownMenu(const Rect& frame);
    ~DropdownMenu() override;
    PLAT_CLASS_NAME("DropdownMenu")

    void setDataSource(std::weak_ptr<DropdownMenuDataSource> d) { dataSource_ = std::move(d); }
    void setDelegate(std::weak_ptr<DropdownMenuDelegate> d) { delegate_ = std::move(d); }

    // The title.
    const std::string& title() const { return titleLabel_->text(); }
    void setTitle(std::string title) { titleLabel_->setText(std::move(title)); }
    void setTitleFont(const Font& f) { titleLabel_->setFont(f); }
    void setTitleColor(const Color& c) { titleLabel_->setTextColor(c); }
    void setTitleAlignment(TextAlignment a) { titleLabel_->setTextAlignment(a); }
    void setTitleEdgeInsets(const EdgeInsets& e);
    std::shared_ptr<Label> titleLabel() const { return titleLabel_; }
    // The arrow at the right end, `size` points square.
    void setRotateIcon(std::shared_ptr<Image> image, Size size);
    std::shared_ptr<ImageView> arrowView() const { return arrow_; }

    // The options' look.
    void setOptionFont(const Font& f) { optionFont_ = f; }
    void setOptionTextColor(const Color& c) { optionColor_ = c; }
    void setOptionTextAlignment(TextAlignment a) { optionAlignment_ = a; }
    void setOptionsBackgroundColor(const Color& c) { optionsBackground_ = c; }
    void setOptionSeparatorColor(const Color& c) { separatorColor_ = c; }
    void setOptionIconSize(Size s) { optionIconSize_ = s; }

    bool isOpen() const { return options_ != nullptr; }
    void showDropDown();
    void hideDropDown();
    // The open list and its option buttons (top to bottom); empty when closed.
    std::shared_ptr<View> optionsView() const { return options_; }
    std::vector<std::shared_ptr<Button>> optionButtons() const;
    // Picks an option as a tap on it does.
    void selectOption(long index);

    void layoutSubviews() override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;

private:
    std::weak_ptr<DropdownMenuDataSource> dataSource_;
    std::weak_ptr<DropdownMenuDelegate> delegate_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> arrow_;
    Size arrowSize_{15, 15};
    EdgeInsets titleInsets_;
    Font optionFont_ = Font::systemFont(12);
    Color optionColor_ = Color::darkGray();
    TextAlignment optionAlignment_ = TextAlignment::Center;
    Color optionsBackground_ = Color::whiteColor();
    Color separatorColor_ = Color::whiteColor();
    Size optionIconSize_{0, 0};
    std::shared_ptr<View> options_;
};

}  // namespace plat
