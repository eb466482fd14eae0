#pragma once
// The boot of the props mall: asks the props server which activities are on for the player and
// builds, against the menu catalogue "MenuInfo" of "ZIDUDIRE.bundle", the menu list of each
// props window type ("1" gifts, "2" props mall, "3" discount). It also holds the state that the
// pop-up scheduler reads. Everything here is touched on the main queue.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/role_model.h"
#include "platform/foundation/json.h"
#include "platform/foundation/notification_center.h"
#include "props/core/records.h"

class KXJHTool {
public:
    // Props window type -> menu list in display order.
    using MenuTable = std::map<std::string, KXJHMenuList>;
    using SuccessBlock = std::function<void(const MenuTable&)>;
    using FailureBlock = std::function<void(const std::string&)>;

    static KXJHTool& sharedInstance();
    static void resetForTesting();

    // The menu-list table; entries are replaced by non-empty lists only, never removed.
    MenuTable mDict;
    std::shared_ptr<KXJSuperRoleModel> roleinfo;
    std::vector<std::string> kmemuArray;  // boot menu ids of the latest boot that listed any
    std::optional<std::string> isopen;    // "1" while a mall window or scheduler pop-up shows
    std::optional<std::string> islogout;  // "1" after sign-out

    // Stand-ins for the scheduler's two entry points (tests of the boot alone); when set they
    // run instead of the scheduler below.
    std::function<void(const KXJHBootIndex&, const KXJSuperRoleModel&, MenuTable&)> startAllTimerHandler;
    std::function<void()> popLogicHandler;

    // ---- Pop-up scheduler and online report (scheduler.cpp) ----
    // Queues the lucky gift ("1") and the shop offer ("2") with their delay countdowns and starts
    // the 60 s online report cycle. The shop offer is queued at most once a day per player.
    void startAllTimerWithModel(const KXJHBootIndex& boot, const KXJSuperRoleModel& role, MenuTable& dict);
    // Arms "online_time_report"; at its end sends the report and arms it again.
    void repeatOnlineTimeWithTime(int seconds, const KXJSuperRoleModel& role, const KXJHBootIndex& boot,
                                  const MenuTable& dict);
    // GET "/report/online"; offered menus the boot listed join the pending list.
    void bootOnlineWith(const KXJSuperRoleModel& role, const KXJHBootIndex& boot, const MenuTable& dict);
    // One scheduling step: shows at most one pending offer, only while nothing of the mall shows.
    void popLogic();
    void showLuckyGiftView();
    // POST "/boot/luck"; a success removes "1" from the pending list.
    void luckyGiftBtnClick();
    // GET "/boot/level"; items show the limit-buy pop-up, an answer without items drops "7".
    void bootLevelWith(const KXJSuperRoleModel& role, const MenuTable& dict);
    // Dismisses the mall windows of the current orientation.
    void removePropsView();
    // Posts the dictionary to "/crash/index" and ignores the answer.
    static void kxjh_crashIndexWithDic(const plat::Json& dict);
    // The façade's `openMenuid:` (the props façade installs it; until then the step only logs).
    static void setMenuOpener(std::function<void(int menuId)> opener);
    bool levelRequestInFlight() const { return levelInFlight_; }

    // The pending pop-up list "kPopViewMenu" (user defaults; every change written at once).
    static std::vector<std::string> pendingPops();
    static void storePendingPops(const std::vector<std::string>& list);
    static void appendPendingPop(const std::string& menuId);
    // Removes every occurrence.
    static void removePendingPop(const std::string& menuId);
    static void clearPendingPops();
    // The per-player daily stamp of the shop offer ("kShowShopTime"): zero-padded local date,
    // then the channel user id.
    static std::string shopOfferStamp(const KXJSuperRoleModel& role);

    // GETs "/report/boot" (unsigned) and handles the reply on the main queue. A transport failure
    // passes its text to `failure`; a reply whose code is not "200" calls neither block.
    void bootIndexWithRoleInfo(const KXJSuperRoleModel& role, bool isStartTimer, bool isReport, SuccessBlock success,
                               FailureBlock failure);
    // The reply handling of the boot (main queue).
    void handleBootReply(const plat::Json& reply, bool isStartTimer, bool isReport, const SuccessBlock& success);

    // Notification handlers.
    void isOpenView(const plat::Notification& notification);
    void isLogoutAction(const plat::Notification& notification);
    bool observersRegistered() const { return openObserver_.active() && logoutObserver_.active(); }

    // ---- Building blocks ----
    struct MenuLists {
        KXJHMenuList gift, hall, discount;
        std::vector<std::string> ids;  // boot menu ids in boot order
    };
    // Lists of the boot answer against the catalogue. A "15" hall item goes to position 1 when
    // "11" is among the ids (clamped to the list's length), else to position 0.
    static MenuLists buildMenuLists(const KXJHBootIndex& boot, const KXJHMenuInfo& catalogue);
    // "MenuInfo" of "ZIDUDIRE.bundle", read afresh; empty lists when missing or unreadable.
    static KXJHMenuInfo loadMenuCatalogue();
    // Whether the level lies within one of the "lowest,highest" ranges (entries that do not split
    // into exactly two parts are skipped; texts that are not numbers count as 0).
    static bool levelHits(const std::vector<std::string>& levelList, const std::optional<std::string>& roleLevel);

private:
    void registerObservers();
    void runStartAllTimer(const KXJHBootIndex& boot, const KXJSuperRoleModel& role, MenuTable& dict);
    void runPopLogic();
    void handleLevelReply(const plat::Json& reply);
    bool idle() const { return isopen == "0" && islogout == "0"; }
    // The lucky gift of a player who signed out is taken away unclaimed.
    static void dismissLuckyGiftViews();

    bool levelInFlight_ = false;

    plat::NotificationObserver openObserver_;
    plat::NotificationObserver logoutObserver_;
};
