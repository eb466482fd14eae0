/*
 * Builds ready-styled controls and leaves it to the form to add them to a view and connect their
 * actions. Each call makes a new control. The primary button and the eye both take their colour
 * from accent(), so a change of kAccent reaches both.
 */
#include "account/kit/form_parts.h"

#include "account/kit/rq_extention.h"

namespace TNFormParts {

plat::Color accent() { return UIColorRQExtention::colorWithHexString(kAccent); }

std::shared_ptr<plat::Label> heading(const std::string& title, double top, double fontSize) {
    auto label = std::make_shared<plat::Label>(plat::Rect{0, top, kWidth, 26});
    label->setText(title);
    label->setFont(plat::Font::boldSystemFont(fontSize));
    label->setTextColor(UIColorRQExtention::colorWithHexString("#222222"));
    label->setTextAlignment(plat::TextAlignment::Center);
    return label;
}

std::shared_ptr<plat::TextField> field(const plat::Rect& frame, const std::string& placeholder,
                                       plat::KeyboardType keyboard) {
    auto f = std::make_shared<plat::TextField>(frame);
    f->setPlaceholder(placeholder);
    f->setFont(plat::Font::systemFont(15));
    f->setTextColor(UIColorRQExtention::colorWithHexString("#222222"));
    f->setBackgroundColor(UIColorRQExtention::colorWithHexString("#F3F1FB"));
    // Half the height makes the ends round, 21 for a field 42 high. It is worked out once from the
    // frame passed in, so a later change of height needs a new radius.
    f->layer().setCornerRadius(frame.height() / 2);
    f->setLeftView(std::make_shared<plat::View>(plat::Rect{0, 0, 16, frame.height()}));
    f->setKeyboardType(keyboard);
    f->setReturnKeyType(plat::ReturnKeyType::Next);
    return f;
}

std::shared_ptr<plat::Button> primaryButton(const plat::Rect& frame, const std::string& title) {
    auto b = std::make_shared<plat::Button>(frame);
    b->setTitle(title);
    b->setTitleColor(plat::Color::whiteColor());
    b->titleLabel().setFont(plat::Font::boldSystemFont(17));
    b->setBackgroundColor(accent());
    b->layer().setCornerRadius(frame.height() / 2);
    return b;
}

std::shared_ptr<plat::Button> eyeButton(const std::shared_ptr<plat::TextField>& field, const char* accessibilityId) {
    const plat::Rect f = field->frame();
    // The frame is in the coordinates of the field's parent, so the eye belongs in that same
    // parent, and the field needs its final frame first. A field at (24, 100) of 252 × 42 puts the
    // eye at (224, 106), 44 × 30, ending 8 short of the field's right end.
    auto eye = std::make_shared<plat::Button>(plat::Rect{f.maxX() - 52, f.minY() + 6, 44, f.height() - 12});
    eye->setTitle("显示");
    eye->setTitle("隐藏", plat::control_state::Selected);
    eye->setTitleColor(accent());
    eye->titleLabel().setFont(plat::Font::systemFont(13));
    eye->setAccessibilityIdentifier(accessibilityId);
    // Changes the caller's field so that it matches the eye's unselected title, "显示".
    field->setSecureTextEntry(true);
    return eye;
}

}  // namespace TNFormParts
