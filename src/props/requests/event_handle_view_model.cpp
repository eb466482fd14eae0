/*
 * Sends turntable draws and turntable rewards as standard signed POSTs and turns each reply into
 * one of two outcomes. Draws go through drawReply, which hands over a prize list or the refusal's
 * text; rewards go through rewardReply, which shows toasts and passes on the whole answer. Nothing
 * is stored between calls, so each reply handler owns the blocks it captured.
 */
#include "props/requests/event_handle_view_model.h"

#include "kit/overlay.h"
#include "props/requests/request_support.h"

using namespace kxjh_requests;

namespace {

// A draw: the prizes of a "200", the refusal's message otherwise.
KXJHNetworkManager::Success drawReply(KXJHItemsBlock success, KXJHFailureBlock failure) {
    return [success = std::move(success), failure = std::move(failure)](const plat::Json& reply) {
        if (KXJHReplySucceeded(reply)) {
            if (success) success(KXJHReplyItems(reply));
        } else if (failure) {
            failure(KXJHReplyMessage(reply));
        }
    };
}

// A turntable reward: the layer tells the player itself, the page gets the whole answer.
KXJHNetworkManager::Success rewardReply(KXJHJsonBlock success) {
    // The hop is taken while the request is being built, not when the answer arrives, which ties
    // the toasts to the player who asked.
    return [success = std::move(success), hop = KXJHAnswerHop()](const plat::Json& reply) {
        if (KXJHReplySucceeded(reply)) {
            hop.async([] { KXJHOverlay::sharedInstance()->showErrorToast("领取成功"); });
            if (success) success(reply);
        } else {
            KXJHShowRefusal(reply, hop);
        }
    };
}

}  // namespace

void KXEventHandleViewModel::getpropWelfareWithMenuID(const std::string& menuId, const std::string& turnTime,
                                                      const KXJSuperRoleModel& info, const std::string& url,
                                                      KXJHItemsBlock success, KXJHFailureBlock failure) const {
    // This has to come before the next statement, which moves `failure` into drawReply. Inside one
    // call the order of argument evaluation is unspecified, so forwardFailure could be given an
    // already emptied block.
    auto onFailure = forwardFailure(failure);
    postStandard(url, info, menuId, "1", turnTime, drawReply(std::move(success), std::move(failure)),
                 std::move(onFailure));
}

void KXEventHandleViewModel::getpropBugWelfareWithMenuID(const std::string& menuId, const KXJSuperRoleModel& info,
                                                         KXJHItemsBlock success, KXJHFailureBlock failure) const {
    auto onFailure = forwardFailure(failure);
    postStandard("/getprop/bug", info, menuId, "1", "1", drawReply(std::move(success), std::move(failure)),
                 std::move(onFailure));
}

void KXEventHandleViewModel::getsuperpropWelfareWithMID(const std::string& mid, const KXJSuperRoleModel& info,
                                                        KXJHJsonBlock success, KXJHFailureBlock failure) const {
    // The prize's mid travels as the remark, with good id "1" under menu id "13".
    postStandard("/getprop/superprop", info, "13", "1", mid, rewardReply(std::move(success)),
                 forwardFailure(std::move(failure)));
}

void KXEventHandleViewModel::getpropBugsnumWithID(const std::string& ruleId, const KXJSuperRoleModel& info,
                                                  KXJHJsonBlock success, KXJHFailureBlock failure) const {
    // Here the rule's id is the good id and the remark stays "1", the reverse of the super prize
    // above.
    postStandard("/getprop/bugsnum", info, "15", ruleId, "1", rewardReply(std::move(success)),
                 forwardFailure(std::move(failure)));
}
