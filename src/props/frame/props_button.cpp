/*
 * Draws one prize as a tile and refits it to each prize it is given. drawIt() builds the child
 * views and gives them fonts and first frames; setModel() and bindModel() then each pick a set of
 * layout numbers and pass them to bind(), which writes the texts, measures them and replaces the
 * name and amount frames. The accessors create their view on first use, so code that reads a field
 * such as `num_` directly relies on the accessor having run before it.
 */
#include "props/frame/props_button.h"

#include <cmath>

#include "kit/scaling.h"
#include "platform/dispatch/thread_check.h"
#include "platform/ui/application.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/image_loader.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_engine.h"
#include "props/frame/mall_fonts.h"

namespace {

// Measures the label's present text in its present font, so both must be set before the call.
double measuredHeight(const plat::Label& label, double width) {
    return plat::boundingSize(label.text(), label.font(), {width, 0}, true).height;
}

}  // namespace

// The constructor alone leaves the tile without child views; drawIt() adds them.
std::shared_ptr<KXJHPropsButton> KXJHPropsButton::create(const plat::Rect& frame) {
    auto tile = std::make_shared<KXJHPropsButton>(frame);
    tile->drawIt();
    return tile;
}

KXJHPropsButton::KXJHPropsButton(const plat::Rect& frame) : plat::Button(frame, plat::ButtonType::Custom) {}

std::shared_ptr<plat::ImageView> KXJHPropsButton::iconBg() {
    if (!iconBg_) {
        iconBg_ = std::make_shared<plat::ImageView>(plat::Image::named("ZIDUDIRE.bundle/gifts/time_ptopsbg"));
        // The tile itself is the button, so the square over it must not take the touches.
        iconBg_->setUserInteractionEnabled(false);
    }
    return iconBg_;
}

std::shared_ptr<plat::ImageView> KXJHPropsButton::icon() {
    if (!icon_) icon_ = std::make_shared<plat::ImageView>();
    return icon_;
}

std::shared_ptr<plat::Label> KXJHPropsButton::num() {
    if (!num_) {
        num_ = std::make_shared<plat::Label>();
        num_->setNumberOfLines(0);
        num_->setClipsToBounds(true);
        num_->layer().setCornerRadius(2);
        num_->setTextColor(plat::Color::whiteColor());
        num_->setBackgroundColor(plat::Color::white(1, 0.3));
        num_->setTextAlignment(plat::TextAlignment::Center);
    }
    return num_;
}

std::shared_ptr<plat::Label> KXJHPropsButton::name() {
    if (!name_) {
        name_ = std::make_shared<plat::Label>();
        name_->setNumberOfLines(0);
        name_->setTextColor(plat::Color::rgb255(101, 80, 46));
        name_->setTextAlignment(plat::TextAlignment::Center);
    }
    return name_;
}

std::shared_ptr<plat::ImageView> KXJHPropsButton::maskingIcon() {
    if (!maskingIcon_) {
        maskingIcon_ = std::make_shared<plat::ImageView>(plat::Image::named("ZIDUDIRE.bundle/gifts/time_gift_masking"));
    }
    return maskingIcon_;
}

void KXJHPropsButton::drawIt() {
    PLAT_REQUIRE_MAIN_THREAD();
    const double f = scaling::currentScale();
    addSubview(iconBg());
    iconBg_->addSubview(icon());
    iconBg_->addSubview(num());
    // Added last inside the square, so that once shown it covers both the icon and the amount.
    iconBg_->addSubview(maskingIcon());
    addSubview(name());
    // The square leaves 8 on each side of a 56-wide tile: 8 + 40 + 8.
    iconBg_->setFrame({8 * f, 0, 40 * f, 40 * f});
    icon_->setFrame({4 * f, 4 * f, 32 * f, 32 * f});
    num_->setFrame({0, 28 * f, 37 * f, 10 * f});
    maskingIcon_->setFrame({0, 0, 40 * f, 40 * f});
    name_->setFrame({0, 40 * f, 50 * f, 10 * f});
    // Both fonts have to be in place before the first bind(), which measures the texts with them.
    name_->setFont(plat::Font::named(kxjh_font::kCuYuan, 8 * f));
    num_->setFont(plat::Font::named(kxjh_font::kCuYuan, 8 * f));
    maskingIcon_->setHidden(true);
}

void KXJHPropsButton::setModel(const Items& model) {
    const double f = scaling::currentScale();
    // The name is measured in its orientation's width but always laid out 56 wide.
    const double measure = (plat::isLandscape(plat::Application::shared().statusBarOrientation()) ? 50 : 56) * f;
    bind(model, {f, measure, 0, 56 * f, 1, 44 * f, 10 * f});
}

void KXJHPropsButton::bindModel(const Items& model) {
    const double f = scaling::portraitScale();
    // The portrait name box starts 2 in and is measured and laid out in the same 48 width, so its
    // lines break where the measurement said.
    bind(model, {f, 48 * f, 2 * f, 48 * f, 5, 44, 10});
}

void KXJHPropsButton::bind(const Items& model, const BindLayout& layout) {
    PLAT_REQUIRE_MAIN_THREAD();
    const double f = layout.factor;
    // Until the first bind, model() is an empty optional.
    model_ = model;
    num()->setHidden(false);
    // An empty name marks an empty slot and clears the icon, even if the model carries an address.
    // The amount is still written below.
    showIcon(model.icon, !model.name.empty());
    name()->setText(model.name);
    // Rounded up so that a fraction of a point does not cut the last line; a measured 17.3 with an
    // extra of 1 gives 19.
    const double hn = std::ceil(measuredHeight(*name_, layout.nameMeasure)) + layout.nameExtra;
    num_->setText(std::to_string(model.amount));
    const double wn = std::ceil(plat::boundingSize(num_->text(), num_->font(), {layout.numMeasure, 0}, true).width);
    // The box is the text plus 6 of padding, at most 40. With a factor of 1 and a text 12 wide it
    // is 18 wide and starts at 34 - 12 = 22, so it ends at 40, the square's right edge. The cap is
    // reached when the text is 34 wide.
    const double numWidth = wn + 6 * f >= 40 * f ? 40 * f : wn + 6 * f;
    name_->setFrame({layout.nameX, 40 * f, layout.nameWidth, hn});
    num_->setFrame({34 * f - wn, 28 * f, numWidth, layout.numHeight});
}

void KXJHPropsButton::showIcon(const std::string& address, bool item) {
    if (!item) {
        // A load begun for the tile's previous prize could otherwise finish later and put its
        // picture into the emptied slot.
        icon()->cancelImageLoad();
        icon()->setImage(nullptr);
        return;
    }
    // Only web addresses are fetched: an icon text naming a file or another scheme shows nothing.
    // Either way an item's tile asked for its picture (the catalogue tells one that never comes).
    icon()->setImageWithURL(plat::ImageLoader::isLoadableAddress(address) ? address : std::string());
}
