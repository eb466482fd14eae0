/*
 * Shows a plain, highlighted or animated image and fills itself from ImageLoader. displayedImage
 * chooses the picture at the moment of drawing, taking animation frames from the time since
 * animationStart_, so no frame index is stored; continuous redraw is kept on while isAnimating
 * holds. For remote images, url_ names the current request and loadToken_ allows its cancellation.
 */
#include "platform/ui/image_view.h"

#include <cmath>

#include "platform/ui/graphics.h"
#include "platform/ui/image_loader.h"

namespace plat {

ImageView::ImageView() { setDefaultUserInteraction(false); }

ImageView::ImageView(const Rect& frame) : View(frame) { setDefaultUserInteraction(false); }

ImageView::ImageView(std::shared_ptr<Image> image) : image_(std::move(image)) {
    setDefaultUserInteraction(false);
    if (image_) setFrame({0, 0, image_->size().width, image_->size().height});
}

// Withdraws the redraw request made under this pointer, which must not outlast the view.
ImageView::~ImageView() { setContinuousRedraw(this, false); }

void ImageView::updateContinuousRedraw() { setContinuousRedraw(this, isAnimating()); }

void ImageView::setImage(std::shared_ptr<Image> image) {
    // Cleared before the comparison, so setting the same image again still ends the wait for a
    // remote one.
    awaitsRemote_ = false;
    // Returning here also keeps a running animation from jumping back to its first frame.
    if (image == image_) return;
    image_ = std::move(image);
    if (image_ && image_->frames().size() > 1) animationStart_ = Clock::now();
    updateContinuousRedraw();
    setNeedsDisplay();
}

void ImageView::setHighlightedImage(std::shared_ptr<Image> image) {
    highlightedImage_ = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlighted(bool h) {
    highlighted_ = h;
    setNeedsDisplay();
}

void ImageView::setAnimationImages(std::vector<std::shared_ptr<Image>> images) {
    animationImages_ = std::move(images);
    setNeedsDisplay();
}

void ImageView::setAnimationDuration(double seconds) { animationDuration_ = seconds; }

void ImageView::startAnimating() {
    // A second call keeps the original start time, so the animation does not restart.
    if (animating_) return;
    animating_ = true;
    animationStart_ = Clock::now();
    updateContinuousRedraw();
    setNeedsDisplay();
}

void ImageView::stopAnimating() {
    animating_ = false;
    updateContinuousRedraw();
    setNeedsDisplay();
}

bool ImageView::isAnimating() const { return animating_ || (image_ && image_->frames().size() > 1); }

// Running animationImages_ win over the highlighted image, which wins over the view's own image,
// animated or not.
std::shared_ptr<Image> ImageView::displayedImage() const {
    auto pick = [&](const std::vector<std::shared_ptr<Image>>& frames, double duration) -> std::shared_ptr<Image> {
        if (frames.empty()) return nullptr;
        // Without a duration, frames run at 30 a second: 15 frames take 0.5 s.
        const double d = duration > 0 ? duration : frames.size() / 30.0;
        // The remainder makes the animation loop. With 4 frames over 2 s, 2.7 s after the start
        // gives 0.7, and 0.7 / 2 × 4 = 1.4 picks frame 1.
        const double t = std::fmod(std::max(0.0, toSeconds(Clock::now() - animationStart_)), d);
        // The cap keeps the index in range should rounding bring the quotient up to the frame
        // count.
        const auto i =
            std::min(frames.size() - 1, static_cast<std::size_t>(t / d * static_cast<double>(frames.size())));
        return frames[i];
    };
    if (animating_ && !animationImages_.empty()) return pick(animationImages_, animationDuration_);
    if (highlighted_ && highlightedImage_) return highlightedImage_;
    if (image_ && image_->frames().size() > 1) return pick(image_->frames(), image_->duration());
    return image_;
}

void ImageView::setImageWithURL(const std::string& url, std::shared_ptr<Image> placeholder,
                                std::function<void(std::shared_ptr<Image>, bool)> completion) {
    cancelImageLoad();
    // Set before loading starts, because an image in memory is answered inside loadImage and the
    // callback compares this address.
    url_ = url;
    setImage(std::move(placeholder));
    // Must follow setImage, which clears the flag.
    awaitsRemote_ = true;
    if (url.empty()) {
        if (completion) completion(nullptr, false);
        return;
    }
    // A weak pointer lets the view go while a download runs; the view must be owned by a
    // shared_ptr for the answer to reach it.
    std::weak_ptr<View> weak = weak_from_this();
    // When the answer comes at once, the callback has already run and the returned 0 leaves no
    // token to cancel.
    loadToken_ = ImageLoader::shared().loadImage(
        url, [weak, url, completion](std::shared_ptr<Image> image, std::optional<Error> error) {
            auto self = std::static_pointer_cast<ImageView>(weak.lock());
            if (!self || self->url_ != url) return;  // gone, or asked for another image since
            self->loadToken_ = 0;
            // On failure the placeholder stays and awaitsRemote_ remains true.
            if (image) self->setImage(image);
            if (completion) completion(image, !error && image);
        });
}

void ImageView::cancelImageLoad() {
    if (loadToken_) ImageLoader::shared().cancel(loadToken_);
    loadToken_ = 0;
}

Size ImageView::sizeThatFits(Size) const { return image_ ? image_->size() : Size{0, 0}; }

Size ImageView::intrinsicContentSize() const { return image_ ? image_->size() : Size{-1, -1}; }

void ImageView::draw(GraphicsContext& context, const Rect&) const {
    auto image = displayedImage();
    if (!image) return;
    const Rect b = bounds();
    // Resizable art always fills the view; its caps keep their size.
    const Rect dest = image->isResizable() ? b : contentModeRect(contentMode(), b, image->size());
    context.drawImage(*image, dest);
}

}  // namespace plat
