#pragma once
// The pieces of the coin mall page (activity 9), each one class for both orientations, laid out
// by the status-bar orientation of the moment:
//   KXDayChildBtn           a milestone slot (three daily sign-ins, then the luxury pack) that
//                           shows its record's state and reports how far the progress fill goes;
//   KXJHShopGiftCoinCell    a shop row: the gift's title, its item tiles and the exchange button,
//                           which reports row event 4 to the page;
//   KXVoucherRecommendCell  a recommended game: its icon (played when it is a GIF) and name.
// Main queue only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/collection_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view.h"
#include "props/activities/coinmall/coin_mall_logic.h"
#include "props/frame/cell_event.h"
#include "props/frame/props_button.h"
#include "props/models/shop_models.h"

namespace kxjh_coin_mall {
// The design length of the progress bar; a slot's step is a third of it.
inline constexpr double kProgressLength = 265;
inline constexpr double kProgressStep = kProgressLength / 3;
// The slot of the luxury pack.
inline constexpr std::size_t kLuxurySlot = 3;
// A shop row's exchange, to its page: {"good_id": the gift's id}.
inline constexpr long kShopExchange = 4;
}  // namespace kxjh_coin_mall

class KXDayChildBtn final : public plat::Button {
public:
    KXDayChildBtn();
    PLAT_CLASS_NAME("KXDayChildBtn")

    void drawIt();
    // The look of `state` (0 not yet, 1 claimable, 2 taken) for slot `index` (0 to 3), and the
    // fill's width (design units) reported through `getProgressBlocks`. Other states change
    // nothing. The luxury slot reports the full bar once it is claimable or taken: by then the
    // three sign-ins are behind the player.
    void getGiftStauts(long state, std::size_t index);

    std::optional<KXJHShopCoinModel> coinModel;
    std::function<void(double width)> getProgressBlocks;
    std::shared_ptr<plat::ImageView> giftBg, statusBg;
    std::shared_ptr<plat::Label> statusLabel;
};

class KXJHShopGiftCoinCell final : public plat::TableViewCell {
public:
    // As the page's table makes it: no selection look, clear backgrounds, built.
    static std::shared_ptr<KXJHShopGiftCoinCell> create(const std::string& reuseIdentifier = "KXJHShopGiftCoinCell");
    explicit KXJHShopGiftCoinCell(std::string reuseIdentifier = "KXJHShopGiftCoinCell");
    PLAT_CLASS_NAME("KXJHShopGiftCoinCell")

    void drawIt();
    void binShopData(std::shared_ptr<KXJHShopGiftModel> model);
    void getBtnClick();
    // The item tooltip over the tapped tile.
    void clickFixedBtn(const std::shared_ptr<KXJHPropsButton>& sender);

    const std::shared_ptr<KXJHShopGiftModel>& listmodel() const { return listmodel_; }
    std::vector<std::shared_ptr<KXJHPropsButton>> tiles() const;
    KXJHEventHandlerBlock eventHandlerBlock;
    std::shared_ptr<plat::ImageView> contentBg;
    std::shared_ptr<plat::Label> titleLabel;
    std::shared_ptr<plat::ScrollView> scrollView;
    std::shared_ptr<plat::Button> getBtn;

private:
    std::shared_ptr<KXJHShopGiftModel> listmodel_;
};

class KXVoucherRecommendCell final : public plat::CollectionViewCell {
public:
    static constexpr const char* kPlaceholder = "ZIDUDIRE.bundle/gifts/voucher_reco_icon.png";

    explicit KXVoucherRecommendCell(std::string reuseIdentifier = "KXVoucherRecommendCell");
    PLAT_CLASS_NAME("KXVoucherRecommendCell")

    void drawIt();
    // A GIF address ("gif" anywhere in it) plays in `icon`; any other shows in `iconImge`.
    void binModel(const KXJHVoucherListModel& model);

    std::shared_ptr<plat::ImageView> contentBg;
    // The platform's image view plays a downloaded animated image by itself.
    std::shared_ptr<plat::ImageView> icon;
    std::shared_ptr<plat::ImageView> iconImge;
    std::shared_ptr<plat::Label> nameLabel;
};
