#include "app/composition_root.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "account/centre/user_centre.h"
#include "account/helper/dwo_helper_btn.h"
#include "account/pay/alipay_client.h"
#include "account/pay/tn_su_ptb_vc.h"
#include "app/page/page_dialogs.h"
#include "channel/adapter/lib_kxjh_light_channel.h"
#include "channel/core_entity.h"
#include "channel/network_manager.h"
#include "channel/popups/enter_game_view.h"
#include "channel/popups/init_notice_view.h"
#include "channel/popups/notice_view.h"
#include "channel/popups/pay_view.h"
#include "channel/popups/user_protocol_alert_view.h"
#include "channel/skxjh_tool.h"
#include "kit/progress_view.h"
#include "platform/net/url_cache.h"
#include "platform/net/url_session.h"
#include "platform/ui/image_loader.h"
#include "props/activities/cabinet/cabinet_pages.h"
#include "props/activities/cabinet/sponsor_pages.h"
#include "props/activities/coinmall/coin_mall_pages.h"
#include "props/activities/cumulative/total_charge_pages.h"
#include "props/activities/luckycard/lucky_card_pages.h"
#include "props/activities/privilege/privilege_pages.h"
#include "props/activities/purchase/limit_buy_pop_view.h"
#include "props/activities/purchase/limit_time_pop_view.h"
#include "props/activities/purchase/pack_list_page.h"
#include "props/activities/purchase/time_limit_gift_page.h"
#include "props/activities/tapgame/tap_game_pages.h"
#include "props/activities/turntable/bug_turntable_pages.h"
#include "props/activities/turntable/turntable_pages.h"
#include "props/activities/welfare/holiday_pages.h"
#include "props/activities/welfare/online_welfare_pages.h"
#include "props/sdk/props_sdk.h"
#include "props/windows/windows_factory.h"

namespace {

// Remote images through the platform's URL loading: a GET that must succeed, with its bytes.
class URLSessionImageFetcher final : public plat::ImageFetcher {
public:
    void fetch(const std::string& url, std::function<void(plat::Result<std::vector<std::uint8_t>>)> done) override {
        plat::URLRequest request(url);
        request.requireSuccessStatus = true;
        auto task =
            plat::URLSession::shared()->dataTask(std::move(request), [done = std::move(done)](plat::URLResult result) {
                if (!result.ok() || !result.response) {
                    done(plat::Error{result.failureCode(), result.error ? result.error->message : "no reply"});
                    return;
                }
                const std::string& body = result.response->body;
                done(std::vector<std::uint8_t>(body.begin(), body.end()));
            });
        task->resume();
    }
};

}  // namespace

void installClientServices() {
    // Channel: its transport (tests may have put a double in place first) and its pop-ups.
    if (!SKXJHTool::transport()) SKXJHTool::setTransport(std::make_shared<SKXJHURLTransport>());
    KXJHInitNoticeView::installAsDefaultPresenter();
    ZIRCoreEntity::setConsentPresenter(KXUserProtocolAlerView::presenter());
    ZIRCoreEntity::setAgeNoticePresenter(KXJHNoticeView::presenter());
    ZIRCoreEntity::setEnterGamePresenter(KXJHEnterGameView::presenter());
    ZIRCoreEntity::setPayPresenter(KXJHPayView::presenter());
    // The props mall's door; set before the host registers so that it becomes its delegate.
    ZIRCoreEntity::setPropsSDK(KXPropsSDK::sharedInstance());

    // What the page and the transports show the player.
    KXJHOverlay::install(std::make_shared<KXJHHUDOverlay>());
    KXJHPageDialogs::install(std::make_shared<KXJHAlertPageDialogs>());

    // Remote art (wallet icons, mall tiles) with its disk cache beside the URL cache.
    auto& images = plat::ImageLoader::shared();
    images.setFetcher(std::make_shared<URLSessionImageFetcher>());
    images.setDiskCacheDirectory((plat::URLCache::cacheRoot() / "images").string());

    // The user centre shows the floating helper again when it closes.
    TNUserCentre::installHelperShow([] { DWOHelperBtn::show(); });
    // The wallet package: orders go to the system's URL opener as the wallet's address.
    AlipayClient::slot().install(std::make_shared<DesktopAlipayClient>());
    // The mall's views: the six mall windows over the frame's not-set-up notice.
    KXJHMallViewFactory::install();
    // The activity pages join the mall's content tables.
    KXJHRegisterTimeLimitGiftPages();
    KXJHRegisterPackListPages();
    KXJHRegisterPrivilegePages();
    KXJHRegisterTotalChargePages();
    KXJHRegisterOnlineWelfarePages();
    KXJHRegisterHolidayWelfarePages();
    KXJHRegisterCoinMallPages();
    KXJHRegisterLuckyCardPages();
    KXJHRegisterTapGamePages();
    KXJHRegisterCabinetPages();
    KXJHRegisterTurntablePages();
    KXJHRegisterSponsorPages();
    KXJHRegisterBugTurntablePages();
    // The scheduler's adverts join the frame.
    KXJHRegisterLimitTimePop();
    KXJHRegisterLimitBuyPop();
    // The centre opens the coin top-up by its scene name; the page lives with the pay part.
    TNSuPtbVC::registerScene();
    // The account service behind the channel core: sign-in window, pay sheet, sign-out, open-URL.
    ZIRCoreEntity::setLightChannel(libKXJHLightChannel::sharedInstance());
}

const std::vector<std::string>& clientServicesNotYetBuilt() {
    static const std::vector<std::string> names;
    return names;
}
