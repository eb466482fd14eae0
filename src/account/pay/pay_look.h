#pragma once
// The colours and the plain label the pay sheet, its voucher picker and its result notice share.
// Main thread.
#include <memory>

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/label.h"

namespace TNPayLook {

inline const plat::Color kTextDark = plat::Color::rgb255(51, 51, 51);
inline const plat::Color kPriceRed = plat::Color::rgb255(244, 80, 62);
inline const plat::Color kPayBlue = plat::Color::rgb255(48, 146, 246);

// A label in the system font of `size`, bold when asked, in `color`.
inline std::shared_ptr<plat::Label> makeLabel(double size, const plat::Color& color, bool bold = false) {
    auto label = std::make_shared<plat::Label>();
    label->setFont(bold ? plat::Font::boldSystemFont(size) : plat::Font::systemFont(size));
    label->setTextColor(color);
    return label;
}

}  // namespace TNPayLook
