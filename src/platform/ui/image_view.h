#pragma once
// Image views: an image drawn by the content mode (scale-to-fill by default; a resizable image
// keeps its caps), or an animated image played on the clock. Remote images come through the image
// loader: the placeholder shows at once, the image replaces it when it arrives, and a view that
// was given another address meanwhile ignores the late answer (reused cells show the right art).
#include <memory>
#include <string>

#include "platform/ui/image.h"
#include "platform/ui/view.h"

namespace plat {

class ImageView : public View {
public:
    ImageView();
    explicit ImageView(const Rect& frame);
    explicit ImageView(std::shared_ptr<Image> image);
    ~ImageView() override;
    PLAT_CLASS_NAME("UIImageView")

    const std::shared_ptr<Image>& image() const { return image_; }
    void setImage(std::shared_ptr<Image> image);
    const std::shared_ptr<Image>& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(std::shared_ptr<Image> image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool h);

    // Frame animation (the platform's animationImages); an animated image plays by itself.
    void setAnimationImages(std::vector<std::shared_ptr<Image>> images);
    void setAnimationDuration(double seconds);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const;

    // The image drawn now (highlighted, animation frame or plain).
    std::shared_ptr<Image> displayedImage() const;

    // ---- Remote images (through ImageLoader::shared()) ----
    // Shows the placeholder, then the image at the address once loaded. An address that is not
    // http(s) leaves the placeholder.
    void setImageWithURL(const std::string& url, std::shared_ptr<Image> placeholder = nullptr,
                         std::function<void(std::shared_ptr<Image>, bool ok)> completion = {});
    // The address asked for last (empty when the image was set directly).
    const std::string& imageURL() const { return url_; }
    // Whether the image asked for last is a remote one that has not arrived (an empty address, a
    // failed load or one still on its way); an image set directly since ends the wait.
    bool awaitsRemoteImage() const { return awaitsRemote_; }
    void cancelImageLoad();

    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;
    void draw(GraphicsContext& context, const Rect& rect) const override;
    bool drawsContent() const override { return displayedImage() != nullptr; }

private:
    void updateContinuousRedraw();
    std::shared_ptr<Image> image_;
    std::shared_ptr<Image> highlightedImage_;
    bool highlighted_ = false;
    std::vector<std::shared_ptr<Image>> animationImages_;
    double animationDuration_ = 0;
    bool animating_ = false;
    TimePoint animationStart_{};
    std::string url_;
    std::uint64_t loadToken_ = 0;
    bool awaitsRemote_ = false;
};

}  // namespace plat
