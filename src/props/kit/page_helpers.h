#pragma once
// Small pieces many mall pages draw: a tier button in its state, the activity number of a menu
// id, accented money lines and the caption box of the amount or time lines. Main queue only.
#include <memory>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/text_engine.h"
#include "props/kit/tier_state.h"

// Shows a control state on a tier button at title size `fontSize` (scaled).
void KXJHApplyTierButton(plat::Button& button, const KXJHTierButton& state, double fontSize);

// The activity number of a menu id ("6" -> 6; anything else 0).
long KXJHActivityNumber(const std::string& menuId);
// `prefix`, then `accent` standing out in red RGB(242, 66, 66) (or `accentColour`), then
// `suffix`, all in `font` on brown RGB(85, 53, 61).
plat::AttributedString KXJHAccentedText(const std::string& prefix, const std::string& accent, const std::string& suffix,
                                        const plat::Font& font,
                                        plat::Color accentColour = plat::Color::rgb255(242, 66, 66));
// "已经充值：%@元" (activity 3) or "累计充值：%@元", the amount and 元 in red.
plat::AttributedString KXJHMoneyLine(long activity, const std::string& total, const plat::Font& font);
// An image view of the named art; `touches`: it takes the taps on it, so none reach what lies under.
std::shared_ptr<plat::ImageView> KXJHArtView(const char* name, bool touches = false);
// A caption box of the amount or time lines: the strip art at `frame` in `parent`, holding a
// right-aligned red label (`label`) at `labelFrame` in "FZCuYuan-M03S" of `fontSize`.
std::shared_ptr<plat::ImageView> KXJHMakeCaptionBox(plat::View& parent, const plat::Rect& frame,
                                                    const plat::Rect& labelFrame, double fontSize,
                                                    std::shared_ptr<plat::Label>& label);
