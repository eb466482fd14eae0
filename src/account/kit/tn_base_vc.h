#pragma once
// TNBaseVC: the base page of the account screens: its title label, the title view with an icon,
// the back item and the keyboard handling every form needs (return closes the keyboard, a touch
// on the page ends editing). Main thread.
#include <memory>
#include <string>

#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/text_input.h"
#include "platform/ui/view_controller.h"

class TNBaseVC : public plat::ViewController, public plat::TextFieldDelegate {
public:
    // The tag of the title view that SetBarTitleViewWithTitle puts on the navigation bar.
    static constexpr long kTitleViewTag = 10001;
    static constexpr const char* kBackImage = "TN_nav_back";

    PLAT_CLASS_NAME("TNBaseVC")

    // The title label made anew each time the page is about to appear (null before that).
    const std::shared_ptr<plat::Label>& titlelable() const { return titlelable_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void hiddenNavBar(bool hidden);
    // A 120 × 30 view (tag 10001) centred on the bar: the icon left of the bold title.
    void SetBarTitleViewWithTitle(const std::string& title, std::shared_ptr<plat::Image> image);
    // Puts the text into the title label and makes that the title view; before the page first
    // appeared there is no label and the title view stays empty.
    void setTitle(std::string title) override;
    // The back item: "TN_nav_back" of the account bundle, sending popAction.
    void createLeftItem();
    void hiddenLeftBtn();
    // Leaves the page: dismisses the navigation controller when this is its only page, else pops.
    virtual void popAction();

    // A return closes the keyboard and adds no line break.
    bool textFieldShouldChangeCharactersInRange(plat::TextField& field, plat::TextRange range,
                                                const std::string& replacement) override;
    bool textFieldShouldBeginEditing(plat::TextField&) override { return true; }
    // The return key reaches fields here without a "\n" edit; it closes the keyboard the same way.
    bool textFieldShouldReturn(plat::TextField& field) override;
    void touchesBegan(const plat::TouchSet& touches, const plat::Event& event) override;

private:
    void navigationItemChanged();
    std::shared_ptr<plat::Label> titlelable_;
};
