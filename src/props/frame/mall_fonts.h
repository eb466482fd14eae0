#pragma once
// The font families the mall's art is lettered in, resolved by the text engine.

namespace kxjh_font {

inline constexpr const char* kYouShe = "YouSheBiaoTiHei";
inline constexpr const char* kCuYuan = "FZCuYuan-M03S";
inline constexpr const char* kKanHei = "FZLanTingKanHei-R-GBK";
inline constexpr const char* kZhengHei = "FZZhengHeiS-B-GB";
inline constexpr const char* kHeiH = "FZLanTingHeiS-H-GB";

}  // namespace kxjh_font
