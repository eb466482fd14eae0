#include "props/requests/request_blocks.h"

#include "kit/fnu_safe.h"
#include "kit/overlay.h"
#include "platform/foundation/model.h"

bool KXJHReplySucceeded(const plat::Json& reply) {
    return reply.is_object() && plat::describeAt(reply, "code") == "200";
}

std::string KXJHReplyMessage(const plat::Json& reply) {
    return reply.is_object() ? plat::describeAt(reply, "msg") : std::string("(null)");
}

plat::Json KXJHReplyDataObject(const plat::Json& reply) { return fnu_safeDictionaryForKeyPath(reply, "data"); }

void KXJHShowRefusal(const plat::Json& reply) {
    KXJHShowErrorToast(KXJHReplyMessage(reply));
}

KXJHItemsList KXJHReplyItems(const plat::Json& reply) {
    KXJHItemsList items;
    const plat::Json list = fnu_safeMutableArrayAllKey(fnu_safeDictionaryForKeyPath(reply, "data"), "list");
    items.reserve(list.size());
    for (const plat::Json& element : list) items.push_back(std::make_shared<Items>(plat::modelFromJson<Items>(element)));
    return items;
}
