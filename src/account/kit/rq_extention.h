#pragma once
// UIColor(RQExtention): colours of the account screens written as hex text.
#include <cstdint>
#include <string_view>

#include "platform/ui/color.h"

namespace UIColorRQExtention {

// Trims white space and line ends and upper-cases; fewer than 6 characters give the clear
// colour; a leading "0X", then a leading "#" is dropped; exactly 6 characters left are read as
// red, green and blue pairs (each as far as it holds hex digits, 0 when it starts with another
// character) into an opaque colour; anything else is the clear colour.
plat::Color colorWithHexString(std::string_view text);
// Short for colorWithHexString in the screens' colour tables (`using UIColorRQExtention::hex;`).
inline plat::Color hex(std::string_view text) { return colorWithHexString(text); }

// 0xRRGGBB, each byte / 255, with the given alpha.
plat::Color fromHexValue(std::uint32_t hex, double alpha);
// 0xAARRGGBB: the alpha from the top byte when it is not 0, else opaque.
plat::Color fromHexValue(std::uint32_t hex);
// 0xRGB, each hex digit / 15, with the given alpha (opaque when not given).
plat::Color fromShortHexValue(std::uint32_t hex, double alpha = 1);

}  // namespace UIColorRQExtention
