/*
 * Draws the rows and column titles of the online welfare grid, with text that shrinks to fit its
 * box. A row is built once by `drawIt`, with its reward tiles hidden, and `binData` then shows,
 * fills or hides them for each model it is given. It also keeps the model, because the claim
 * button reads the `tid` from it when tapped. The landscape and portrait rows are one class with
 * two layout constants. The tooltip helper at the end serves these tiles and those of other pages
 * that call it.
 */
#include "props/activities/welfare/online_welfare_rows.h"

#include "kit/scaling.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/foundation/json.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/text_engine.h"
#include "props/core/props_windows.h"
#include "props/frame/float_tip_view.h"
#include "props/frame/mall_fonts.h"
#include "props/frame/page_layout.h"

namespace {

using scaling::scaled;

}  // namespace

// Measures are in unscaled points; `drawIt` multiplies them by `factor()`.
struct KXJHOnlineRowLayout {
    bool landscape;
    double width;       // the row's content
    double titleWidth;  // the threshold cell
    double columnX0;    // separator 0; the separators step by `columnStep`
    double columnStep;
    double tileX0;  // tile 0; tiles step like the separators
    double tileWidth;
    plat::Rect button;
    const char* buttonTitle;
    const char* liveArt;
    const char* spentArt;
    plat::Color spentTitle;
};

namespace {

// Tile i stands just right of separator i: for i = 2 the separator is at 48 + 128 = 176 and the
// tile at 54 + 128 = 182. The button ends at 373 + 75 = 448, inside the width of 458.
const KXJHOnlineRowLayout kLandscapeRow{
    .landscape = true,
    .width = 458,
    .titleWidth = 48,
    .columnX0 = 48,
    .columnStep = 64,
    .tileX0 = 54,
    .tileWidth = 62,
    .button = {373, 25, 75, 26},
    .buttonTitle = "一键领取",
    .liveArt = "ZIDUDIRE.bundle/gifts/time_btn_normal",
    .spentArt = "ZIDUDIRE.bundle/gifts/time_btn_disabled",
    .spentTitle = kxjh_ink::kButtonBrown,
};
// The button is only 36 wide, so its title carries its own line break. Here the tiles touch, being
// as wide as their step of 50.
const KXJHOnlineRowLayout kPortraitRow{
    .landscape = false,
    .width = 325,
    .titleWidth = 38,
    .columnX0 = 38,
    .columnStep = 50,
    .tileX0 = 36,
    .tileWidth = 50,
    .button = {287, 14, 36, 48},
    .buttonTitle = "一键\n领取",
    .liveArt = "ZIDUDIRE.bundle/portrait/online_btn_normal",
    .spentArt = "ZIDUDIRE.bundle/portrait/online_btn_disabled",
    .spentTitle = plat::Color::rgb255(85, 84, 84),
};

// "累计在线\n<minutes>分钟" with the number in red.
plat::AttributedString thresholdText(const std::string& minutes, const plat::Font& font) {
    plat::TextAttributes plain;
    plain.font = font;
    plain.foregroundColor = plat::Color::rgb255(114, 68, 11);
    // Copied after the font is set, so both parts share one font and differ in colour alone.
    plat::TextAttributes loud = plain;
    loud.foregroundColor = plat::Color::rgb255(251, 53, 53);
    plat::AttributedString text("累计在线\n", plain);
    text.append(minutes, loud);
    text.append("分钟", plain);
    return text;
}

std::shared_ptr<plat::View> whiteView(const plat::Rect& frame) {
    auto view = std::make_shared<plat::View>(frame);
    view->setBackgroundColor(plat::Color::whiteColor());
    return view;
}

}  // namespace

double KXJHFittingFontSize(const std::string& text, const char* font, double size, plat::Size box, bool wraps) {
    // With wrapping the width is given and only the height can overflow. Without it the text is
    // measured unbounded and both sides are compared, so lines break only where the text has a
    // break.
    auto fits = [&](double points) {
        const plat::Font face = plat::Font::named(font, points);
        if (wraps) return plat::boundingSize(text, face, {box.width, 0}, true).height <= box.height;
        const plat::Size whole = plat::boundingSize(text, face, {0, 0}, true);
        return whole.width <= box.width && whole.height <= box.height;
    };
    // Each try is 5% smaller than the last. From 10 the sizes are 10, 9.5, 9.025 and so on down to
    // about 5.13, 14 tries at most.
    for (double points = size; points > size / 2; points *= 0.95) {
        if (fits(points)) return points;
    }
    // Half the size is the floor and is returned without measuring, so very long text may still
    // exceed the box.
    return size / 2;
}

// ---- Column header label --------------------------------------------------------------------------

KXOWMenuView::KXOWMenuView(const plat::Rect& frame) : plat::View(frame) {
    // The views start without a frame; `layoutSubviews` gives them one.
    marginBg = whiteView({});
    addSubview(marginBg);
    menuLabel = std::make_shared<plat::Label>();
    menuLabel->setNumberOfLines(0);
    menuLabel->setTextAlignment(plat::TextAlignment::Center);
    menuLabel->setTextColor(plat::Color::rgb255(122, 91, 64));
    addSubview(menuLabel);
}

void KXOWMenuView::setTitle(const std::string& title) {
    menuLabel->setText(title);
    // The font size depends on the text, so a new title needs a new layout pass; otherwise it
    // would keep the size fitted to the old one.
    setNeedsLayout();
}

void KXOWMenuView::layoutSubviews() {
    const bool landscape = KXJHIsLandscapeNow();
    const plat::Size size = bounds().size;
    marginBg->setFrame({0, 0, 2, size.height});
    // The frame is set before the font, because the fitting below reads the label's bounds.
    menuLabel->setFrame({2, 0, size.width - 2, size.height - 2});
    const double points = landscape ? 11 * scaling::landscapeScale() : 10 * scaling::portraitScale();
    menuLabel->setFont(plat::Font::named(
        kxjh_font::kYouShe,
        KXJHFittingFontSize(menuLabel->text(), kxjh_font::kYouShe, points, menuLabel->bounds().size, false)));
}

// ---- Rows -----------------------------------------------------------------------------------------

KXJHOnlineRowState KXJHOnlineRowStateOf(const OTMenu_InfoList& row) {
    // For three rules, one open and taken, one open and one closed, the result is 3 columns, 2
    // open and 1 taken.
    KXJHOnlineRowState state;
    for (const auto& rule : row.pay_rules) {
        ++state.columns;
        // A null rule has been counted as a column by now, but it is neither open nor taken. A
        // taken mark on a rule that is not open is not counted either.
        if (!rule || rule->is_open != 1) continue;
        ++state.open;
        if (rule->is_get == 1) ++state.taken;
    }
    return state;
}

KXJHOnlineRowCell::KXJHOnlineRowCell(std::string reuseIdentifier, const KXJHOnlineRowLayout& layout)
    : plat::TableViewCell(std::move(reuseIdentifier)), layout_(layout) {}

KXOWChildCell::KXOWChildCell(std::string reuseIdentifier)
    : KXJHOnlineRowCell(std::move(reuseIdentifier), kLandscapeRow) {}
KXPorOWChildCell::KXPorOWChildCell(std::string reuseIdentifier)
    : KXJHOnlineRowCell(std::move(reuseIdentifier), kPortraitRow) {}

double KXJHOnlineRowCell::factor() const {
    // Follows the row's own layout, not the current orientation, so text fitted in `binData` uses
    // the same factor as the frames made in `drawIt`.
    return layout_.landscape ? scaling::landscapeScale() : scaling::portraitScale();
}

// Run it once, before the first `binData`, which uses the views made here, and only on a row held
// by a shared pointer, which `shared_from_this` requires.
void KXJHOnlineRowCell::drawIt() {
    PLAT_REQUIRE_MAIN_THREAD();
    const double f = factor();
    const auto& L = layout_;
    setSelectionStyle(plat::TableViewCellSelectionStyle::None);
    setBackgroundColor(plat::Color::clear());
    contentView()->setBackgroundColor(plat::Color::rgb255(246, 222, 157));

    contentBg = std::make_shared<plat::View>(scaled({0, 0, L.width, 78}, f));
    contentView()->addSubview(contentBg);
    titleBg = std::make_shared<plat::View>(scaled({0, 0, L.titleWidth, 78}, f));
    titleBg->setBackgroundColor(plat::Color::rgb255(251, 205, 85));
    contentBg->addSubview(titleBg);
    titleLabel = std::make_shared<plat::Label>(scaled({0, 0, L.titleWidth, 78}, f));
    titleLabel->setNumberOfLines(0);
    titleLabel->setTextAlignment(plat::TextAlignment::Center);
    titleLabel->setFont(plat::Font::named(kxjh_font::kYouShe, 10 * f));
    titleLabel->setTextColor(kxjh_ink::kIdle);
    titleBg->addSubview(titleLabel);

    std::weak_ptr<KXJHOnlineRowCell> weak = std::static_pointer_cast<KXJHOnlineRowCell>(shared_from_this());
    for (std::size_t i = 0; i < kColumns; ++i) {
        const double step = L.columnStep * static_cast<double>(i);
        // Separators are 76 high and stop where the white rule at the bottom begins; that rule
        // fills the last 2 of the row's 78.
        marginArray[i] = whiteView(scaled({L.columnX0 + step, 0, 2, 76}, f));
        marginArray[i]->setHidden(true);
        contentBg->addSubview(marginArray[i]);
        auto tile = KXJHPropsButton::create(scaled({L.tileX0 + step, 12, L.tileWidth, 66}, f));
        tile->setHidden(true);
        // Weak, because the tile stores this handler and would otherwise keep itself alive.
        std::weak_ptr<KXJHPropsButton> weakTile = tile;
        tile->addTarget(plat::control_event::TouchUpInside, [weak, weakTile](plat::Control&) {
            if (auto self = weak.lock()) self->clickFixedBtn(weakTile.lock());
        });
        contentBg->addSubview(tile);
        listArray[i] = tile;
    }

    getBtn = std::make_shared<plat::Button>(plat::ButtonType::Custom);
    getBtn->setFrame(scaled(L.button, f));
    getBtn->titleLabel().setFont(plat::Font::named(kxjh_font::kYouShe, 12 * f));
    // Zero lifts the line limit, which the two-line portrait title needs.
    getBtn->titleLabel().setNumberOfLines(0);
    getBtn->titleLabel().setTextAlignment(plat::TextAlignment::Center);
    getBtn->setTitle(std::string(L.buttonTitle));
    getBtn->addTarget(plat::control_event::TouchUpInside, plat::weakly(weak, &KXJHOnlineRowCell::getBtnClick));
    contentView()->addSubview(getBtn);
    bottomRule = whiteView(scaled({0, 76, L.width, 2}, f));
    contentView()->addSubview(bottomRule);
}

void KXJHOnlineRowCell::binData(std::shared_ptr<OTMenu_InfoList> model) {
    PLAT_REQUIRE_MAIN_THREAD();
    listmodel_ = std::move(model);
    const OTMenu_InfoList row = listmodel_ ? *listmodel_ : OTMenu_InfoList{};
    // This must be the same text that `thresholdText` builds, since the size is measured on it and
    // then used for the coloured version.
    const std::string lines = "累计在线\n" + row.online_times + "分钟";
    // Fitting starts from the full size at each bind, so a reused row grows back after a long
    // number.
    const double points =
        KXJHFittingFontSize(lines, kxjh_font::kYouShe, 10 * factor(), titleLabel->bounds().size, false);
    titleLabel->setAttributedText(thresholdText(row.online_times, plat::Font::named(kxjh_font::kYouShe, points)));

    const bool live = KXJHOnlineRowStateOf(row).claimable();
    // Touch, title colour and artwork change together, and a row with nothing to claim does not
    // react to taps.
    getBtn->setUserInteractionEnabled(live);
    getBtn->setTitleColor(live ? plat::Color::whiteColor() : layout_.spentTitle);
    getBtn->setBackgroundImage(plat::Image::named(live ? layout_.liveArt : layout_.spentArt));

    // Tile i always shows the reward of column i, under its column's title: a rule without an
    // item leaves its own tile empty rather than shifting the later rewards (and their taken
    // marks) under the wrong column.
    for (std::size_t i = 0; i < kColumns; ++i) {
        const auto rule = i < row.pay_rules.size() ? row.pay_rules[i] : nullptr;
        // The separator follows the number of rules and the tile follows the item. With three
        // rules and no item in the middle one, separators 0 to 2 show but only tiles 0 and 2.
        marginArray[i]->setHidden(i >= row.pay_rules.size());
        const auto& tile = listArray[i];
        if (!rule || !rule->items) {
            tile->setHidden(true);
            continue;
        }
        tile->setHidden(false);
        if (layout_.landscape) {
            tile->setModel(*rule->items);
        } else {
            tile->bindModel(*rule->items);
        }
        // Set at each bind in both directions, so a reused tile loses the mark of the row it
        // showed before.
        tile->maskingIcon()->setHidden(rule->is_get == 0);
    }
}

void KXJHOnlineRowCell::getBtnClick() {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!eventHandlerBlock) return;
    // Without a bound model the id is sent as an empty string.
    eventHandlerBlock(kxjh_welfare_event::kOnlineClaim,
                      plat::Json{{"good_id", listmodel_ ? listmodel_->tid : std::string()}});
}

void KXJHOnlineRowCell::clickFixedBtn(const std::shared_ptr<KXJHPropsButton>& sender) {
    PLAT_REQUIRE_MAIN_THREAD();
    KXJHShowGiftTileTip(sender, 55);
}

void KXJHShowGiftTileTip(const std::shared_ptr<KXJHPropsButton>& tile, double offset, KXFloatTipView::PageLevel level) {
    // A tap handler passes null when its tile is already gone, and a tile that was never given an
    // item has nothing to show.
    if (!tile || !tile->model()) return;
    // Only landscape uses `level` to find the host; portrait looks it up by the name of the gifts
    // window.
    const auto host = KXJHIsLandscapeNow() ? KXFloatTipView::pageHost(*tile, level)
                                           : KXFloatTipView::portraitHost(kxjh_views::kGiftsPortrait);
    // The item is copied into the callback, so the tip does not depend on the tile keeping its
    // model.
    KXFloatTipView::showTip(
        host, tile.get(), [item = *tile->model()](KXFloatTipView& tip) { tip.setModel(item); }, offset);
}
