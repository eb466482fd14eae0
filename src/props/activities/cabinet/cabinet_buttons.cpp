/*
 * Draws the cabinet's item buttons and the portrait prize tile. Each is built in two steps: the
 * constructor creates and frames the subviews once, then setModel() refills them whenever the
 * content changes. Item buttons take art and frames from a fixed layout table in design units,
 * multiplied by the scale of their orientation. Pictures go through one helper that loads or
 * clears them, so a button given a new record does not keep the old picture.
 */
#include "props/activities/cabinet/cabinet_buttons.h"

#include "props/activities/cabinet/activation_tier.h"

#include <algorithm>
#include <cmath>

#include "kit/scaling.h"
#include "platform/dispatch/thread_check.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/image_loader.h"
#include "platform/ui/text_engine.h"
#include "props/frame/mall_fonts.h"

namespace {

// A function-local static because the button stores a reference to its layout, not a copy; a
// temporary would leave that reference dangling. The frames are unscaled.
const KXJHResourceItemButton::Layout& landscapeLayout() {
    static const KXJHResourceItemButton::Layout layout{"mall",          {0, 0, 47.5, 47.5}, {28, 12, 40, 40},
                                                       {0, 52, 95, 30}, {0, 80, 95, 20},    false};
    return layout;
}
const KXJHResourceItemButton::Layout& portraitLayout() {
    // The badge's y of -2 starts it two units above the button's top edge.
    static const KXJHResourceItemButton::Layout layout{"portrait",      {48, -2, 45, 12}, {25, 15, 40, 40},
                                                       {0, 55, 98, 20}, {0, 72, 95, 22},  true};
    return layout;
}

// White text with a hard shadow one unit below, as the portrait list writes its texts.
plat::AttributedString embossed(const std::string& text, double size, plat::Color shadowColour) {
    plat::TextAttributes attributes;
    attributes.font = plat::Font::named(kxjh_font::kZhengHei, size);
    attributes.foregroundColor = plat::Color::whiteColor();
    attributes.shadow = plat::Shadow{{0, 1}, 0, shadowColour};
    return plat::AttributedString(text, attributes);
}

}  // namespace

void KXJHShowPicture(plat::ImageView& view, const std::string& address) {
    if (plat::ImageLoader::isLoadableAddress(address)) {
        view.setImageWithURL(address);
    } else {
        // Cancelling comes with clearing: a load still under way for the previous address could
        // otherwise finish later and put the old picture back.
        view.cancelImageLoad();
        view.setImage(nullptr);
    }
}

// ---- Item buttons ---------------------------------------------------------------------------------

KXJHResourceItemButton::KXJHResourceItemButton(const plat::Rect& frame, const Layout& layout)
    : plat::Button(frame, plat::ButtonType::Custom), layout_(layout) {}

double KXJHResourceItemButton::f() const {
    return layout_.portrait ? scaling::portraitScale() : scaling::landscapeScale();
}

// Has to run before setModel(), which uses these subviews without checking them; the concrete
// classes call it from their constructors.
void KXJHResourceItemButton::drawIt() {
    const double k = f();
    const std::string folder = std::string("ZIDUDIRE.bundle/") + layout_.folder + "/";
    setBackgroundImage(plat::Image::named(folder + "bg_reitem_normal"), plat::control_state::Normal);
    setBackgroundImage(plat::Image::named(folder + "bg_reitem_select"), plat::control_state::Selected);
    prop_getImg = std::make_shared<plat::ImageView>(plat::Image::named(folder + "getforfreetips"));
    prop_getImg->setHidden(true);
    icon = std::make_shared<plat::ImageView>();
    name = std::make_shared<plat::Label>();
    name->setNumberOfLines(0);
    name->setTextAlignment(plat::TextAlignment::Center);
    money = std::make_shared<plat::Label>();
    money->setTextAlignment(plat::TextAlignment::Center);
    // The portrait labels get no font or colour here because setModel() gives them attributed text
    // that carries both.
    if (!layout_.portrait) {
        name->setTextColor(plat::Color::rgb255(183, 97, 12));
        name->setFont(plat::Font::boldSystemFont(10 * k));
        money->setTextColor(plat::Color::rgb255(255, 253, 248));
        money->setFont(plat::Font::boldSystemFont(12 * k));
    }
    for (const auto& v : std::vector<std::shared_ptr<plat::View>>{prop_getImg, icon, name, money}) {
        // The subviews cover much of the button, so they ignore touches and let the button itself
        // receive them.
        v->setUserInteractionEnabled(false);
        addSubview(v);
    }
    prop_getImg->setFrame(scaling::scaled(layout_.badge, k));
    icon->setFrame(scaling::scaled(layout_.icon, k));
    name->setFrame(scaling::scaled(layout_.name, k));
    money->setFrame(scaling::scaled(layout_.money, k));
}

void KXJHResourceItemButton::setModel(std::shared_ptr<RPList> model) {
    PLAT_REQUIRE_MAIN_THREAD();
    model_ = std::move(model);
    // A null model goes through the same steps as a default record, so the previous item's title,
    // picture and badge do not stay behind.
    const RPList item = model_ ? *model_ : RPList{};
    KXJHShowPicture(*icon, item.prop_img);
    const std::string price = item.money + "元";
    if (layout_.portrait) {
        // The attributed text is built anew on every call, so its font sizes need the scale again.
        const double k = f();
        name->setAttributedText(embossed(item.title, 11 * k, plat::Color::rgb255(183, 97, 12)));
        money->setAttributedText(embossed(price, 12 * k, plat::Color::rgb255(126, 30, 24)));
    } else {
        name->setText(item.title);
        money->setText(price);
    }
    // Free to claim only while open and untaken; a bought, unclaimed item shows no badge.
    prop_getImg->setHidden(!(item.is_open == 1 && item.prop_get == 0));
}

KXResourceBtn::KXResourceBtn(const plat::Rect& frame) : KXJHResourceItemButton(frame, landscapeLayout()) { drawIt(); }
KXPorResourceBtn::KXPorResourceBtn(const plat::Rect& frame) : KXJHResourceItemButton(frame, portraitLayout()) {
    drawIt();
}

// ---- Prize tile -----------------------------------------------------------------------------------

KXPorPropsBtn::KXPorPropsBtn(const plat::Rect& frame) : plat::Button(frame, plat::ButtonType::Custom) { drawIt(); }

void KXPorPropsBtn::drawIt() {
    const double k = scaling::portraitScale();
    iconBg = std::make_shared<plat::ImageView>(plat::Image::named("ZIDUDIRE.bundle/portrait/bg_propsicon"));
    iconBg->setUserInteractionEnabled(false);
    iconBg->setFrame(scaling::scaled({3, 0, 46, 46}, k));
    icon = std::make_shared<plat::ImageView>();
    icon->setFrame(scaling::scaled({0, 0, 46, 46}, k));
    num = std::make_shared<plat::Label>();
    num->setNumberOfLines(0);
    num->layer().setCornerRadius(2 * k);
    num->setClipsToBounds(true);
    num->setTextColor(plat::Color::whiteColor());
    num->setBackgroundColor(plat::Color::rgb255(0, 0, 0, 0.3));
    num->setTextAlignment(plat::TextAlignment::Center);
    num->setFont(plat::Font::named(kxjh_font::kCuYuan, 8 * k));
    // A provisional frame; setModel() replaces it once the amount is known.
    num->setFrame(scaling::scaled({0, 0, 18, 10}, k));
    name = std::make_shared<plat::Label>();
    name->setNumberOfLines(0);
    name->setTextColor(plat::Color::rgb255(101, 80, 46));
    name->setTextAlignment(plat::TextAlignment::Center);
    name->setFont(plat::Font::named(kxjh_font::kCuYuan, 8 * k));
    name->setFrame(scaling::scaled({0, 46, 52, 10}, k));
    // The picture and amount sit inside the background view, so their frames count from its
    // corner, three units in from the tile's left edge, while the name is placed in the tile
    // itself.
    iconBg->addSubview(icon);
    iconBg->addSubview(num);
    addSubview(iconBg);
    addSubview(name);
}

void KXPorPropsBtn::setModel(std::shared_ptr<Items> model) {
    PLAT_REQUIRE_MAIN_THREAD();
    model_ = std::move(model);
    // Without a model the tile is filled from a default record, which replaces what the last prize
    // left.
    const Items record = model_ ? *model_ : Items{};
    const double k = scaling::portraitScale();
    KXJHShowPicture(*icon, record.icon);
    name->setText(record.name);
    const double h = std::ceil(plat::boundingSize(record.name, name->font(), {52 * k, 0}, true).height) + 2;
    num->setText(std::to_string(record.amount));
    // The amount badge hugs its text (44 points at most to measure in), never wider than the tile.
    const double w = std::ceil(plat::boundingSize(num->text(), num->font(), {44, 0}, true).width);
    // Six units of padding are added to the text width. At scale 1, text 14.2 wide rounds to 15
    // and gives a badge of 21. At scale 0.5, text 44 wide would need 47 but is held to 26.
    const double badge = std::min(w + 6 * k, 52 * k);
    name->setFrame({0, 46 * k, 46 * k, h});
    // The right edge stays at 45 units and the badge grows leftwards: a width of 21 at scale 1
    // puts its left edge at 24.
    num->setFrame({45 * k - badge, 34 * k, badge, 10 * k});
}
