/*
 * Gives the user centre's pages their shared ways in and out. Leaving a page dismisses its
 * navigation controller and then brings back the floating helper through a replaceable callback,
 * while addresses go either to the system, after a scheme check, or to a pushed web page.
 * registerScenes fills the shared scene registry with page and cell factories, and pushWebPage
 * calls it first, so it works even when nobody has registered them yet. The small view builders
 * attach what they create to its parent or leave that to the caller.
 */
#include "account/centre/user_centre.h"

#include <cctype>
#include <memory>

#include "account/centre/tn_activity_vc.h"
#include "account/centre/tn_gift_vc.h"
#include "account/centre/tn_ping_views.h"
#include "account/centre/tn_server_vc.h"
#include "account/centre/tn_su_bang_view.h"
#include "account/centre/tn_su_bill_vc.h"
#include "account/centre/tn_su_coupon_vc.h"
#include "account/centre/tn_su_forget_view.h"
#include "account/centre/tn_su_jie_view.h"
#include "account/centre/tn_su_order_vc.h"
#include "account/centre/tn_su_strategy_vc.h"
#include "account/centre/tn_su_sub_name_vc.h"
#include "account/centre/tn_su_user_vc.h"
#include "account/centre/tn_su_web_vc.h"
#include "account/centre/tn_user_msg_vc.h"
#include "account/centre/tn_welfare_vc.h"
#include "account/core/share_vale.h"
#include "account/kit/derir_scenes.h"
#include "account/kit/tn_color.h"
#include "account/signin/signin_scenes.h"
#include "platform/dispatch/thread_check.h"
#include "platform/foundation/log.h"
#include "platform/foundation/service_slot.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"

namespace TNUserCentre {
namespace {

// The default is a callable that logs, so showing the helper before its owner has installed
// anything does no harm.
plat::ServiceSlot<std::function<void()>> helperShowSlot{
    "floating helper",
    [] { return std::function<void()>([] { plat::logInfo("account", "no floating helper to show"); }); }};

bool isWebAddress(std::string_view address) {
    const auto colon = address.find(':');
    if (colon == std::string_view::npos) return false;
    std::string scheme(address.substr(0, colon));
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a char of a non-ASCII address can have.
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return (scheme == "http" || scheme == "https") && address.substr(colon).rfind("://", 0) == 0 &&
           address.size() > colon + 3;
}

}  // namespace

void installHelperShow(std::function<void()> show) { helperShowSlot.install(std::move(show)); }

void showHelperUnlessHidden() {
    // The setting is read at the moment of showing, so a change made while the centre was open
    // counts.
    if (ShareVale::sharedInstance()->isHideSuspend()) return;
    if (auto show = helperShowSlot.get()) show();
}

void closeFromPage(plat::ViewController& page) {
    PLAT_REQUIRE_MAIN_THREAD();
    plat::ViewController* nav = page.navigationController();
    // A page outside a navigation controller is asked to dismiss itself instead.
    if (nav == nullptr) nav = &page;
    // The completion captures nothing, so it does not depend on the page still existing once the
    // dismissal ends.
    nav->dismissViewControllerAnimated(true, [] { showHelperUnlessHidden(); });
}

bool openWithSystem(const std::optional<std::string>& address) {
    if (!address || !isWebAddress(*address)) {
        plat::logWarning("account", "not opened with the system (not http or https): " +
                                        (address ? plat::addressForLog(*address) : std::string("nothing")));
        return false;
    }
    plat::Application::shared().openURL(*address);
    // True means the address was passed on; whether the system could open it is not known here.
    return true;
}

std::shared_ptr<plat::Button> barImageButton(std::string_view image, const char* accessibilityId,
                                             std::function<void()> action) {
    auto button = std::make_shared<plat::Button>(plat::Rect{0, 0, 25, 25});
    button->setImage(UIImageTNColor::sdkImageNamed(image));
    button->setAccessibilityIdentifier(accessibilityId);
    // The button keeps the action, and whatever it captured, for as long as the handler lives. An
    // action that reaches the page owning the button should therefore capture it weakly, and it
    // must not be empty, since it is called without a check.
    button->addTarget(plat::control_event::TouchUpInside, [action = std::move(action)](plat::Control&) { action(); });
    return button;
}

std::shared_ptr<plat::Label> addLabel(const std::shared_ptr<plat::View>& parent, plat::Rect frame, double size,
                                      const plat::Color& colour, bool bold) {
    // The parent must not be null. It holds the label, so a caller may keep just a weak reference.
    auto l = std::make_shared<plat::Label>(frame);
    l->setFont(bold ? plat::Font::boldSystemFont(size) : plat::Font::systemFont(size));
    l->setTextColor(colour);
    parent->addSubview(l);
    return l;
}

std::shared_ptr<plat::View> addCard(const std::shared_ptr<plat::View>& parent) {
    // The card starts without a frame; the caller's layout has to give it one.
    auto v = std::make_shared<plat::View>();
    v->setBackgroundColor(plat::Color::whiteColor());
    parent->addSubview(v);
    return v;
}

void registerScenes() {
    auto& scenes = DERIRScenes::sharedInstance();
    // This one scene stands for the whole set: if it is present, the rest is taken as registered
    // and skipped. It must therefore stay among the scenes registered below, or the check would
    // never stop a repeat.
    if (scenes.hasScene(kStoryboard, "TNSuWebVC")) return;
    // Factories are registered, not pages, so nothing is built until a scene or nib is asked for.
    scenes.registerScene(kStoryboard, "TNSuWebVC", [] { return TNSuWebVC::fromScene(); });
    scenes.registerScene(kStoryboard, "TNSuUserVC", [] { return std::make_shared<TNSuUserVC>(); });
    scenes.registerNib(TNSuBangView::kNibName, [] { return TNSuBangView::fromNib(); });
    scenes.registerNib(TNSuJieView::kNibName, [] { return TNSuJieView::fromNib(); });
    scenes.registerNib(TNSuForgetView::kNibName, [] { return TNSuForgetView::fromNib(); });
    scenes.registerScene(kStoryboard, TNWelfareVC::kSceneIdentifier, [] { return TNWelfareVC::fromScene(); });
    scenes.registerScene(kStoryboard, TNGiftVC::kSceneIdentifier, [] { return TNGiftVC::fromScene(); });
    scenes.registerScene(kStoryboard, TNServerVC::kSceneIdentifier, [] { return TNServerVC::fromScene(); });
    scenes.registerNib(TNActivityCell::kNibName, [] { return TNActivityCell::fromNib(); });
    scenes.registerNib(TNGiftCell::kNibName, [] { return TNGiftCell::fromNib(); });
    scenes.registerNib(TNServerCell::kNibName, [] { return TNServerCell::fromNib(); });
    scenes.registerScene(kStoryboard, TNSuSubNameVC::kSceneIdentifier,
                         [] { return std::make_shared<TNSuSubNameVC>(); });
    // The sign-in scenes are registered along with the centre's, under the same check.
    TNSignInScenes::registerScenes();
    scenes.registerNib(TNStrategyCell::kNibName, [] { return TNStrategyCell::fromNib(); });
    scenes.registerNib(TNPingCell::kNibName, [] { return TNPingCell::fromNib(); });
    scenes.registerNib(TNPingTwoCell::kNibName, [] { return TNPingTwoCell::fromNib(); });
    scenes.registerScene(kStoryboard, TNSuCouponVC::kSceneIdentifier, [] { return TNSuCouponVC::fromScene(); });
    scenes.registerNib(TNSuCouponCell::kNibName, [] { return TNSuCouponCell::fromNib(); });
    scenes.registerNib(TNSuMyCouponCell::kNibName, [] { return TNSuMyCouponCell::fromNib(); });
    scenes.registerScene(kStoryboard, TNUserMsgVC::kSceneIdentifier, [] { return std::make_shared<TNUserMsgVC>(); });
    scenes.registerNib(TNUserMsgCell::kNibName, [] { return TNUserMsgCell::fromNib(); });
    scenes.registerScene(kStoryboard, TNSuBillVC::kSceneIdentifier, [] { return TNSuBillVC::fromScene(); });
    // The bill page is registered under three names. These two variants set their flag before the
    // page is handed out, so whoever instantiates the scene by name need not know about it.
    scenes.registerScene(kStoryboard, TNSuBillVC::kPtbScene, [] {
        auto page = TNSuBillVC::fromScene();
        page->setIsPtb(true);
        return page;
    });
    scenes.registerScene(kStoryboard, TNSuBillVC::kStarsScene, [] {
        auto page = TNSuBillVC::fromScene();
        page->setIsStars(true);
        return page;
    });
    scenes.registerNib(TNSuBillCell::kNibName, [] { return TNSuBillCell::fromNib(); });
    scenes.registerScene(kStoryboard, TNSuOrderVC::kSceneIdentifier, [] { return std::make_shared<TNSuOrderVC>(); });
    scenes.registerNib(TNSuOrderCell::kNibName, [] { return TNSuOrderCell::fromNib(); });
}

void pushWebPage(plat::ViewController& page, const std::string& name, const std::string& url) {
    PLAT_REQUIRE_MAIN_THREAD();
    auto* nav = page.navigationController();
    // Without a navigation controller there is nothing to push on, so the call ends before
    // creating a page.
    if (!nav) return;
    registerScenes();
    auto web = std::dynamic_pointer_cast<TNSuWebVC>(
        DERIRScenes::sharedInstance().instantiate(kStoryboard, TNSuWebVC::kSceneIdentifier));
    // Covers a scene that yields nothing or a page of another class, so web is set from here on.
    if (!web) web = TNSuWebVC::fromScene();
    // Name, address and flag are set before the push, so the page has them by the time it appears.
    web->setName(name);
    web->setUrl(url);
    web->setIsShowSuperVc(true);
    nav->pushViewController(web, true);
}

}  // namespace TNUserCentre
