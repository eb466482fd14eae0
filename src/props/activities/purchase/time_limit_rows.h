#pragma once
// The time-limited gift rows: one pack a row (its name strip, a strip of gift tiles and a buy
// button), the gift tile, and the pop-up the player picks optional gifts from. The tiles show the
// pack's fixed gifts, a plus sign, then either its optional gifts or the pick slots (tags 100,
// 101, ...) filled through the pop-up. Picks live in the pack (`temporaryDic`), so a reused row
// rebuilds everything from the pack it is given. Layout by the status-bar orientation of the
// moment; sizes on the 667 x 375 (375 x 667) canvas, scaled. Main queue only.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kit/pop_presenter.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view.h"
#include "props/frame/cell_event.h"
#include "props/frame/props_button.h"
#include "props/models/activity_payloads.h"

// A pack's picks: slot key ("100", "101", ...) to the picked record.
using KXJHPickTable = std::map<std::string, std::shared_ptr<Optional_Gift>>;

// The first pick slot's tag; slot j is tagged 100 + j and keyed by that number as text.
inline constexpr long kKXJHFirstSlotTag = 100;

inline constexpr const char* kKXJHNothingLeftToPick = "暂无多余的自选道具可选";
inline constexpr const char* kKXJHPickFirst = "请先选择自选道具";

// The gift tile of the rows and of the pick pop-up.
class KXJHFixButton : public KXJHPropsButton {
public:
    // Made at the frame and built for the orientation of the moment.
    static std::shared_ptr<KXJHFixButton> create(const plat::Rect& frame);
    explicit KXJHFixButton(const plat::Rect& frame);
    PLAT_CLASS_NAME("KXJHFixButton")

    void drawIt();
    // Shows the record (null: an empty slot); the tile holds the very record, whose `state`
    // decides the look: 1, 2 gift; 4 gift under the mask; anything else the plus art, no count.
    void setModel(std::shared_ptr<Fixed_Gift> model);
    // Lays the tile out at the pop-up's size (landscape geometry, portrait factor).
    void bindModel(const std::shared_ptr<Fixed_Gift>& model);
    const std::shared_ptr<Fixed_Gift>& giftModel() const { return gift_; }
    // The record's state, 0 for an empty slot.
    std::int64_t state() const { return gift_ ? gift_->state : 0; }

private:
    // Name under the icon at `width`, the count at the icon's lower right (`right`, `y`).
    void layoutTexts(double f, double width, double numCap, double right, double y);
    std::shared_ptr<Fixed_Gift> gift_;
};

// The pick pop-up: a three-column grid of the offered gifts; a tap closes it and hands the gift
// to `chooseBlock`, the close button closes it without a pick. Made once per row and reused.
class KXJHOptionalGiftView : public plat::View {
public:
    using ChooseBlock = std::function<void(const std::shared_ptr<Optional_Gift>& gift)>;

    static std::shared_ptr<KXJHOptionalGiftView> create();
    PLAT_CLASS_NAME("KXJHOptionalGiftView")

    void drawIt();
    // The offer (each record's state becomes 2) and its tiles.
    void setGiftArray(std::vector<std::shared_ptr<Optional_Gift>> gifts);
    const std::vector<std::shared_ptr<Optional_Gift>>& giftArray() const { return giftArray_; }
    ChooseBlock chooseBlock;

    // Cover, box and close button on the key window.
    void show();
    // They leave; nothing is reported.
    void dissmiss();
    // The tapped tile's gift: they leave, then `chooseBlock` gets it.
    void ClickFixView(const KXJHFixButton& tile);

    std::shared_ptr<plat::ImageView> giftView() const { return giftView_; }
    std::shared_ptr<plat::ScrollView> scrollView() const { return scrollView_; }
    std::shared_ptr<plat::Button> closeBtn() const { return closeBtn_; }
    std::shared_ptr<plat::Button> coverView() const { return presenter_.coverView(); }
    // The tiles, in offer order.
    std::vector<std::shared_ptr<KXJHFixButton>> tiles() const;

private:
    void close(std::shared_ptr<Optional_Gift> chosen);

    std::vector<std::shared_ptr<Optional_Gift>> giftArray_;
    std::shared_ptr<plat::ImageView> giftView_;
    std::shared_ptr<plat::ScrollView> scrollView_;
    std::shared_ptr<plat::Button> closeBtn_;
    KXJHPopPresenter presenter_;
};

// One pack.
class KXTimeLimitChildCell : public plat::TableViewCell {
public:
    using SelectBlock = std::function<void(const KXJHPickTable& picks)>;

    // Made as the inner list makes it: no selection look, clear backgrounds, built.
    static std::shared_ptr<KXTimeLimitChildCell> create(const std::string& reuseIdentifier);
    explicit KXTimeLimitChildCell(std::string reuseIdentifier);
    PLAT_CLASS_NAME("KXTimeLimitChildCell")

    void drawIt();
    // Name, buy button and the tile strip from the pack.
    void binData(std::shared_ptr<TLList> pack);
    const std::shared_ptr<TLList>& listModel() const { return listModel_; }

    SelectBlock selectBlock;
    KXJHEventHandlerBlock eventHandlerBlock;

    // The tile actions and the buy.
    void clickFixedBtn(const std::shared_ptr<KXJHFixButton>& tile);
    void buyBtnClick();

    // The remarks of a buy: the pack's id, then "|" and each pick's mid in slot order.
    static std::string remarksFor(const TLList& pack);
    // How many tiles a pack shows: fixed gifts plus the pick slots or the optional gifts. The
    // slot count comes from the server and is bounded by the optional gifts there are.
    static std::size_t tileCount(const TLList& pack);

    std::shared_ptr<plat::ImageView> titleBgImage() const { return titleBgImage_; }
    std::shared_ptr<plat::Label> giftNameLabel() const { return giftNameLabel_; }
    std::shared_ptr<plat::Button> buyBtn() const { return buyBtn_; }
    std::shared_ptr<plat::View> fixView() const { return fixView_; }
    std::shared_ptr<plat::ImageView> bgPorView() const { return bgPorView_; }
    // The row's pick pop-up, made on first use.
    std::shared_ptr<KXJHOptionalGiftView> propsView();
    // The tiles of the strip, in order.
    std::vector<std::shared_ptr<KXJHFixButton>> tiles() const;

private:
    void showTip(const std::shared_ptr<KXJHFixButton>& tile);
    void openPicker(const std::shared_ptr<KXJHFixButton>& tile);

    std::shared_ptr<TLList> listModel_;
    std::shared_ptr<plat::ImageView> titleBgImage_;
    std::shared_ptr<plat::Label> giftNameLabel_;
    std::shared_ptr<plat::Button> buyBtn_;
    std::shared_ptr<plat::View> fixView_;
    std::shared_ptr<plat::ImageView> bgPorView_;
    std::shared_ptr<KXJHOptionalGiftView> propsView_;
};
