#pragma once
// The prize tooltip: a bubble with the prize's title ("name * amount") and description, sized to
// its texts, and the protocol by which a page shows it over a tapped tile: one bubble per host,
// placed beside the tile and kept inside the page, removed 3 s after its tap. Sizes follow the
// factor of the status-bar orientation when it binds. Main queue only.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"
#include "props/models/activity_payloads.h"
#include "props/models/shop_models.h"

class KXFloatTipView : public plat::View {
public:
    // How long a shown bubble stays.
    static constexpr double kShowSeconds = 3.0;
    // The bug turntable's prizes: the title is the name alone.
    static constexpr long kTypeNameOnly = 15;

    // Built (`drawIt`).
    static std::shared_ptr<KXFloatTipView> create();
    KXFloatTipView();
    PLAT_CLASS_NAME("KXFloatTipView")

    void drawIt();
    // Call before `setModel` for it to count.
    void setType(long type) { type_ = type; }
    long type() const { return type_; }
    // Binds a prize or a coin-shop gift and sizes the bubble; the view's frame becomes the
    // bubble's, at the origin (the caller places it).
    void setModel(const Items& model);
    void setCoinmodel(const KXJHShopCoinModel& coinmodel);
    const std::optional<Items>& model() const { return model_; }
    const std::optional<KXJHShopCoinModel>& coinmodel() const { return coinmodel_; }

    std::shared_ptr<plat::ImageView> floatBg() const { return floatBg_; }
    std::shared_ptr<plat::Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<plat::Label> descLabel() const { return descLabel_; }

    // ---- Showing ----------------------------------------------------------------------------------
    // The portrait host: the open window of `windowClass` among the subviews of the application
    // delegate's window, then of its root view controller's view; the last match; null when none.
    static std::shared_ptr<plat::View> portraitHost(const std::string& windowClass);
    // Landscape hosts of a tile inside a page's inner list, as each page names its own: the
    // activity page holding it (`PageCell`), the page's content view (`PageContent`) or the
    // window's content table the page fills (`ContentTable`); null outside a page.
    enum class PageLevel { ContentTable, PageCell, PageContent };
    static std::shared_ptr<plat::View> pageHost(const plat::View& tile, PageLevel level = PageLevel::PageContent);
    // Where a bubble of `size` goes for a tile at `tile` (in the host's coordinates). Landscape:
    // right of the tile by 55, its bottom at most at 367. Portrait: at the tile, inside 375 x 667,
    // then up and left by `offset` (20, 40 or 55 as the page says). Canvas numbers, scaled.
    static plat::Rect placement(bool landscape, const plat::Rect& tile, plat::Size size, double offset);
    // Removes the host's bubbles, binds a new one (`bind` calls setType/setModel/setCoinmodel),
    // places it by the tile `sender` in the current orientation and adds it to the host; it is
    // removed 3 s later. Null (and nothing shown) without a host or sender.
    static std::shared_ptr<KXFloatTipView> showTip(const std::shared_ptr<plat::View>& host, const plat::View* sender,
                                                   const std::function<void(KXFloatTipView&)>& bind, double offset);

private:
    void layoutTexts(const std::string& title, const std::string& desc);

    long type_ = 0;
    std::optional<Items> model_;
    std::optional<KXJHShopCoinModel> coinmodel_;
    std::shared_ptr<plat::ImageView> floatBg_;
    std::shared_ptr<plat::Label> titleLabel_;
    std::shared_ptr<plat::Label> descLabel_;
};
