/*
 * Fetches the boot reply for a player and turns it into menu lists, scheduler state and possibly a
 * pop-up. bootIndexWithRoleInfo stores the role on the main queue and sends the request; the reply
 * comes back through the shared instance to handleBootReply. There the listed ids are matched
 * against the bundled catalogue, the results go into mDict, and in report mode the timers start
 * and the level offer may be queued. The notification handlers keep isopen and islogout current,
 * the two flags that idle() compares with "0".
 */
#include "props/core/tool.h"

#include <algorithm>
#include <mutex>

#include "kit/data_format.h"
#include "kit/fnu_safe.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/service_slot.h"
#include "props/core/network_manager.h"
#include "props/core/props_settings.h"
#include "props/core/props_sign.h"

namespace {

plat::ServiceSlot<std::shared_ptr<KXJHTool>> toolSlot{"props scheduler", [] { return std::make_shared<KXJHTool>(); },
                                                      plat::StandIn::RealDefault};

// Adds each catalogue item with this id, in catalogue order, and skips null items. The caller
// loops over the boot entries, so boot order comes first and an id listed twice adds its items
// twice.
void appendMatching(KXJHMenuList& out, const KXJHMenuList& catalogue, const std::string& menuId) {
    for (const auto& item : catalogue) {
        if (item && item->menu_id == menuId) out.push_back(item);
    }
}

std::int64_t integerValue(const std::string& text) { return plat::leadingInt64(text).value_or(0); }

}  // namespace

// The slot keeps the instance, so the reference stays good until a reset.
KXJHTool& KXJHTool::sharedInstance() { return *toolSlot.get(); }

void KXJHTool::resetForTesting() { toolSlot.reset(); }

void KXJHTool::startAllTimerWithModel(const KXJHBootIndex& boot, const KXJSuperRoleModel& role, MenuTable& dict) {
    if (startAllTimerHandler) {
        startAllTimerHandler(boot, role, dict);
    } else {
        runStartAllTimer(boot, role, dict);
    }
}

void KXJHTool::popLogic() {
    if (popLogicHandler) {
        popLogicHandler();
    } else {
        runPopLogic();
    }
}

KXJHTool::MenuLists KXJHTool::buildMenuLists(const KXJHBootIndex& boot, const KXJHMenuInfo& catalogue) {
    MenuLists lists;
    if (boot.menu_list.empty()) return lists;
    for (const auto& entry : boot.menu_list)
        lists.ids.push_back(entry.menu_id);
    // Looked up over the whole id list before the loop, so "11" counts even when it comes after
    // "15" in the boot reply.
    const bool has11 = std::find(lists.ids.begin(), lists.ids.end(), "11") != lists.ids.end();
    for (const auto& entry : boot.menu_list) {
        appendMatching(lists.discount, catalogue.discountInfo, entry.menu_id);
        appendMatching(lists.gift, catalogue.menuGiftInfo, entry.menu_id);
        for (const auto& item : catalogue.menuHallInfo) {
            if (!item || item->menu_id != entry.menu_id) continue;
            // With ids "3", "11", "15" and one hall item each, the list is [3, 11] when "15"
            // arrives, and inserting at 1 gives [3, 15, 11]. With "15" before "11", the list is
            // still empty, so the result is [15, 11]. Several "15" items go in at the same
            // position, which puts later ones ahead of earlier ones once the list is long enough.
            if (entry.menu_id == "15") {
                // Position 1 does not exist yet while the list is empty: the item then goes first.
                const std::size_t at = std::min<std::size_t>(has11 ? 1 : 0, lists.hall.size());
                lists.hall.insert(lists.hall.begin() + static_cast<std::ptrdiff_t>(at), item);
            } else {
                lists.hall.push_back(item);
            }
        }
    }
    return lists;
}

KXJHMenuInfo KXJHTool::loadMenuCatalogue() {
    auto bundle = plat::Bundle::mainBundle().bundleNamed("ZIDUDIRE");
    if (!bundle) return {};
    auto plist = bundle->plistResource("MenuInfo");
    if (!plist) return {};
    return plat::modelFromJson<KXJHMenuInfo>(*plist);
}

bool KXJHTool::levelHits(const std::vector<std::string>& levelList, const std::optional<std::string>& roleLevel) {
    // A role without a level is tested as level 0, so a range such as "0,10" accepts it.
    const std::int64_t level = roleLevel ? integerValue(*roleLevel) : 0;
    for (const auto& range : levelList) {
        const auto comma = range.find(',');
        // The second find rejects "1,2,3", and the first rejects "5". Both bounds are inclusive:
        // "10,50" accepts 10 and 50. In "10," the upper bound reads as 0, so no level can match.
        if (comma == std::string::npos || range.find(',', comma + 1) != std::string::npos) continue;
        const std::int64_t lowest = integerValue(range.substr(0, comma));
        const std::int64_t highest = integerValue(range.substr(comma + 1));
        if (lowest <= level && level <= highest) return true;
    }
    return false;
}

void KXJHTool::handleBootReply(const plat::Json& reply, bool isStartTimer, bool isReport, const SuccessBlock& success) {
    if (plat::describeAt(reply, "code") != "200") return;
    const KXJHBootIndex boot = plat::modelFromJson<KXJHBootIndex>(fnu_safeDictionaryForKeyPath(reply, "data"));
    const MenuLists lists = buildMenuLists(boot, loadMenuCatalogue());
    if (!lists.ids.empty()) kmemuArray = lists.ids;
    if (!lists.gift.empty()) mDict["1"] = lists.gift;
    if (!lists.hall.empty()) mDict["2"] = lists.hall;
    if (!lists.discount.empty()) mDict["3"] = lists.discount;

    if (isReport) {
        const KXJSuperRoleModel role = roleinfo ? *roleinfo : KXJSuperRoleModel{};
        // The start runs when isStartTimer is false; a true value skips the timers, the flag
        // resets and the observers, but not the level check below.
        if (!isStartTimer) {
            startAllTimerWithModel(boot, role, mDict);
            // Both flags are unset in a new tool, and an unset optional does not equal "0", so
            // idle() stays false until they have been given values.
            isopen = "0";
            islogout = "0";
            registerObservers();
        }
        // Tests the ids of this reply, not kmemuArray, which may still hold those of an earlier
        // boot.
        const bool has7 = std::find(lists.ids.begin(), lists.ids.end(), "7") != lists.ids.end();
        if (!boot.level_list.empty() && has7 && levelHits(boot.level_list, role.role_level)) {
            appendPendingPop("7");  // read afresh: the timer start may just have queued entries
            popLogic();
        }
    }
    // Hands over the whole table, so a window type that this reply left empty still carries its
    // list from an earlier boot.
    if (success) success(mDict);
}

void KXJHTool::registerObservers() {
    // Once per tool: a second registration would only run each handler twice per notification.
    auto& center = plat::NotificationCenter::defaultCenter();
    if (!openObserver_.active()) {
        openObserver_ =
            center.addObserver("KXPROPSOPENPROPSNotification", [this](const plat::Notification& n) { isOpenView(n); });
    }
    if (!logoutObserver_.active()) {
        logoutObserver_ =
            center.addObserver("KXPROPSLOGOUTNotification", [this](const plat::Notification& n) { isLogoutAction(n); });
    }
}

void KXJHTool::isOpenView(const plat::Notification& notification) {
    isopen = plat::stringAt(notification.userInfo, "isopen");
}

void KXJHTool::isLogoutAction(const plat::Notification& notification) {
    // Stored before the dismissal, so code that runs during it already sees the new sign-out
    // state.
    islogout = plat::stringAt(notification.userInfo, "islogout");
    if (islogout == "1") dismissLuckyGiftViews();
}

void KXJHTool::bootIndexWithRoleInfo(const KXJSuperRoleModel& role, bool isStartTimer, bool isReport,
                                     SuccessBlock success, FailureBlock failure) {
    // The table and the role are main-queue state; a role update boots from the channel's reply
    // queue, so the role is stored on the main queue.
    auto stored = std::make_shared<KXJSuperRoleModel>(role);
    // Issued ahead of the request, because handleBootReply takes the role from roleinfo and not
    // from the request.
    plat::DispatchQueue::main().asyncUnlessCurrent([stored] { KXJHTool::sharedInstance().roleinfo = stored; });
    KXJHNetworkManager::getWithURL(
        KXJHPropsURL("/report/boot"), KXJHBootParams(role, KXJHDataFormat::KXJHGetGameID()),
        [isStartTimer, isReport, success = std::move(success)](const plat::Json& reply) {
            // The instance is looked up when the reply arrives, so no pointer to the calling tool
            // is held while the request is under way.
            KXJHTool::sharedInstance().handleBootReply(reply, isStartTimer, isReport, success);
        },
        [failure = std::move(failure)](const std::optional<std::string>& text) {
            if (failure) failure(text.value_or(""));
        });
}
