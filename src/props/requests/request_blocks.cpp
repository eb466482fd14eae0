/*
 * Reads props replies and settles which text a player sees when one is refused. The success check
 * picks the branch: prizes or the "data" object on one side, and on the other a refusal text that
 * falls back to the generic one before it reaches a toast.
 */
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

void KXJHShowRefusal(const plat::Json& reply, const KXJHAnswerHop& hop) {
    // The transport shows a "400"'s usable message itself; each refusal is told once.
    std::string text = KXJHRefusalText(reply);
    // A "400" with a usable "msg" stops here; a "400" with a blank one has already become the
    // generic text, so it goes on to the toast.
    if (plat::describeAt(reply, "code") == "400" && text != kKXJHGenericFailureText) return;
    hop.async([text = std::move(text)] { KXJHOverlay::sharedInstance()->showErrorToast(text); });
}

std::string KXJHFailureText(const std::optional<std::string>& text) {
    // The test for a missing text must stay first, since the others dereference it.
    if (!text || text->find_first_not_of(" \t\r\n") == std::string::npos || *text == "(null)") {
        return kKXJHGenericFailureText;
    }
    return *text;
}

std::string KXJHRefusalText(const plat::Json& reply) {
    const plat::Json* msg = reply.is_object() ? plat::findKey(reply, "msg") : nullptr;
    // A numeric "msg" such as 5 counts as unusable here, although KXJHReplyMessage would give it
    // as text.
    return KXJHFailureText(msg != nullptr && msg->is_string() ? std::optional<std::string>(msg->get<std::string>())
                                                              : std::nullopt);
}

KXJHItemsList KXJHReplyItems(const plat::Json& reply) {
    KXJHItemsList items;
    const plat::Json list = fnu_safeMutableArrayAllKey(fnu_safeDictionaryForKeyPath(reply, "data"), "list");
    // The size is that of the filtered list, so one allocation is enough.
    items.reserve(list.size());
    for (const plat::Json& element : list)
        items.push_back(std::make_shared<Items>(plat::modelFromJson<Items>(element)));
    return items;
}
