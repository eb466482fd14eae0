// The pop-up scheduler of the props mall and its online report: the pending pop-up list, the boot
// timers, the scheduling step and the three pop-ups it shows itself. Part of `KXJHTool`; all of it
// runs on the main queue (the claim's POST answer is moved there before it is handled).
#include <algorithm>
#include <cstdio>
#include <mutex>

#include "kit/data_format.h"
#include "kit/fnu_safe.h"
#include "kit/overlay.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/thread_check.h"
#include "platform/foundation/date.h"
#include "platform/foundation/log.h"
#include "platform/foundation/service_slot.h"
#include "platform/foundation/user_defaults.h"
#include "props/core/countdown.h"
#include "props/core/lucky_gift_view.h"
#include "props/core/network_manager.h"
#include "props/core/props_settings.h"
#include "props/core/props_sign.h"
#include "props/core/props_windows.h"
#include "props/core/tool.h"

namespace {

constexpr const char* kPendingKey = "kPopViewMenu";
constexpr const char* kShopStampKey = "kShowShopTime";
constexpr plat::Duration kStepDelay = plat::seconds(1.0);

// The props façade opens the mall windows the scheduler picks.
plat::ServiceSlot<std::function<void(int)>> openerSlot{"props menu opener"};

void openMenuid(int menuId) {
    const std::function<void(int)> opener = openerSlot.get();
    if (opener) {
        opener(menuId);
    } else {
        plat::logInfo("props", "no mall façade to open menu " + std::to_string(menuId));
    }
}

// The step of the tool of the moment, 1.0 s from now.
void popLogicLater() {
    plat::DispatchQueue::main().asyncAfter(kStepDelay, [] { KXJHTool::sharedInstance().popLogic(); });
}

bool contains(const std::vector<std::string>& list, const std::string& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

// ---- Pending pop-up list ----

std::vector<std::string> KXJHTool::pendingPops() {
    std::vector<std::string> list;
    const auto stored = plat::UserDefaults::standardUserDefaults().arrayForKey(kPendingKey);
    if (!stored) return list;
    for (const auto& id : *stored)
        list.push_back(plat::describe(id));
    return list;
}

void KXJHTool::storePendingPops(const std::vector<std::string>& list) {
    plat::Json array = plat::Json::array();
    for (const auto& id : list)
        array.push_back(id);
    auto& defaults = plat::UserDefaults::standardUserDefaults();
    if (!defaults.setObject(kPendingKey, std::move(array)) || !defaults.synchronize()) {
        plat::logWarning("props", "the pending pop-up list could not be stored");
    }
}

void KXJHTool::appendPendingPop(const std::string& menuId) {
    auto list = pendingPops();
    list.push_back(menuId);
    storePendingPops(list);
}

void KXJHTool::removePendingPop(const std::string& menuId) {
    auto list = pendingPops();
    list.erase(std::remove(list.begin(), list.end(), menuId), list.end());
    storePendingPops(list);
}

void KXJHTool::clearPendingPops() { storePendingPops({}); }

std::string KXJHTool::shopOfferStamp(const KXJSuperRoleModel& role) {
    // Zero-padded: unpadded parts would make 1 November and 11 January the same day.
    const auto day = plat::Date::now().localComponents();
    char date[16];
    std::snprintf(date, sizeof date, "%04d%02d%02d", day.year, day.month, day.day);
    return std::string(date) + role.super_user_id.value_or("");
}

void KXJHTool::setMenuOpener(std::function<void(int)> opener) { openerSlot.install(std::move(opener)); }

// ---- Timers ----

void KXJHTool::runStartAllTimer(const KXJHBootIndex& boot, const KXJSuperRoleModel& role, MenuTable& dict) {
    PLAT_REQUIRE_MAIN_THREAD();
    std::vector<std::string> ids;
    std::int64_t luck = 0, shop = 0;
    for (const auto& entry : boot.menu_list) {
        ids.push_back(entry.menu_id);
        if (entry.menu_id == "1") luck = entry.first_times;
        if (entry.menu_id == "2") shop = entry.first_times;
    }
    auto& countdown = KXJHCountdown::shareInstance();
    if (contains(ids, "1") && luck >= 1) {
        appendPendingPop("1");
        countdown.time(
            static_cast<double>(luck), {}, [](const std::string&) { KXJHTool::sharedInstance().popLogic(); },
            "luck_time");
    }
    repeatOnlineTimeWithTime(60, role, boot, dict);
    if (contains(ids, "2") && shop >= 1 && !dict["3"].empty()) {
        // Once a day per player: the stamp is stored when the offer is queued.
        auto& defaults = plat::UserDefaults::standardUserDefaults();
        const std::string stamp = shopOfferStamp(role);
        if (defaults.stringForKey(kShopStampKey) == stamp) return;
        (void)defaults.setObject(kShopStampKey, stamp);
        appendPendingPop("2");
        countdown.time(
            static_cast<double>(shop), {}, [](const std::string&) { KXJHTool::sharedInstance().popLogic(); },
            "shop_time");
    }
}

void KXJHTool::repeatOnlineTimeWithTime(int seconds, const KXJSuperRoleModel& role, const KXJHBootIndex& boot,
                                        const MenuTable& dict) {
    KXJHCountdown::shareInstance().time(
        seconds, {},
        [seconds, role, boot, dict](const std::string&) {
            // The tool of the moment: the cycle holds no reference to it.
            auto& tool = KXJHTool::sharedInstance();
            tool.bootOnlineWith(role, boot, dict);
            tool.repeatOnlineTimeWithTime(seconds, role, boot, dict);
        },
        "online_time_report");
}

void KXJHTool::bootOnlineWith(const KXJSuperRoleModel& role, const KXJHBootIndex&, const MenuTable&) {
    KXJHNetworkManager::getWithURL(
        KXJHPropsURL("/report/online"), KXJHSignedParams(KXJHParamSet::OnlineReport, role),
        [](const plat::Json& reply) {
            auto& tool = KXJHTool::sharedInstance();
            if (plat::describeAt(reply, "code") != "200") return;
            // An answer that arrives after sign-out must not queue offers for the next player.
            if (tool.islogout != "0") return;
            const plat::Json items = fnu_safeMutableArrayAllKey(reply, "data");
            if (items.empty()) return;
            auto pending = pendingPops();
            for (const auto& item : items) {
                const auto pop = plat::modelFromJson<KXJHPopItem>(item);
                if (pop.is_status == 1 && !contains(pending, pop.menu_id) && contains(tool.kmemuArray, pop.menu_id)) {
                    pending.push_back(pop.menu_id);
                }
            }
            storePendingPops(pending);
            popLogicLater();
        },
        [](const std::optional<std::string>&) {});
}

// ---- Scheduling step ----

void KXJHTool::runPopLogic() {
    PLAT_REQUIRE_MAIN_THREAD();
    const auto pending = pendingPops();
    if (pending.empty() || !idle()) return;
    // The answer of the level request decides; a second request would stack a second pop-up.
    if (levelInFlight_) return;

    if (contains(pending, "1")) {
        showLuckyGiftView();
        return;
    }
    for (const char* id : {"20", "15", "19", "18"}) {
        if (!contains(pending, id)) continue;
        removePendingPop(id);
        removePropsView();
        openMenuid(std::stoi(id));
        return;
    }
    if (contains(pending, "7")) {
        bootLevelWith(roleinfo ? *roleinfo : KXJSuperRoleModel{}, mDict);
        return;
    }
    if (contains(pending, "2")) {
        auto pop = KXJHPropsViewFactory::sharedInstance()->makeLimitTimePopView();
        if (!pop) return;  // stays pending
        isopen = "1";
        pop->setViewBlock([] {
            // The window it opens reports itself; should it not open, the scheduler is not left shut.
            KXJHTool::sharedInstance().isopen = "0";
            KXJHTool::sharedInstance().removePropsView();
            openMenuid(2);
        });
        pop->setCloseBlock([] {
            KXJHTool::sharedInstance().isopen = "0";
            popLogicLater();
        });
        pop->show();
    }
}

void KXJHTool::removePropsView() {
    if (KXJHIsLandscapeNow()) {
        KXJHDismissPropsWindows(
            {kxjh_views::kMallLandscape, kxjh_views::kGiftsLandscape, kxjh_views::kDiscountLandscape});
    } else {
        KXJHDismissPropsWindows({kxjh_views::kMallPortrait, kxjh_views::kGiftsPortrait, kxjh_views::kDiscountPortrait});
    }
}

// ---- Lucky gift ----

void KXJHTool::dismissLuckyGiftViews() {
    for (const auto& view : KXJHViewsOfClasses({kxjh_views::kLuckyGift})) {
        if (auto* gift = dynamic_cast<KXJHLuckyGiftView*>(view.get())) gift->dissmiss();
    }
}

void KXJHTool::showLuckyGiftView() {
    PLAT_REQUIRE_MAIN_THREAD();
    isopen = "1";
    dismissLuckyGiftViews();
    auto view = KXJHLuckyGiftView::create();
    view->closeBlock = [] {
        auto& tool = KXJHTool::sharedInstance();
        tool.luckyGiftBtnClick();
        tool.isopen = "0";
    };
    view->show();
}

void KXJHTool::luckyGiftBtnClick() {
    const KXJSuperRoleModel role = roleinfo ? *roleinfo : KXJSuperRoleModel{};
    KXJHNetworkManager::PostWithURL(
        KXJHPropsURL("/boot/luck"), KXJHStandardParams(role, "1", "1", "1"),
        [hop = KXJHAnswerHop()](const plat::Json& reply) {
            if (plat::describeAt(reply, "code") != "200") return;
            // The answer comes on the loader's queue; the list, the step and the countdown are
            // main-queue state.
            hop.async([] {
                KXJHShowErrorToast("领取成功");
                if (!pendingPops().empty()) {
                    removePendingPop("1");
                    popLogicLater();
                }
                KXJHCountdown::shareInstance().cancelTimer("luck_time");
            });
        },
        [](const std::optional<std::string>&) {});
}

// ---- Level limit-buy pop-up ----

void KXJHTool::bootLevelWith(const KXJSuperRoleModel& role, const MenuTable&) {
    levelInFlight_ = true;
    KXJHNetworkManager::getWithURL(
        KXJHPropsURL("/boot/level"), KXJHSignedParams(KXJHParamSet::LevelCheck, role),
        [](const plat::Json& reply) { KXJHTool::sharedInstance().handleLevelReply(reply); },
        [](const std::optional<std::string>&) { KXJHTool::sharedInstance().levelInFlight_ = false; });
}

void KXJHTool::handleLevelReply(const plat::Json& reply) {
    levelInFlight_ = false;
    const auto level = plat::modelFromJson<KXJHTimeLevelModel>(fnu_safeDictionaryForKeyPath(reply, "data"));
    // Nothing shown: "7" stays pending for the next level check.
    if (plat::describeAt(reply, "code") != "200" || level.items.empty()) return;
    // Something else came up (or the player left) while the request ran: try again later.
    if (!idle()) return;
    auto pop = KXJHPropsViewFactory::sharedInstance()->makeLimitBuyPopView();
    if (!pop) return;
    isopen = "1";
    pop->binData(level.items);
    pop->setCloseBlock([] {
        KXJHTool::sharedInstance().isopen = "0";
        popLogicLater();
    });
    pop->setPopBlock([] {
        KXJHTool::sharedInstance().isopen = "0";
        KXJHTool::sharedInstance().removePropsView();
        openMenuid(7);
    });
    pop->show();
}

void KXJHTool::kxjh_crashIndexWithDic(const plat::Json& dict) {
    KXJHNetworkManager::PostWithURL(KXJHPropsURL("/crash/index"), dict, {}, {});
}
