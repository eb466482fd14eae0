#pragma once
// The blur view: what lies behind it is blurred (by the painter for the tree, by the shell for the
// web views beneath), then the style's frosted tint goes on top; subviews go into `contentView`,
// which fills the view.
#include <memory>

#include "platform/ui/view.h"

namespace plat {

// The platform's blur styles (2 is the dark one the product asks for).
enum class BlurEffectStyle { ExtraLight = 0, Light = 1, Dark = 2, Regular = 4, Prominent = 5 };

class VisualEffectView : public View {
public:
    explicit VisualEffectView(BlurEffectStyle style = BlurEffectStyle::Dark);
    PLAT_CLASS_NAME("UIVisualEffectView")

    BlurEffectStyle style() const { return style_; }
    void setStyle(BlurEffectStyle style);
    const std::shared_ptr<View>& contentView() const { return content_; }
    // The colour drawn over the blurred backdrop.
    Color tint() const;
    // How far the backdrop is spread, in points (twice the Gaussian's standard deviation).
    static constexpr double kBlurRadius = 20;

    void layoutSubviews() override;
    void draw(GraphicsContext& context, const Rect& rect) const override;
    bool drawsContent() const override { return true; }

    // Slot for the painter's blurred backdrops kept between frames (main thread).
    mutable std::shared_ptr<void> painterHandle;

private:
    BlurEffectStyle style_;
    std::shared_ptr<View> content_;
};

}  // namespace plat
