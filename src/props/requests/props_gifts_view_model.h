#pragma once
// The props request layer of the mall windows and activity pages: activity data and red dots,
// the coin shop, claims and the daily free gift, orders, and the moves of the lucky-card flop
// and the tap game. Each window or page makes its own with `create()`.
//
// Requests hold the view model weakly: an answer that arrives after it has gone stores nothing.
// GET requests ("/newmenu/index", "/boot/redlist", "/shop/index") call their blocks on the main
// queue; every other request is a signed POST whose blocks run on the transport's delegate queue.
// An answer whose code is not "200" calls no block unless a request says otherwise. Purchases and
// claims tell every refusal by an error toast (its usable "msg", else the generic failure text),
// and hand an answer that is not JSON to their failure block as lost, with the generic text.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/role_model.h"
#include "platform/foundation/json.h"
#include "props/core/records.h"
#include "props/models/activity_models.h"
#include "props/requests/request_blocks.h"

class KXJHPropsGiftsViewModel : public std::enable_shared_from_this<KXJHPropsGiftsViewModel> {
public:
    // Activity id text, exactly as sent in "menu_id", to its model.
    using ActivityDict = std::map<std::string, KXJHActivityModel>;
    // Called with the view model's mDict; null when the view model went away meanwhile.
    using MenuBlock = std::function<void(const ActivityDict* mDict)>;
    // The red-dot records of "data"."list"; nothing when the answer has no list.
    using RedlistBlock = std::function<void(const std::optional<std::vector<KXRedlistItem>>& list)>;
    using VoucherListBlock = std::function<void(const std::vector<std::shared_ptr<KXJHVoucherListModel>>& games)>;
    using ShopGiftListBlock = std::function<void(const std::vector<std::shared_ptr<KXJHShopGiftModel>>& gifts)>;

    static std::shared_ptr<KXJHPropsGiftsViewModel> create();

    // ---- Activity data and red dots -------------------------------------------------------------
    // GET "/newmenu/index" with `dict` unchanged and unsigned; its "menu_id" names the activity. On
    // "200" the activity's model is stored under that id (nothing for ids without a model class),
    // then the success block gets mDict.
    void loadMenuDataWithDic(const plat::Json& dict, MenuBlock success, KXJHFailureBlock failure);
    // The model switch: a model of the class `activityId` selects, filled from `data`, stored
    // under `activityId` as given (replacing an earlier one); nothing for ids without a class.
    void setEventDataModelWithID(const std::string& activityId, const plat::Json& data);
    // GET "/boot/redlist" with the four unsigned values of the role.
    void getBootRedlistStatusWithInfoModel(const KXJSuperRoleModel& info, RedlistBlock success,
                                           KXJHFailureBlock failure);
    // Main queue only. Created empty; entries are added or replaced, never removed.
    ActivityDict& mDict() { return mDict_; }

    // ---- Coin shop ------------------------------------------------------------------------------
    // GET "/shop/index": the recommended games (one per object element of "data").
    void getShopListWithSuccessBlock(VoucherListBlock success, KXJHFailureBlock failure);
    // POST "/shop/coins", "/shop/signin" (shop set), "/shop/loopgift" (standard set under "96"):
    // the value of "data" as received (null when absent). The two claims (sign-in, loop gift) hand
    // lost answers to their failure block.
    void getShopCoinsWithUserInfo(const KXJSuperRoleModel& info, KXJHJsonBlock success, KXJHFailureBlock failure);
    void shopSigninWithUserInfo(const KXJSuperRoleModel& info, KXJHJsonBlock success, KXJHFailureBlock failure);
    void shopLoopgiftWithUserInfo(const KXJSuperRoleModel& info, KXJHJsonBlock success, KXJHFailureBlock failure);
    // POST "/shop/gift" (shop set): the coin-shop gifts (one per object element of "data").
    void getShopGiftListWithUserInfo(const KXJSuperRoleModel& info, ShopGiftListBlock success,
                                     KXJHFailureBlock failure);
    // POST "/shop/exchange" (standard set under "97", the gift's id as good id): "data" as
    // received; a refusal shows its "msg" as an error toast, a lost answer reaches the failure block.
    void shopExchangeWithUserInfo(const KXJSuperRoleModel& info, const std::string& goodId, KXJHJsonBlock success,
                                  KXJHFailureBlock failure);

    // ---- Claims and the daily free gift -----------------------------------------------------------
    // POST "/getprop/daymenu": the prizes of "data"."list" on "200"; a "200" listing none calls
    // neither block.
    void dayGiftImageGetByMenuID(const std::string& menuId, const KXJSuperRoleModel& info, KXJHItemsBlock success,
                                 KXJHFailureBlock failure);
    // POST `url` ("/getprop/online", "/getprop/cumulative", "/getprop/holiday", "/getprop/privilege",
    // "/getprop/privilege4", "/getprop/privilege5"): "data" as an object on "200".
    void getpropWithMenuID(const std::string& menuId, const std::string& goodId, const std::string& remark,
                           const KXJSuperRoleModel& info, const std::string& url, KXJHJsonBlock success,
                           KXJHFailureBlock failure);
    // POST `url` ("/getprop/infinite", "/getprop/supportpower") with the tier's id as good id and
    // remarks: "data" as an object on "200".
    void getpropInfiniteWithMenuID(const std::string& menuId, const KXJSuperRoleModel& info, const RPList& model,
                                   const std::string& url, KXJHJsonBlock success, KXJHFailureBlock failure);

    // ---- Orders ("/neworder/index") ---------------------------------------------------------------
    // "data" as an object ("order_id", "remark") on "200"; a refusal shows its "msg" as an error
    // toast; a lost answer reaches the failure block.
    void commonChargeWithMenuID(const std::string& menuId, const std::string& goodId, const std::string& remark,
                                const KXJSuperRoleModel& info, KXJHJsonBlock success, KXJHFailureBlock failure);
    void postInfiniteOrderMenuID(const std::string& menuId, const RPList& model, const KXJSuperRoleModel& info,
                                 KXJHJsonBlock success, KXJHFailureBlock failure);

    // ---- Lucky-card flop ("19") and tap game ("20") -------------------------------------------------
    // POST "/getprop/luckflop" with the token kind ("1" platinum, "2" supreme): every answer goes to
    // the success block unchanged, won or lost (null when it was not a JSON object).
    void luckFlopGetByRemark(const std::string& remark, const KXJSuperRoleModel& info, KXJHJsonBlock success,
                             KXJHFailureBlock failure);
    // POST "/luckflop/get" and "/infinitebrush/getall": the whole answer on "200".
    void getLuckflopWithMenuID(const std::string& menuId, const std::string& goodId, const std::string& remark,
                               const KXJSuperRoleModel& info, KXJHJsonBlock success, KXJHFailureBlock failure);
    void getAllInfinitebrushWithMenuID(const std::string& menuId, const std::string& goodId, const std::string& remark,
                                       const KXJSuperRoleModel& info, KXJHJsonBlock success, KXJHFailureBlock failure);
    // POST `url` ("/infinitebrush/start" with "1", "/infinitebrush/end" with the number of taps):
    // the whole answer on "200"; a refusal hands the failure block the answer.
    void infinitebrushStartWithRemark(const std::string& remark, const KXJSuperRoleModel& info, const std::string& url,
                                      KXJHJsonBlock success, KXJHTurnFailureBlock failure);

private:
    KXJHPropsGiftsViewModel() = default;

    ActivityDict mDict_;
};
