#pragma once
// Small pieces many mall pages draw: a tier button in its state, the activity number of a menu
// id, accented money lines and the caption box of the amount or time lines. Main queue only.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/text_engine.h"
#include "props/kit/tier_state.h"

// A label whose text keeps clear of its frame's sides by `left` and `right` points: its frame
// lies on art with a rim, and the text is to stay on the art's face, cut short there if need be.
class KXJHInsetLabel final : public plat::Label {
public:
    KXJHInsetLabel(double left, double right) : left_(left), right_(right) {}
    void draw(plat::GraphicsContext& context, const plat::Rect& rect) const override;
    // The layout drawn: the label's own at the width between the insets.
    std::shared_ptr<const plat::TextLayout> insetLayout() const;

private:
    double left_, right_;
};

// A centred label of several lines whose lines are made as even as they can be, so a wrapped
// line does not leave a lone word or character below a full one ("白银/一档", not "白银一/档").
// Its frame stays. The even layout is worked out once for each of the label's own layouts (made
// again whenever text, style or size change), not on every draw.
class KXJHEvenLinesLabel final : public plat::Label {
public:
    void draw(plat::GraphicsContext& context, const plat::Rect& rect) const override;

private:
    struct Even {
        std::shared_ptr<const plat::TextLayout> layout;
        plat::Size size;  // the width it was wrapped to, and its height
    };
    // The text wrapped evenly, or none where the label's own layout is drawn.
    std::optional<Even> evenLayout(const plat::TextLayout& layout) const;

    // The label's layout the even one was worked out for (held, so a new one is never taken for it).
    mutable std::shared_ptr<const plat::TextLayout> measured_;
    mutable std::optional<Even> even_;
};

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
