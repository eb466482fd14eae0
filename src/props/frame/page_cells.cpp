/*
 * Builds the common pieces of the activity pages from four constant layout tables, and gives the
 * pages their claims, events and countdowns. Each base cell hands its table to the shared base;
 * initCell then creates, places and styles the pieces the table lists, and later calls reach the
 * same pieces through the cell's piece map. Claims pass a gate that lets one request per key out
 * at a time, and their answers return to the main queue before touching views. What a page has to
 * tell its window goes through sendEvent, mostly as a refresh that makes the entry load again.
 */
#include "props/frame/page_cells.h"

#include <vector>

#include "kit/overlay.h"
#include "kit/scaling.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "platform/ui/text.h"
#include "props/core/network_manager.h"
#include "props/frame/common_gift_view.h"
#include "props/frame/page_layout.h"

// ---- Layout tables ------------------------------------------------------------------------------

// How a piece's frame is worked out from its row (canvas units, scaled by the cell's factor).
enum class KXJHFrameRule {
    Scaled,          // x, y, w, h
    ToContentRight,  // x, y, h; width: the content view's width at creation less x
    UnderTitle,      // x and y: the title's left edge and bottom edge + y; w, h
    UnderTitleTo,    // as UnderTitle, the width reaching to the right edge w
    ContentCorner,   // x: the content view's width less w, y: its height less h, both scaled;
                     // the size w x h unscaled
    InBottomBg,      // x, y, w, h inside the bottom panel
};

// The rule decides how the four numbers are read: the width is a plain width for Scaled, a right
// edge for UnderTitleTo, and not read at all for ToContentRight.
struct KXJHPieceRow {
    KXJHActivityPageCell::Piece piece;
    KXJHFrameRule rule;
    plat::Rect frame;
};

// Matched to a piece by labelPiece when the label is first made; later changes to a label are the
// page's own.
struct KXJHLabelStyle {
    KXJHActivityPageCell::Piece piece;
    const char* font;
    double size;  // scaled
    plat::Color colour;
    plat::TextAlignment alignment;
    int lines;  // 0: any number
};

// A Title row must stand before the rows placed under it, because placePieces walks the rows once
// and remembers the title's frame as it passes.
struct KXJHPageLayout {
    bool landscape;
    kxjh_layout::DayGiftFrames dayGift;
    std::vector<KXJHPieceRow> rows;  // in the order they are added (later ones lie above)
    std::vector<KXJHLabelStyle> labels;
};

namespace {

using Piece = KXJHActivityPageCell::Piece;
using Rule = KXJHFrameRule;
using plat::TextAlignment;

const plat::Color kBrown = plat::Color::rgb255(101, 80, 46);
const plat::Color kNoset = plat::Color::rgb255(136, 98, 69);
// All four tables copy this style while they are initialised, so it has to stay above them.
const KXJHLabelStyle kNosetStyle{Piece::Noset, "FZLanTingKanHei-R-GBK", 12, kNoset, TextAlignment::Left, 1};

// The daily gift on the pages of the gift windows and of the props mall.
const kxjh_layout::DayGiftFrames kGiftDayGiftLandscape{.open = {483, 307, 62, 60}, .taken = {478, 305, 68, 55}};
const kxjh_layout::DayGiftFrames kGiftDayGiftPortrait{.open = {313, 465, 62, 60}, .taken = {305, 470, 68, 55}};
const kxjh_layout::DayGiftFrames kMallDayGiftLandscape{.open = {456, 305, 52, 55}, .taken = {440, 305, 68, 55}};
const kxjh_layout::DayGiftFrames kMallDayGiftPortrait{.open = {313, 390, 52, 55}, .taken = {307, 390, 68, 55}};

// The rule text hangs from the title: the title ends at 63 + 25 = 88, so the text starts at y 90,
// and its right edge of 480 less the title's left 28 leaves it 452 wide.
const KXJHPageLayout kGiftLandscape{
    .landscape = true,
    .dayGift = kGiftDayGiftLandscape,
    .rows =
        {
            {Piece::DayGift, Rule::Scaled, kGiftDayGiftLandscape.open},
            {Piece::TopTip, Rule::Scaled, {12, 22, 533, 22}},
            {Piece::TitleLeftLine, Rule::Scaled, {20, 70, 2, 16}},
            {Piece::Title, Rule::ToContentRight, {28, 63, 0, 25}},
            {Piece::TitleBottomLine, Rule::Scaled, {28, 90, 125, 1}},
            {Piece::Rule, Rule::UnderTitleTo, {0, 2, 545 - 65, 40}},
            {Piece::Noset, Rule::Scaled, {150, 180, 480, 46}},
        },
    .labels =
        {
            {Piece::TopTip, "FZCuYuan-M03S", 12, kBrown, TextAlignment::Left, 1},
            {Piece::Title, "YouSheBiaoTiHei", 20, kxjh_ink::kTitle, TextAlignment::Left, 1},
            {Piece::Rule, "FZLanTingKanHei-R-GBK", 12, kBrown, TextAlignment::Left, 0},
            kNosetStyle,
        },
};

// The daily gift's x and y are zero because the corner rule reads only its size. The title ends at
// 15 + 30 = 45, which puts the rule text at y 57 and x 30.
const KXJHPageLayout kGiftPortrait{
    .landscape = false,
    .dayGift = kGiftDayGiftPortrait,
    .rows =
        {
            {Piece::DayGift, Rule::ContentCorner, {0, 0, 62, 60}},
            {Piece::BottomTip, Rule::Scaled, {22, 484, 320, 22}},
            {Piece::Title, Rule::Scaled, {30, 15, 150, 30}},
            {Piece::Rule, Rule::UnderTitle, {0, 12, 220, 40}},
            {Piece::Noset, Rule::Scaled, {80, 220, 260, 46}},
        },
    .labels =
        {
            {Piece::BottomTip, "FZLanTingKanHei-R-GBK", 10, kBrown, TextAlignment::Center, 0},
            {Piece::Title, "YouSheBiaoTiHei", 20, kxjh_ink::kTitle, TextAlignment::Center, 1},
            {Piece::Rule, "FZLanTingKanHei-R-GBK", 11, kBrown, TextAlignment::Left, 0},
            kNosetStyle,
        },
};

// CellContentImage has no art of its own here; the view is placed empty for a page to fill.
const KXJHPageLayout kMallLandscape{
    .landscape = true,
    .dayGift = kMallDayGiftLandscape,
    .rows =
        {
            {Piece::DayGift, Rule::Scaled, kMallDayGiftLandscape.open},
            {Piece::TopTip, Rule::Scaled, {15, 48, 150, 25}},
            {Piece::CellContentImage, Rule::Scaled, {10, 85, 445, 245}},
            {Piece::Noset, Rule::Scaled, {120, 180, 480, 46}},
        },
    .labels =
        {
            {Piece::TopTip, "FZLanTingHeiS-H-GB", 8, plat::Color::rgb255(218, 214, 211), TextAlignment::Left, 0},
            kNosetStyle,
        },
};

// The tips are placed relative to the bottom panel, so (32, 25) lands at (40, 386) on the page.
// The daily gift, from y 390 to 445, overlaps the panel, from 361 to 445, and must come after it
// to lie on top and receive taps.
const KXJHPageLayout kMallPortrait{
    .landscape = false,
    .dayGift = kMallDayGiftPortrait,
    .rows =
        {
            {Piece::BottomBg, Rule::Scaled, {8, 361, 365, 84}},
            {Piece::BottomTips, Rule::InBottomBg, {32, 25, 270, 40}},
            {Piece::DayGift, Rule::Scaled, kMallDayGiftPortrait.open},
            {Piece::Noset, Rule::Scaled, {80, 180, 260, 46}},
        },
    .labels =
        {
            {Piece::BottomTips, "FZZhengHeiS-B-GB", 9, plat::Color::rgb255(184, 93, 53), TextAlignment::Left, 0},
            kNosetStyle,
        },
};

// Null has two readers: imagePiece then makes an empty image view, and placePieces takes the piece
// for a label unless it is CellContentImage. A new image piece therefore needs its art here or an
// exception there.
const char* artOf(Piece piece) {
    switch (piece) {
        case Piece::TitleLeftLine:
            return "ZIDUDIRE.bundle/gifts/title_left_line";
        case Piece::TitleBottomLine:
            return "ZIDUDIRE.bundle/gifts/title_bottom_line";
        case Piece::BottomBg:
            return "ZIDUDIRE.bundle/portrait/bg_mallbottom";
        default:
            return nullptr;
    }
}

constexpr const char* kDayGiftArt = "ZIDUDIRE.bundle/gifts/img_float_gift";
constexpr const char* kDayGiftTakenArt = "ZIDUDIRE.bundle/mall/img_float_giftgeted";
constexpr const char* kNosetIcon = "ZIDUDIRE.bundle/gifts/voucher_reco_icon";

}  // namespace

// Id "12" and name "end" give "12-end", so countdowns of different entries, or of different names
// within one entry, have separate keys.
std::string KXJHPageCountdownKey(const std::string& activityId, const std::string& name) {
    return activityId + "-" + name;
}

// ---- The shared base ------------------------------------------------------------------------------

KXJHActivityPageCell::KXJHActivityPageCell(std::string reuseIdentifier, const KXJHPageLayout& layout)
    : plat::TableViewCell(std::move(reuseIdentifier)), layout_(layout) {}

KXJHActivityPageCell::~KXJHActivityPageCell() = default;

// Runs after construction, once a shared pointer owns the cell: drawing creates the daily gift
// button, whose target takes a weak reference that would be empty inside the constructor.
void KXJHActivityPageCell::initCell() {
    PLAT_REQUIRE_MAIN_THREAD();
    setSelectionStyle(plat::TableViewCellSelectionStyle::None);
    setBackgroundColor(plat::Color::clear());
    contentView()->setBackgroundColor(plat::Color::clear());
    drawIt();
}

void KXJHClaimProp(KXJHOnceGate& gate, KXJHPropsGiftsViewModel& requests, const std::string& menuId,
                   const std::string& goodId, const std::string& remark, const std::string& path,
                   const std::shared_ptr<KXJSuperRoleModel>& info, KXJHEventHandlerBlock send) {
    // Without a role there is nobody to claim for, so the tap ends here with no toast and no
    // ticket taken.
    if (!info) return;
    // The line breaks keep the parts apart: "a" with "bc" and "ab" with "c" would otherwise give
    // the same key and block each other.
    auto ticket = gate.begin(path + "\n" + goodId + "\n" + remark);
    if (!ticket) return;  // this claim's last tap is not answered yet
    // Success and failure share this handler and differ only in the toast's text; both ask for a
    // reload. It captures the ticket, so if the request drops both blocks unanswered, the last
    // copy going opens the key again.
    auto told = [menuId, send = std::move(send), ticket, hop = KXJHAnswerHop()](std::string text) {
        // The gate opens only once the reload is asked for, so no tap lands on the old state.
        hop.async([menuId, send, ticket, text = std::move(text)] {
            KXJHOverlay::sharedInstance()->showErrorToast(text);
            if (send) send(kxjh_cell_event::kRefresh, menuId);
            ticket->end();
        });
    };
    requests.getpropWithMenuID(
        menuId, goodId, remark, *info, path, [told](const plat::Json&) { told("领取成功"); },
        [told](const std::optional<std::string>& text) { told(KXJHFailureText(text)); });
}

const kxjh_layout::DayGiftFrames& KXJHActivityPageCell::dayGiftFrames() const { return layout_.dayGift; }

// The factor follows the cell's table and not the screen's present orientation, so all pieces of
// one page scale alike even if the device turns.
double KXJHActivityPageCell::scale() const {
    return layout_.landscape ? scaling::landscapeScale() : scaling::portraitScale();
}

plat::Rect KXJHActivityPageCell::s(const plat::Rect& r) const {
    const double f = scale();
    return {r.origin.x * f, r.origin.y * f, r.size.width * f, r.size.height * f};
}

// Makes the label on first use and returns the same one afterwards. The cast is unchecked, so a
// piece must be fetched through the same accessor each time: asking here for one that imagePiece
// made would treat an image view as a label. A piece with no style row keeps the label's defaults.
std::shared_ptr<plat::Label> KXJHActivityPageCell::labelPiece(Piece piece) {
    auto& slot = pieces_[piece];
    if (!slot) {
        auto label = std::make_shared<plat::Label>();
        for (const auto& style : layout_.labels) {
            if (style.piece != piece) continue;
            label->setFont(plat::Font::named(style.font, s(style.size)));
            label->setTextColor(style.colour);
            label->setTextAlignment(style.alignment);
            label->setNumberOfLines(style.lines);
        }
        slot = label;
    }
    return std::static_pointer_cast<plat::Label>(slot);
}

// Shares the map with labelPiece and follows the same rule of one accessor per piece.
std::shared_ptr<plat::ImageView> KXJHActivityPageCell::imagePiece(Piece piece) {
    auto& slot = pieces_[piece];
    if (!slot) {
        const char* art = artOf(piece);
        slot = std::make_shared<plat::ImageView>(art ? plat::Image::named(art) : nullptr);
    }
    return std::static_pointer_cast<plat::ImageView>(slot);
}

std::shared_ptr<plat::Label> KXJHActivityPageCell::nosetLabel() { return labelPiece(Piece::Noset); }

std::shared_ptr<plat::Button> KXJHActivityPageCell::dayGiftImage() {
    auto& slot = pieces_[Piece::DayGift];
    if (!slot) {
        auto button = std::make_shared<plat::Button>(plat::ButtonType::Custom);
        // The cell owns the button, so a strong reference in the button's target would keep both
        // alive for ever.
        std::weak_ptr<KXJHActivityPageCell> weak =
            std::static_pointer_cast<KXJHActivityPageCell>(weak_from_this().lock());
        button->addTarget(plat::control_event::TouchUpInside,
                          plat::weakly(weak, &KXJHActivityPageCell::dayGiftImageClick));
        slot = button;
    }
    return std::static_pointer_cast<plat::Button>(slot);
}

// Created at the first request and then kept, so a page that never claims makes none.
std::shared_ptr<KXJHPropsGiftsViewModel> KXJHActivityPageCell::viewModel() {
    if (!viewModel_) viewModel_ = KXJHPropsGiftsViewModel::create();
    return viewModel_;
}

void KXJHActivityPageCell::drawIt() {
    PLAT_REQUIRE_MAIN_THREAD();
    placePieces();
    // The notice: the icon lowered against the line, then the fixed text; hidden until a page
    // finds nothing to list.
    plat::AttributedString notice;
    // The icon is scaled like everything else: at a factor of 1.5 it is 69 points square and
    // lowered by 30.
    notice.append(plat::AttributedString::withAttachment(
        plat::TextAttachment{plat::Image::named(kNosetIcon), s(plat::Rect{0, -20, 46, 46})}));
    notice.append(kKXJHActivityEndedText);
    auto noset = nosetLabel();
    noset->setAttributedText(std::move(notice));
    noset->setHidden(true);
}

// Goes through the table once, top to bottom, adding each piece and setting its frame. Since the
// content view's size is read a single time at the start, frames that depend on it do not follow a
// later resize.
void KXJHActivityPageCell::placePieces() {
    const auto& content = contentView();
    const plat::Size created = content->bounds().size;
    plat::Rect title;
    for (const auto& row : layout_.rows) {
        // The accessor is chosen by piece: the gift is a button, pieces with art and
        // CellContentImage are image views, and the rest are labels.
        std::shared_ptr<plat::View> view = row.piece == Piece::DayGift ? std::shared_ptr<plat::View>(dayGiftImage())
                                           : artOf(row.piece) != nullptr || row.piece == Piece::CellContentImage
                                               ? std::shared_ptr<plat::View>(imagePiece(row.piece))
                                               : std::shared_ptr<plat::View>(labelPiece(row.piece));
        const plat::Rect& r = row.frame;
        plat::Rect frame;
        switch (row.rule) {
            case Rule::Scaled:
            // The arithmetic is the same as for Scaled; only the parent chosen further down
            // differs, which makes the numbers relative to the panel.
            case Rule::InBottomBg:
                frame = s(r);
                break;
            case Rule::ToContentRight:
                // The content width is already in points and is not scaled: at factor 1.25 and a
                // content width of 600, x 28 becomes 35 and the title gets 565.
                frame = {s(r.origin.x), s(r.origin.y), created.width - s(r.origin.x), s(r.size.height)};
                break;
            case Rule::UnderTitle:
                // The title's edges are already scaled, so only the row's own numbers go through
                // s.
                frame = {title.minX(), title.maxY() + s(r.origin.y), s(r.size.width), s(r.size.height)};
                break;
            case Rule::UnderTitleTo:
                // The width is a right edge less the title's left: at factor 1.25, 480 becomes
                // 600, and less 35 that leaves 565.
                frame = {title.minX(), title.maxY() + s(r.origin.y), s(r.size.width) - title.minX(), s(r.size.height)};
                break;
            case Rule::ContentCorner:
                frame = {s(created.width - r.size.width), s(created.height - r.size.height), r.size.width,
                         r.size.height};
                break;
        }
        if (row.rule == Rule::InBottomBg) {
            imagePiece(Piece::BottomBg)->addSubview(view);
        } else {
            content->addSubview(view);
        }
        view->setFrame(frame);
        // Until a title has been placed this rectangle is empty, and a row under it would be laid
        // out from the content view's corner.
        if (row.piece == Piece::Title) title = frame;
    }
}

// The block holds the page weakly, so inner views of the page can store it without keeping the
// page alive; once the page is gone, calling it does nothing.
KXJHEventHandlerBlock KXJHActivityPageCell::eventSender() {
    return plat::weakly(this, &KXJHActivityPageCell::sendEvent);
}

// With no handler set, the event is dropped.
void KXJHActivityPageCell::sendEvent(long type, const KXJHCellEventData& data) {
    if (eventHandlerBlock_) eventHandlerBlock_(type, data);
}

void KXJHActivityPageCell::showActivityEnded(bool ended) { nosetLabel()->setHidden(!ended); }

// Zero means the gift can still be taken; any other value shows the taken art and ignores taps.
// Without a frame the button stays where it was last put, which after a claim may be the taken
// place.
void KXJHActivityPageCell::showDayGift(std::int64_t dayGiftGet, std::optional<plat::Rect> frame) {
    auto button = dayGiftImage();
    const bool open = dayGiftGet == 0;
    button->setBackgroundImage(plat::Image::named(open ? kDayGiftArt : kDayGiftTakenArt));
    // Undoes the disabling in claimDayGift, since the same cell can be bound again to an entry
    // whose gift is open. Taps are governed by the interaction flag on the next line instead.
    button->setEnabled(true);
    button->setUserInteractionEnabled(open);
    if (frame) button->setFrame(s(*frame));
}

// Sends one claim at a time for the whole page, as the key does not contain the menu id. On
// success the button turns to its taken state, the reward is shown and the entry is refreshed; on
// failure the player is told and the entry is refreshed too.
void KXJHActivityPageCell::claimDayGift(const std::string& menuId, std::optional<plat::Rect> takenFrame) {
    PLAT_REQUIRE_MAIN_THREAD();
    auto ticket = claimGate_->begin("daymenu");
    if (!ticket) return;  // the last tap's claim is not answered yet
    auto weak = plat::weakFrom(*this);
    // A page without a role still sends, with an empty record, whereas KXJHClaimProp gives up in
    // that case.
    auto info = userInfo_ ? *userInfo_ : KXJSuperRoleModel{};
    const KXJHAnswerHop hop;
    viewModel()->dayGiftImageGetByMenuID(
        menuId, info,
        [weak, menuId, takenFrame, ticket, hop](const KXJHItemsList& items) {
            // The answer comes on the transport's queue; views are the main queue's.
            hop.async([weak, menuId, takenFrame, items, ticket] {
                // Ended before the page is looked up, so the key opens even when the page has
                // gone. No tap can slip in between, because the rest of this block runs on the
                // main queue without a break and disables the button.
                ticket->end();
                auto self = weak.lock();
                if (!self) return;
                auto button = self->dayGiftImage();
                button->setBackgroundImage(plat::Image::named(kDayGiftTakenArt));
                button->setEnabled(false);
                if (takenFrame) button->setFrame(self->s(*takenFrame));
                // Pieces added after the gift lie above it, so the taken art is raised or they
                // could cover it.
                if (auto parent = button->superview()) parent->bringSubviewToFront(button.get());
                self->presentDayGiftReward(items);
                self->sendEvent(kxjh_cell_event::kRefresh, menuId);
            });
        },
        [weak, menuId, ticket, hop](const std::optional<std::string>& text) {
            // Lost or refused, the gift may have been recorded: the entry shows what the server holds.
            hop.asyncUnlessCurrent([weak, menuId, ticket, told = KXJHFailureText(text)] {
                // The toast does not need the page, so the player hears of the failure even after
                // leaving it; only the refresh depends on the page being alive.
                KXJHShowErrorToast(told);
                if (auto self = weak.lock()) self->sendEvent(kxjh_cell_event::kRefresh, menuId);
                // Comes last so that the refresh has been asked for before another claim can
                // start.
                ticket->end();
            });
        });
}

void KXJHActivityPageCell::presentDayGiftReward(const KXJHItemsList& items) {
    auto reward = KXCommonGiftView::create();
    reward->binData(items);
    reward->show();
}

// Starts a countdown in the shared timer under the key of this entry and name. Both blocks hold
// the page weakly: after it goes, ticks and the end do nothing. The cell must already be owned by
// a shared pointer, or the weak reference is empty from the start.
void KXJHActivityPageCell::armCountdown(const std::string& menuId, const std::string& name, double seconds,
                                        std::function<void(double remaining)> tick,
                                        std::optional<KXJHCellEventData> endData) {
    std::weak_ptr<View> weak = weak_from_this();
    KXJHCountdown::shareInstance().time(
        seconds,
        [weak, tick = std::move(tick)](double remaining) {
            if (weak.lock() && tick) tick(remaining);
        },
        [weak, end = endData.value_or(KXJHCellEventData(menuId))](const std::string&) {
            if (auto self = std::static_pointer_cast<KXJHActivityPageCell>(weak.lock())) {
                self->sendEvent(kxjh_cell_event::kRefresh, end);
            }
        },
        KXJHPageCountdownKey(menuId, name));
}

// ---- Groups and the four bases -------------------------------------------------------------------

void KXJHGiftPageCell::binDataWithEvent(const std::string&, const KXJHActivityData&, long) {}

// The first rule goes to the tip label and the second to the text under the title, so swapping the
// arguments misplaces them without any error.
void KXJHGiftPageCell::showActivityTexts(const std::string& rule1, const std::string& title, const std::string& rule2) {
    tipLabel()->setText(rule1);
    titleLabel()->setText(title);
    ruleLabel()->setText(rule2);
}

// A bare base page ignores its entry and shows just the pieces drawn at creation, with the notice
// still hidden; page classes override this to fill them.
void KXJHMallPageCell::binDataWithEvent(const std::string&, const KXJHActivityData&) {}

std::shared_ptr<KXEventHandleViewModel> KXJHMallPageCell::handleModel() {
    if (!handleModel_) handleModel_ = std::make_shared<KXEventHandleViewModel>();
    return handleModel_;
}

// Here each of the four bases does no more than choose its table, and with it the scale factor,
// pieces and label styles of every page built on it.
KXRightViewCell::KXRightViewCell(std::string reuseIdentifier)
    : KXJHGiftPageCell(std::move(reuseIdentifier), kGiftLandscape) {}

KXPorContentGiftCell::KXPorContentGiftCell(std::string reuseIdentifier)
    : KXJHGiftPageCell(std::move(reuseIdentifier), kGiftPortrait) {}

KXPropsRightBaseCell::KXPropsRightBaseCell(std::string reuseIdentifier)
    : KXJHMallPageCell(std::move(reuseIdentifier), kMallLandscape) {}

KXPorContentMallCell::KXPorContentMallCell(std::string reuseIdentifier)
    : KXJHMallPageCell(std::move(reuseIdentifier), kMallPortrait) {}
