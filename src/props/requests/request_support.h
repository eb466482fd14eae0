#pragma once
// Shared plumbing of the request classes (not for callers).
#include <optional>
#include <string>
#include <utility>

#include "props/core/network_manager.h"
#include "props/core/props_settings.h"
#include "props/core/props_sign.h"
#include "props/requests/request_blocks.h"

namespace kxjh_requests {

// The transport's failure handler that hands the error text to `failure`, when there is one.
inline KXJHNetworkManager::Failure forwardFailure(KXJHFailureBlock failure) {
    return [failure = std::move(failure)](const std::optional<std::string>& text) {
        if (failure) failure(text);
    };
}

// A signed POST of the standard set.
inline void postStandard(const std::string& path, const KXJSuperRoleModel& info, std::string menuId, std::string goodId,
                         std::string remarks, KXJHNetworkManager::Success success,
                         KXJHNetworkManager::Failure failure) {
    KXJHNetworkManager::PostWithURL(KXJHPropsURL(path),
                                    KXJHStandardParams(info, std::move(menuId), std::move(goodId), std::move(remarks)),
                                    std::move(success), std::move(failure));
}

// A purchase's or claim's answer: a "200" goes to `onOk`; a refusal is told by an error toast of
// its usable "msg", else the generic failure text; a body that is no JSON object is an answer lost
// on the way and goes to `failure` with the generic failure text, as a transport failure does.
// Made as the request is sent.
inline KXJHNetworkManager::Success answeredOnce(KXJHNetworkManager::Success onOk, KXJHFailureBlock failure) {
    return [onOk = std::move(onOk), failure = std::move(failure), hop = KXJHAnswerHop()](const plat::Json& reply) {
        if (KXJHReplySucceeded(reply)) {
            if (onOk) onOk(reply);
        } else if (reply.is_object()) {
            KXJHShowRefusal(reply, hop);
        } else if (failure) {
            failure(std::string(kKXJHGenericFailureText));
        }
    };
}

// The daily free gift: the prizes of a "200" that lists some. A "200" listing none is no success
// and calls neither block.
inline KXJHNetworkManager::Success itemsOnSuccess(KXJHItemsBlock success, KXJHFailureBlock failure) {
    return answeredOnce(
        [success = std::move(success)](const plat::Json& reply) {
            KXJHItemsList items = KXJHReplyItems(reply);
            if (!items.empty() && success) success(items);
        },
        std::move(failure));
}

}  // namespace kxjh_requests
