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
inline void postStandard(const std::string& path, const KXJSuperRoleModel& info, std::string menuId,
                         std::string goodId, std::string remarks, KXJHNetworkManager::Success success,
                         KXJHNetworkManager::Failure failure) {
    KXJHNetworkManager::PostWithURL(KXJHPropsURL(path),
                                    KXJHStandardParams(info, std::move(menuId), std::move(goodId), std::move(remarks)),
                                    std::move(success), std::move(failure));
}

// Prize lists (draws, daily free gift): the prizes of a "200", even none.
inline KXJHNetworkManager::Success itemsOnSuccess(KXJHItemsBlock success) {
    return [success = std::move(success)](const plat::Json& reply) {
        if (!KXJHReplySucceeded(reply)) return;
        if (success) success(KXJHReplyItems(reply));
    };
}

}  // namespace kxjh_requests
