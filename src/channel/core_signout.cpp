// Sign-out, the three mall openers, the props mall's recharge request and the age badge.
#include <cctype>

#include "channel/channel_settings.h"
#include "channel/core_entity.h"
#include "channel/network_manager.h"
#include "kit/data_format.h"
#include "kit/scaling.h"
#include "platform/dispatch/dispatch.h"
#include "platform/dispatch/session.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/log.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

namespace {

// Pieces between commas, empty ones kept ("a,b," has three).
std::vector<std::string> splitAtCommas(const std::string& text) {
    // Starting with one empty piece means the result holds at least one entry: empty text gives
    // {""} and "0,20" gives {"0", "20"}. setAgeButton relies on the exact count.
    std::vector<std::string> parts(1);
    for (const char c : text) {
        if (c == ',')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

}  // namespace

// ---- Sign-out -------------------------------------------------------------------------------------------

void ZIRCoreEntity::clearSignInState() {
    // Shared by kxjh_logout and kxjhChannel_logOutCallBack, so a sign-out asked for by the game
    // and one reported by the channel leave the same empty state behind.
    isStartTimer = false;
    super_user_id.reset();
    roleModel.reset();
    payModel.reset();
    roleLevel.reset();
    // The next player's orders do not wait on this one's purchase, and no result of this one's
    // orders reaches the next one's page.
    purchase_.reset();
    accountPayResults_.clear();
    // Every answer, result block and screen of the signed-out player is bound to this session.
    plat::SignInSession::end();
}

// The state is dropped before the channel is told, so anything the channel answers from inside
// that call already finds no signed-in player. This path tells neither the host nor the props SDK;
// kxjhChannel_logOutCallBack does that.
void ZIRCoreEntity::kxjh_logout() {
    PLAT_REQUIRE_MAIN_THREAD();
    observeAction("logout");
    clearSignInState();
    lightChannel()->kxjhChannel_logout();
    plat::logInfo("channel", "kexo logout");
}

// The channel's text is ignored and the host gets a fixed "success". Clearing comes first, so a
// sign-in that the host starts from its callback is not wiped by this clear.
void ZIRCoreEntity::kxjhChannel_logOutCallBack(const std::string&) {
    clearSignInState();
    if (auto host = delegate()) host->logOutCallBack("success");
    if (auto props = propsSDK()) props->props_logout();
    plat::logInfo("channel", "kexo logOutCallBack");
}

// ---- Mall openers ----------------------------------------------------------------------------------------

void ZIRCoreEntity::kxjh_openGmShop() {
    PLAT_REQUIRE_MAIN_THREAD();
    // Each opener passes its own flag with the same two seconds, so one mall's guard does not hold
    // back another's. A refused call returns before observeAction and is not reported as an
    // action.
    if (!enterGuard(&ZIRCoreEntity::isOpenGiftProps, std::chrono::seconds(2))) return;
    observeAction("gift");
    if (auto props = propsSDK()) props->props_openPropsShop();
}

void ZIRCoreEntity::kxjh_openResourceStore() {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!enterGuard(&ZIRCoreEntity::isOpenHallProps, std::chrono::seconds(2))) return;
    observeAction("hall");
    if (auto props = propsSDK()) props->props_openResourceStore();
}

void ZIRCoreEntity::kxjh_openSuperDiscount() {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!enterGuard(&ZIRCoreEntity::isOpenDiscountProps, std::chrono::seconds(2))) return;
    observeAction("discount");
    if (auto props = propsSDK()) props->props_openSuperDiscount();
}

// The props mall's text is dropped; the host receives the fixed word "openChargeView" whatever was
// sent.
void ZIRCoreEntity::props_rechargeCallBack(const std::string&) {
    if (auto host = delegate()) host->rechargeCallBack("openChargeView");
}

// ---- Age badge -------------------------------------------------------------------------------------------

std::string ZIRCoreEntity::ageBadgeImageName(const std::string& age) {
    // The match is on exact text, so "08" or a missing setting falls through to the 16 badge.
    if (age == "8") return "ZIDUDIRE.bundle/age8";
    if (age == "12") return "ZIDUDIRE.bundle/age12";
    return "ZIDUDIRE.bundle/age16";
}

// Built on first use and then kept, so repeated setAgeButton calls move one button and its tap
// target is added once. The target holds the entity weakly, because the entity owns the button and
// a strong reference would keep both alive.
const std::shared_ptr<plat::Button>& ZIRCoreEntity::ageBtn() {
    if (!ageBtn_) {
        ageBtn_ = std::make_shared<plat::Button>(plat::ButtonType::Custom);
        std::weak_ptr<ZIRCoreEntity> weak = weak_from_this();
        ageBtn_->addTarget(plat::control_event::TouchUpInside, plat::weakly(weak, &ZIRCoreEntity::ageBtnClick));
    }
    return ageBtn_;
}

void ZIRCoreEntity::setAgeButton() {
    const std::vector<std::string> position = splitAtCommas(KXJHDataFormat::KXJHConfigText("position"));
    // Anything but exactly two pieces, side and top, leaves the badge as it was: not created if it
    // never existed, not moved if it did.
    if (position.size() != 2) return;
    const auto& button = ageBtn();
    button->setBackgroundImage(plat::Image::named(ageBadgeImageName(KXJHDataFormat::KXJHConfigText("age"))),
                               plat::control_state::Normal);

    auto& application = plat::Application::shared();
    const double factor =
        plat::isLandscape(application.statusBarOrientation()) ? scaling::landscapeScale() : scaling::portraitScale();
    const double width = 35 * factor;
    const double height = 55 * factor;
    const double screenWidth = plat::Screen::main().bounds().size.width;
    auto window = application.delegateWindow();
    double x = 0;
    if (plat::systemMajorVersion() >= 11) {
        const plat::EdgeInsets insets = window ? window->safeAreaInsets() : plat::EdgeInsets{};
        // "0" puts the badge at the left edge and any other text at the right, 2 points in. With a
        // 400-point screen, factor 1 and no insets, the right-hand x is 400 - 35 - 2 = 363.
        // Without a window the insets count as zero.
        x = position[0] == "0" ? insets.left : screenWidth - width - insets.right - 2;
    } else {
        x = position[0] == "0" ? 0 : screenWidth - width - 2;
    }
    // The top offset is scaled like the size, so "20" at factor 1.5 lands at y = 30.
    const double y = static_cast<double>(plat::textIntegerValue(position[1])) * factor;
    button->setFrame({x, y, width, height});

    if (!window) {
        plat::logWarning("channel", "age badge: no main window");
        return;
    }
    if (auto root = window->rootViewController()) {
        auto view = root->view();
        view->addSubview(button);
        // An already added badge may have been covered by later views, so it is raised again on
        // each call.
        view->bringSubviewToFront(button.get());
    } else {
        window->addSubview(button);
    }
}

void ZIRCoreEntity::ageBtnClick() {
    const std::string url = SKXJHChannelSettings::current().noticeBaseURL +
                            "/notice/index?game_id=" + KXJHVeyDataFormat::KXJHGetGameID() +
                            "&platform_id=" + platform_id;
    SKXJHNetworkManager::getWithURL(
        url, nullptr,
        [](const plat::Json& reply) {
            // The code is compared in its text form. Any other code ends here without a notice,
            // and the failure block below is silent too.
            if (plat::describeAt(reply, "code") != "200") return;
            const plat::Json* data = plat::findKey(reply, "data");
            // The presenter is looked up when the reply arrives, not at the tap. A reply without
            // "data" still reaches it, as a null value.
            if (auto present = ageNoticePresenter())
                present(data != nullptr ? *data : plat::Json());
            else
                plat::logError("channel", "age notice arrived but no presenter is installed");
        },
        [](const std::optional<std::string>&) {});
}
