#pragma once
// The look the account forms share (sign-in pages, real-name forms, the user centre's phone and
// password forms): the accent colour, the rounded input field, the filled primary button and the
// eye that shows a password in the clear. Main thread.
#include <memory>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/color.h"
#include "platform/ui/label.h"
#include "platform/ui/text_input.h"

namespace TNFormParts {

inline constexpr const char* kAccent = "#6137E7";
plat::Color accent();
// The forms' width, their side margin and a field's height.
inline constexpr double kWidth = 300;
inline constexpr double kSide = 24;
inline constexpr double kFieldHeight = 42;
// The form's title: bold, centred across the form's width at `top`, in the forms' dark text.
std::shared_ptr<plat::Label> heading(const std::string& title, double top, double fontSize);
// A rounded field of the frame with its placeholder and keyboard; return key "Next".
std::shared_ptr<plat::TextField> field(const plat::Rect& frame, const std::string& placeholder,
                                       plat::KeyboardType keyboard);
// A filled button in the accent colour, corners half its height.
std::shared_ptr<plat::Button> primaryButton(const plat::Rect& frame, const std::string& title);
// "显示" / "隐藏" (selected) at the right end of `field`, whose text starts hidden (secure entry);
// the form connects its own show-or-hide action.
std::shared_ptr<plat::Button> eyeButton(const std::shared_ptr<plat::TextField>& field, const char* accessibilityId);

}  // namespace TNFormParts
