#pragma once
// The spinning activity indicator: twelve spokes turning on the clock while animating; hidden
// when stopped unless told otherwise.
#include "platform/ui/view.h"

namespace plat {

enum class ActivityIndicatorStyle { WhiteLarge = 0, White = 1, Gray = 2 };

class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
    ~ActivityIndicatorView() override;
    PLAT_CLASS_NAME("UIActivityIndicatorView")

    ActivityIndicatorStyle style() const { return style_; }
    void setStyle(ActivityIndicatorStyle style);
    // The spokes' colour (the style's colour until set).
    Color color() const;
    void setColor(std::optional<Color> color);
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool h);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }

    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override { return sizeThatFits({}); }
    void draw(GraphicsContext& context, const Rect& rect) const override;
    bool drawsContent() const override { return true; }

private:
    ActivityIndicatorStyle style_;
    std::optional<Color> color_;
    bool hidesWhenStopped_ = true;
    bool animating_ = false;
    TimePoint start_{};
};

}  // namespace plat
