/*
 * Builds the requests of the mall and activity pages and fits each reply to the block the page
 * supplied. A method picks path and parameters, then wraps the success block in an adapter that
 * cuts out the wanted part of the answer: records, the raw "data", "data" as an object, or the
 * whole reply. Purchases and claims put a further wrapper around that adapter for refusals and
 * lost answers. The only lasting state is mDict_, which loadMenuDataWithDic updates before it
 * calls the page.
 */
#include "props/requests/props_gifts_view_model.h"

#include "kit/data_format.h"
#include "kit/fnu_safe.h"
#include "kit/overlay.h"
#include "platform/foundation/model.h"
#include "platform/foundation/reply_list.h"
#include "props/requests/request_support.h"

using namespace kxjh_requests;

namespace {

// One record per object element of "data".
template <class Model>
std::vector<std::shared_ptr<Model>> recordsOfData(const plat::Json& reply) {
    std::vector<std::shared_ptr<Model>> records;
    const plat::Json elements = fnu_safeMutableArrayAllKey(reply, "data");
    const std::size_t count = plat::replyListLength(elements);
    records.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Each record is its own shared object, so a page may keep one after the reply and this
        // vector are gone. Order is kept: three elements give records 0, 1 and 2.
        records.push_back(std::make_shared<Model>(plat::modelFromJson<Model>(elements[i])));
    }
    return records;
}

// "data" exactly as received on "200" (null when absent).
KXJHNetworkManager::Success dataAsReceived(KXJHJsonBlock success) {
    return [success = std::move(success)](const plat::Json& reply) {
        // Another code ends here silently. Claims and purchases therefore wrap this adapter in
        // answeredOnce, which deals with the refusal.
        if (!KXJHReplySucceeded(reply) || !success) return;
        const plat::Json* data = plat::findKey(reply, "data");
        // An absent "data" and a "data" of null both arrive as null, so the page cannot tell them
        // apart. The value is a temporary that lives until the block returns; a block that needs
        // it longer must copy it.
        success(data != nullptr ? *data : plat::Json());
    };
}

// "data" as an object on "200".
KXJHNetworkManager::Success dataObject(KXJHJsonBlock success) {
    return [success = std::move(success)](const plat::Json& reply) {
        // Unlike dataAsReceived, this gives the page an object in every case: a "200" whose "data"
        // is [] or missing yields {}, so lookups by key need no type check first.
        if (KXJHReplySucceeded(reply) && success) success(KXJHReplyDataObject(reply));
    };
}

// The whole answer on "200".
KXJHNetworkManager::Success wholeAnswer(KXJHJsonBlock success) {
    return [success = std::move(success)](const plat::Json& reply) {
        // The reply is passed on by reference, so a block that keeps it past the call has to copy
        // it.
        if (KXJHReplySucceeded(reply) && success) success(reply);
    };
}

// The shop POSTs hand the transport a failure handler of their own that does nothing: the shop
// pages have no failure state, and the transport closes its loading overlay by itself.
void ignoreFailure(const std::optional<std::string>&) {}

// The signed parameters depend on the role alone, so the path is what tells these requests apart.
void postShop(const std::string& path, const KXJSuperRoleModel& info, KXJHNetworkManager::Success success) {
    KXJHNetworkManager::PostWithURL(KXJHPropsURL(path), KXJHSignedParams(KXJHParamSet::Shop, info), std::move(success),
                                    ignoreFailure);
}

}  // namespace

std::shared_ptr<KXJHPropsGiftsViewModel> KXJHPropsGiftsViewModel::create() {
    // std::make_shared cannot reach the private constructor, hence the plain `new`. The object
    // must be owned by a shared_ptr, because loadMenuDataWithDic relies on weak_from_this().
    return std::shared_ptr<KXJHPropsGiftsViewModel>(new KXJHPropsGiftsViewModel());
}

// ---- Activity data and red dots -----------------------------------------------------------------

void KXJHPropsGiftsViewModel::loadMenuDataWithDic(const plat::Json& dict, MenuBlock success, KXJHFailureBlock failure) {
    // Read before sending, so the answer is filed under the id that was asked for, whatever the
    // reply itself contains.
    const std::string activityId = fnu_safeStringForKeyPath(dict, "menu_id");
    std::weak_ptr<KXJHPropsGiftsViewModel> weakSelf = weak_from_this();
    KXJHNetworkManager::getWithURL(
        KXJHPropsURL("/newmenu/index"), dict,
        [weakSelf, activityId, success = std::move(success)](const plat::Json& reply) {
            if (!KXJHReplySucceeded(reply)) return;
            // The lock keeps the view model alive through both the store and the success block, so
            // the pointer to mDict_ is valid for the whole call. A page must not hold that pointer
            // longer than it holds the view model.
            const auto self = weakSelf.lock();
            // Read in place: a copy of a long reply would hold the main queue.
            if (self) self->setEventDataModelWithID(activityId, fnu_safeDictionaryForKeyPath(reply, "data"));
            // The block gets the map even when no model was stored for this id, so the page has to
            // look its id up and not assume an entry.
            if (success) success(self ? &self->mDict_ : nullptr);
        },
        forwardFailure(std::move(failure)));
}

void KXJHPropsGiftsViewModel::setEventDataModelWithID(const std::string& activityId, const plat::Json& data) {
    // Loading "19" twice leaves one entry holding the newer model. References to that entry stay
    // valid but then show the new content. When makeActivityModel returns nothing, the map is left
    // as it was.
    if (auto model = makeActivityModel(activityId, data)) mDict_.insert_or_assign(activityId, std::move(*model));
}

void KXJHPropsGiftsViewModel::getBootRedlistStatusWithInfoModel(const KXJSuperRoleModel& info, RedlistBlock success,
                                                                KXJHFailureBlock failure) {
    KXJHNetworkManager::getWithURL(
        KXJHPropsURL("/boot/redlist"), KXJHRedlistParams(info, KXJHDataFormat::KXJHGetGameID()),
        [success = std::move(success)](const plat::Json& reply) {
            if (!KXJHReplySucceeded(reply) || !success) return;
            const plat::Json* list = plat::findKeyPath(reply, "data.list");
            // Checked by hand because the parsed model alone would not show whether the list was
            // missing. No array gives std::nullopt, while any array, even an empty one, goes on to
            // be parsed.
            if (list == nullptr || !list->is_array()) {
                success(std::nullopt);
                return;
            }
            // Parsing starts at the root of the reply, since KXRedlistData mirrors the nesting;
            // its data.list is the same path that was checked above.
            success(plat::modelFromJson<KXRedlistData>(reply).data.list);
        },
        forwardFailure(std::move(failure)));
}

// ---- Coin shop ------------------------------------------------------------------------------

void KXJHPropsGiftsViewModel::getShopListWithSuccessBlock(VoucherListBlock success, KXJHFailureBlock failure) {
    // No role and no parameters go with this request, so it can be made before a role is chosen.
    KXJHNetworkManager::getWithURL(
        KXJHPropsURL("/shop/index"), nullptr,
        [success = std::move(success)](const plat::Json& reply) {
            if (KXJHReplySucceeded(reply) && success) success(recordsOfData<KXJHVoucherListModel>(reply));
        },
        forwardFailure(std::move(failure)));
}

void KXJHPropsGiftsViewModel::getShopCoinsWithUserInfo(const KXJSuperRoleModel& info, KXJHJsonBlock success,
                                                       KXJHFailureBlock /*failure*/) {
    postShop("/shop/coins", info, dataAsReceived(std::move(success)));
}

void KXJHPropsGiftsViewModel::shopSigninWithUserInfo(const KXJSuperRoleModel& info, KXJHJsonBlock success,
                                                     KXJHFailureBlock failure) {
    // Uses the Shop set like postShop but posts directly, because postShop would swallow the
    // transport failure that a claim has to report. `failure` goes to both wrappers, one for a
    // lost answer and one for a transport failure, so it must not be moved into either: the other
    // could then receive an empty block.
    KXJHNetworkManager::PostWithURL(KXJHPropsURL("/shop/signin"), KXJHSignedParams(KXJHParamSet::Shop, info),
                                    answeredOnce(dataAsReceived(std::move(success)), failure), forwardFailure(failure));
}

void KXJHPropsGiftsViewModel::shopLoopgiftWithUserInfo(const KXJSuperRoleModel& info, KXJHJsonBlock success,
                                                       KXJHFailureBlock failure) {
    postStandard("/shop/loopgift", info, "96", "1", "1", answeredOnce(dataAsReceived(std::move(success)), failure),
                 forwardFailure(failure));
}

void KXJHPropsGiftsViewModel::getShopGiftListWithUserInfo(const KXJSuperRoleModel& info, ShopGiftListBlock success,
                                                          KXJHFailureBlock /*failure*/) {
    postShop("/shop/gift", info, [success = std::move(success)](const plat::Json& reply) {
        // An empty "data" array still calls the block, with an empty list, so the page can show
        // that there are no gifts.
        if (KXJHReplySucceeded(reply) && success) success(recordsOfData<KXJHShopGiftModel>(reply));
    });
}

void KXJHPropsGiftsViewModel::shopExchangeWithUserInfo(const KXJSuperRoleModel& info, const std::string& goodId,
                                                       KXJHJsonBlock success, KXJHFailureBlock failure) {
    // Exchanging the gift with id "5" sends menu id "97", good id "5" and remark "1".
    postStandard("/shop/exchange", info, "97", goodId, "1", answeredOnce(dataAsReceived(std::move(success)), failure),
                 forwardFailure(failure));
}

// ---- Claims and the daily free gift ---------------------------------------------------------------

void KXJHPropsGiftsViewModel::dayGiftImageGetByMenuID(const std::string& menuId, const KXJSuperRoleModel& info,
                                                      KXJHItemsBlock success, KXJHFailureBlock failure) {
    // This claim wants prizes and not "data" itself, so itemsOnSuccess takes the place of the
    // answeredOnce and adapter pair. It needs `failure` too, which is why the block is not moved.
    postStandard("/getprop/daymenu", info, menuId, "1", "1", itemsOnSuccess(std::move(success), failure),
                 forwardFailure(failure));
}

void KXJHPropsGiftsViewModel::getpropWithMenuID(const std::string& menuId, const std::string& goodId,
                                                const std::string& remark, const KXJSuperRoleModel& info,
                                                const std::string& url, KXJHJsonBlock success,
                                                KXJHFailureBlock failure) {
    // Path, menu id, good id and remark are sent as given, with no check that they belong
    // together; the caller has to keep them in step.
    postStandard(url, info, menuId, goodId, remark, answeredOnce(dataObject(std::move(success)), failure),
                 forwardFailure(failure));
}

void KXJHPropsGiftsViewModel::getpropInfiniteWithMenuID(const std::string& menuId, const KXJSuperRoleModel& info,
                                                        const RPList& model, const std::string& url,
                                                        KXJHJsonBlock success, KXJHFailureBlock failure) {
    // A tier with ID "3" is sent with good id "3" and remark "3". Only the id is used, and the
    // reply adapter holds no reference to `model`.
    postStandard(url, info, menuId, model.ID, model.ID, answeredOnce(dataObject(std::move(success)), failure),
                 forwardFailure(failure));
}

// ---- Orders -----------------------------------------------------------------------------------

void KXJHPropsGiftsViewModel::commonChargeWithMenuID(const std::string& menuId, const std::string& goodId,
                                                     const std::string& remark, const KXJSuperRoleModel& info,
                                                     KXJHJsonBlock success, KXJHFailureBlock failure) {
    // A "200" without a "data" object still reaches the success block, as {}, so the page has to
    // check that "order_id" is there before using it.
    postStandard("/neworder/index", info, menuId, goodId, remark, answeredOnce(dataObject(std::move(success)), failure),
                 forwardFailure(failure));
}

void KXJHPropsGiftsViewModel::postInfiniteOrderMenuID(const std::string& menuId, const RPList& model,
                                                      const KXJSuperRoleModel& info, KXJHJsonBlock success,
                                                      KXJHFailureBlock failure) {
    // Gives the same request as commonChargeWithMenuID with the tier's id as both good id and
    // remark, so changes to order handling belong in both methods.
    postStandard("/neworder/index", info, menuId, model.ID, model.ID,
                 answeredOnce(dataObject(std::move(success)), failure), forwardFailure(failure));
}

// ---- Lucky-card flop and tap game -------------------------------------------------------------

void KXJHPropsGiftsViewModel::luckFlopGetByRemark(const std::string& remark, const KXJSuperRoleModel& info,
                                                  KXJHJsonBlock success, KXJHFailureBlock failure) {
    // A lost flip is a normal outcome: the card page reads the code itself.
    postStandard(
        "/getprop/luckflop", info, "19", "1", remark,
        [success = std::move(success)](const plat::Json& reply) {
            // A reply such as [] becomes null, which leaves the page one case to rule out before
            // it reads the code.
            if (success) success(reply.is_object() ? reply : plat::Json());
        },
        forwardFailure(std::move(failure)));
}

void KXJHPropsGiftsViewModel::getLuckflopWithMenuID(const std::string& menuId, const std::string& goodId,
                                                    const std::string& remark, const KXJSuperRoleModel& info,
                                                    KXJHJsonBlock success, KXJHFailureBlock failure) {
    // wholeAnswer keeps what stands beside "data", such as "msg", which dataObject would cut off.
    postStandard("/luckflop/get", info, menuId, goodId, remark, answeredOnce(wholeAnswer(std::move(success)), failure),
                 forwardFailure(failure));
}

void KXJHPropsGiftsViewModel::getAllInfinitebrushWithMenuID(const std::string& menuId, const std::string& goodId,
                                                            const std::string& remark, const KXJSuperRoleModel& info,
                                                            KXJHJsonBlock success, KXJHFailureBlock failure) {
    // Follows the same chain as getLuckflopWithMenuID, with another path.
    postStandard("/infinitebrush/getall", info, menuId, goodId, remark,
                 answeredOnce(wholeAnswer(std::move(success)), failure), forwardFailure(failure));
}

void KXJHPropsGiftsViewModel::infinitebrushStartWithRemark(const std::string& remark, const KXJSuperRoleModel& info,
                                                           const std::string& url, KXJHJsonBlock success,
                                                           KXJHTurnFailureBlock failure) {
    // answeredOnce and forwardFailure are not used here because the failure block takes a
    // KXJHTurnFailure, not a text. Both handlers below build one, so each holds its own copy of
    // `failure`.
    postStandard(
        url, info, "20", "1", remark,
        [success = std::move(success), failure](const plat::Json& reply) {
            if (KXJHReplySucceeded(reply)) {
                if (success) success(reply);
            } else if (failure) {
                // A refusal with code "400" gives {true, the answer, no text}; a reply that is not
                // an object gives {true, null, no text}. The page must therefore test isAnswer,
                // not whether the answer is null. No toast is shown from here.
                failure(KXJHTurnFailure{true, reply.is_object() ? reply : plat::Json(), std::nullopt});
            }
        },
        [failure](const std::optional<std::string>& text) {
            // The text can be absent here too, so a missing text does not mean that the server
            // refused.
            if (failure) failure(KXJHTurnFailure{false, plat::Json(), text});
        });
}
