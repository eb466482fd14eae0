#pragma once
// The blur view. The painter cannot see what the shell's web views show behind the tree, so the
// effect is drawn as the style's frosted tint over whatever lies behind; subviews go into
// `contentView`, which fills the view.
#include <memory>

#include "platform/ui/view.h"

namespace plat {

// The platform's blur styles (2 is the dark one the product asks for).
enum class BlurEffectStyle { ExtraLight = 0, Light = 1, Dark = 2, Regular = 4, Prominent = 5 };

class VisualEffectView : public View {
public:
    explicit VisualEffectView(BlurEffectStyle style = BlurEffectStyle::Dark);
    std::string className() const override { return "UIVisualEffectView"; }

    BlurEffectStyle style() const { return style_; }
    void setStyle(BlurEffectStyle style);
    const std::shared_ptr<View>& contentView() const { return content_; }
    // The colour the effect is drawn with.
    Color tint() const;

    void layoutSubviews() override;
    void draw(GraphicsContext& context, const Rect& rect) const override;
    bool drawsContent() const override { return true; }

private:
    BlurEffectStyle style_;
    std::shared_ptr<View> content_;
};

}  // namespace plat
