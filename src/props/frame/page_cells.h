#pragma once
// The base cells every activity page of the mall stands on, and the page contract they share.
//
// A page is one table cell filling the single row of its window's content table. It is made by
// the table through `KXJHMakePageCell<T>` (construction, then `drawIt` once), gets `setUserInfo`,
// its bind and then `setEventHandlerBlock` on every display, and reports to the window only by
// cell events. The four bases differ only in their layout tables (which pieces, where, in which
// style, on which scale); the logic is one:
//
//   gift pages   KXRightViewCell (landscape)       KXPorContentGiftCell (portrait)   bind with index
//   mall pages   KXPropsRightBaseCell (landscape)  KXPorContentMallCell (portrait)   bind without
//
// Each base names its orientation in `kIsLandscape`, so a page template over either base picks its
// layout record and its orientation-only steps from the base it stands on.
//
// The bases' binds and `dayGiftImageClick` do nothing, so a base used by itself is an empty,
// transparent page. Pieces are made on first read and kept; sizes are on the 667 x 375 (or
// 375 x 667) canvas and scaled by the cell's own factor when applied. Main queue only.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "kit/role_model.h"
#include "platform/ui/button.h"
#include "platform/ui/font.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "props/core/countdown.h"
#include "props/frame/cell_event.h"
#include "props/frame/once_gate.h"
#include "props/frame/page_layout.h"
#include "props/requests/event_handle_view_model.h"
#include "props/requests/props_gifts_view_model.h"

// The data a window hands its pages: activity id text to activity model.
using KXJHActivityData = KXJHPropsGiftsViewModel::ActivityDict;

// The notice of an activity with nothing to list.
inline constexpr const char* kKXJHActivityEndedText = "此活动为限时活动，活动时间已结束。";

// A page's countdown key: its activity id, "-", then the page's own name for the countdown, so
// the window cancels it by the prefix "<id>-" when it reloads or leaves the entry.
std::string KXJHPageCountdownKey(const std::string& activityId, const std::string& name);

// A label of the pages, rows and pop-ups (of a label class of its own, when given): its font,
// size, colour and alignment.
template <class L = plat::Label>
std::shared_ptr<L> KXJHMakeLabel(const char* font, double size, plat::Color colour, plat::TextAlignment align) {
    auto label = std::make_shared<L>();
    label->setFont(plat::Font::named(font, size));
    label->setTextColor(colour);
    label->setTextAlignment(align);
    return label;
}

// A claim at the props server's `path`, one per tap: while the same claim is unanswered in `gate`
// a tap sends nothing. On success, on the main queue, the toast "领取成功"; on a lost answer the
// toast of the transport's text; either way then `send` with event 1 and the menu id, so the page
// shows what the server did. A refusal is told by the request layer and sends nothing. No role
// record sends nothing.
void KXJHClaimProp(KXJHOnceGate& gate, KXJHPropsGiftsViewModel& requests, const std::string& menuId,
                   const std::string& goodId, const std::string& remark, const std::string& path,
                   const std::shared_ptr<KXJSuperRoleModel>& info, KXJHEventHandlerBlock send);

struct KXJHPageLayout;

class KXJHActivityPageCell : public plat::TableViewCell {
public:
    // The shared pieces a base may have.
    enum class Piece {
        DayGift,
        TopTip,
        TitleLeftLine,
        Title,
        TitleBottomLine,
        Rule,
        Noset,
        BottomTip,
        CellContentImage,
        BottomBg,
        BottomTips,
    };

    ~KXJHActivityPageCell() override;

    // Builds and places the pieces of the layout table; pages call it first in their own.
    virtual void drawIt();
    // The daily free gift button's action; the base does nothing.
    virtual void dayGiftImageClick() {}

    // The layout factor of this cell (landscape or portrait rule, read at each call).
    double scale() const;
    double s(double x) const { return x * scale(); }
    plat::Rect s(const plat::Rect& r) const;

    // ---- Shared pieces --------------------------------------------------------------------------
    std::shared_ptr<plat::Label> nosetLabel();
    std::shared_ptr<plat::Button> dayGiftImage();
    // Where this base puts the daily gift (canvas units): while it can be claimed, and once taken.
    const kxjh_layout::DayGiftFrames& dayGiftFrames() const;

    // ---- Shared state -----------------------------------------------------------------------------
    const std::shared_ptr<KXJSuperRoleModel>& userInfo() const { return userInfo_; }
    void setUserInfo(std::shared_ptr<KXJSuperRoleModel> info) { userInfo_ = std::move(info); }
    const KXJHEventHandlerBlock& eventHandlerBlock() const { return eventHandlerBlock_; }
    void setEventHandlerBlock(KXJHEventHandlerBlock block) { eventHandlerBlock_ = std::move(block); }
    // The page's request object, made on first read and kept across binds.
    std::shared_ptr<KXJHPropsGiftsViewModel> viewModel();
    // The gate of the page's claims (one request per tap), kept across binds.
    const std::shared_ptr<KXJHOnceGate>& claimGate() const { return claimGate_; }

    // ---- The page contract, for pages ---------------------------------------------------------------
    // Sends a cell event when a handler is set; otherwise it goes nowhere.
    void sendEvent(long type, const KXJHCellEventData& data);
    // A block that sends the page's cell events while the page lives (it holds the page weakly),
    // for rows, panes and request answers.
    KXJHEventHandlerBlock eventSender();
    // The notice shows when the activity has nothing to list.
    void showActivityEnded(bool ended);
    // The daily gift from `day_gift_get`: 0 the gift art, enabled; anything else the taken art with
    // interaction off. `frame` (canvas units) replaces the button's frame when given.
    void showDayGift(std::int64_t dayGiftGet, std::optional<plat::Rect> frame = std::nullopt);
    // The daily free gift of `menuId`, claimed through `viewModel` for `userInfo`, one request per
    // tap. On success (a "200" listing prizes), on the main queue: taken art, disabled (at
    // `takenFrame` when given), to the front; the reward notice; then cell event 1 with the menu id.
    // A "200" listing nothing changes nothing; a refusal or a lost answer is told by a toast.
    void claimDayGift(const std::string& menuId, std::optional<plat::Rect> takenFrame = std::nullopt);
    // Arms `KXJHPageCountdownKey(menuId, name)`; `tick` gets each remaining second. When it runs
    // out, cell event 1 with `endData`, the menu id when not given (the page's state has ended).
    // Both hold the cell weakly.
    void armCountdown(const std::string& menuId, const std::string& name, double seconds,
                      std::function<void(double remaining)> tick,
                      std::optional<KXJHCellEventData> endData = std::nullopt);

protected:
    KXJHActivityPageCell(std::string reuseIdentifier, const KXJHPageLayout& layout);

    std::shared_ptr<plat::Label> labelPiece(Piece piece);
    std::shared_ptr<plat::ImageView> imagePiece(Piece piece);

private:
    template <class T>
    friend std::shared_ptr<T> KXJHMakePageCell(const std::string& reuseIdentifier);
    // The platform's cell set-up: no selection look, clear backgrounds, then `drawIt`.
    void initCell();
    // The reward pop-up of a claimed daily gift, with its items.
    void presentDayGiftReward(const KXJHItemsList& items);
    void placePieces();

    const KXJHPageLayout& layout_;
    std::map<Piece, std::shared_ptr<plat::View>> pieces_;
    std::shared_ptr<KXJSuperRoleModel> userInfo_;
    KXJHEventHandlerBlock eventHandlerBlock_;
    std::shared_ptr<KXJHPropsGiftsViewModel> viewModel_;
    std::shared_ptr<KXJHOnceGate> claimGate_ = KXJHOnceGate::create();
};

// Makes a page or base cell the way its content table does.
template <class T>
std::shared_ptr<T> KXJHMakePageCell(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<T>(reuseIdentifier);
    cell->initCell();
    return cell;
}

// ---- Gift pages (gift and discount windows) -----------------------------------------------------
class KXJHGiftPageCell : public KXJHActivityPageCell {
public:
    // event: the activity id text; data: the window's activity models; index: the window's tier
    // index. The base does nothing.
    virtual void binDataWithEvent(const std::string& event, const KXJHActivityData& data, long index);

    std::shared_ptr<plat::Label> titleLabel() { return labelPiece(Piece::Title); }
    std::shared_ptr<plat::Label> ruleLabel() { return labelPiece(Piece::Rule); }
    // The first rule text's label: at the top in landscape, near the bottom in portrait.
    virtual std::shared_ptr<plat::Label> tipLabel() = 0;

    // The envelope's three texts into tip, title and rule.
    void showActivityTexts(const std::string& rule1, const std::string& title, const std::string& rule2);

protected:
    using KXJHActivityPageCell::KXJHActivityPageCell;
};

class KXRightViewCell : public KXJHGiftPageCell {
public:
    explicit KXRightViewCell(std::string reuseIdentifier = "KXRightViewCell");
    PLAT_CLASS_NAME("KXRightViewCell")
    static constexpr bool kIsLandscape = true;

    std::shared_ptr<plat::ImageView> titleLeftLine() { return imagePiece(Piece::TitleLeftLine); }
    std::shared_ptr<plat::ImageView> titleBottomLine() { return imagePiece(Piece::TitleBottomLine); }
    std::shared_ptr<plat::Label> topTipLabel() { return labelPiece(Piece::TopTip); }
    std::shared_ptr<plat::Label> tipLabel() override { return topTipLabel(); }
};

class KXPorContentGiftCell : public KXJHGiftPageCell {
public:
    explicit KXPorContentGiftCell(std::string reuseIdentifier = "KXPorContentGiftCell");
    PLAT_CLASS_NAME("KXPorContentGiftCell")
    static constexpr bool kIsLandscape = false;

    std::shared_ptr<plat::Label> bottomTipLabel() { return labelPiece(Piece::BottomTip); }
    std::shared_ptr<plat::Label> tipLabel() override { return bottomTipLabel(); }

    // How a page with an inner tier list reports the tier picked.
    const KXJHSelectBlock& selectBlock() const { return selectBlock_; }
    void setSelectBlock(KXJHSelectBlock block) { selectBlock_ = std::move(block); }

private:
    KXJHSelectBlock selectBlock_;
};

// ---- Mall pages (props mall window) -----------------------------------------------------------
class KXJHMallPageCell : public KXJHActivityPageCell {
public:
    // event: the activity id text; data: the window's activity models. The base does nothing.
    virtual void binDataWithEvent(const std::string& event, const KXJHActivityData& data);

    // The request object of the turntable draws and claims, made on first read.
    std::shared_ptr<KXEventHandleViewModel> handleModel();

protected:
    using KXJHActivityPageCell::KXJHActivityPageCell;

private:
    std::shared_ptr<KXEventHandleViewModel> handleModel_;
};

class KXPropsRightBaseCell : public KXJHMallPageCell {
public:
    explicit KXPropsRightBaseCell(std::string reuseIdentifier = "KXPropsRightBaseCell");
    PLAT_CLASS_NAME("KXPropsRightBaseCell")
    static constexpr bool kIsLandscape = true;

    std::shared_ptr<plat::Label> topTipLabel() { return labelPiece(Piece::TopTip); }
    // The page-art area each mall page fills with its own image.
    std::shared_ptr<plat::ImageView> cellContentImage() { return imagePiece(Piece::CellContentImage); }
};

class KXPorContentMallCell : public KXJHMallPageCell {
public:
    explicit KXPorContentMallCell(std::string reuseIdentifier = "KXPorContentMallCell");
    PLAT_CLASS_NAME("KXPorContentMallCell")
    static constexpr bool kIsLandscape = false;

    std::shared_ptr<plat::ImageView> bottomBg() { return imagePiece(Piece::BottomBg); }
    std::shared_ptr<plat::Label> bottomTips() { return labelPiece(Piece::BottomTips); }
};

// ---- Page twins ---------------------------------------------------------------------------------
// A class name as a template argument.
template <std::size_t N>
struct KXJHClassName {
    consteval KXJHClassName(const char (&name)[N]) { std::copy_n(name, N, text); }
    char text[N]{};
};

// The concrete class of an activity page at one orientation: `Page` (a page template over one of
// the four bases) known by `Name`, which is also its default reuse identifier. `Args` are what the
// page's constructor takes after the identifier (the turntable's kind).
template <class Page, KXJHClassName Name, const auto&... Args>
class KXJHPageTwin final : public Page {
public:
    static constexpr const char* kClassName = Name.text;
    explicit KXJHPageTwin(std::string reuseIdentifier = kClassName) : Page(std::move(reuseIdentifier), Args...) {}
    std::string className() const override { return kClassName; }
};
