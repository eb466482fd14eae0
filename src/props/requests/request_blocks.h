#pragma once
// Block types of the props request layer and the reading of a props reply ({"code", "msg", "data"}).
//
// Every request takes its arguments, then a success block, then a failure block; an empty block is
// not called. At most one block is called per request. Blocks of GET requests run on the main
// queue; blocks of POST requests run on the transport's delegate queue, never on the main queue,
// so callers move to the main queue before they touch views.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/json.h"
#include "props/core/network_manager.h"
#include "props/models/activity_payloads.h"

// A transport failure: the transport's error text (none for a 401); for the turntable draws also
// a refusal's "msg" as text.
using KXJHFailureBlock = std::function<void(const std::optional<std::string>& text)>;
// An answer, its "data", or the object made from it (as each request says).
using KXJHJsonBlock = std::function<void(const plat::Json& value)>;

// Prizes of a draw or of the daily free gift, in the answer's order.
using KXJHItemsList = std::vector<std::shared_ptr<Items>>;
using KXJHItemsBlock = std::function<void(const KXJHItemsList& items)>;

// What a refused or failed tap-game turn hands its failure block: the server's answer (null when it
// was not a JSON object) or, after a transport failure, the transport's error text.
struct KXJHTurnFailure {
    bool isAnswer = false;
    plat::Json answer;                     // when isAnswer
    std::optional<std::string> errorText;  // when !isAnswer
};
using KXJHTurnFailureBlock = std::function<void(const KXJHTurnFailure& failure)>;

// ---- Reading a props reply ---------------------------------------------------------------------
// "code" as text equals "200" (200 and "200" alike); an answer that is not an object never does.
bool KXJHReplySucceeded(const plat::Json& reply);
// "msg" as text; "(null)" when the answer has none.
std::string KXJHReplyMessage(const plat::Json& reply);
// "data" when it is an object, else an empty object.
plat::Json KXJHReplyDataObject(const plat::Json& reply);
// Shows a refusal's usable "msg" (else the generic failure text) as an error toast, but not the
// usable message of a "400", which the transport has shown already. Told through the hop of the
// request it answers, so nobody is told once that player has signed out.
void KXJHShowRefusal(const plat::Json& reply, const KXJHAnswerHop& hop);

// What the player is told when a purchase or claim did not go through and nothing better is known.
inline constexpr const char* kKXJHGenericFailureText = "网络请求发生未知错误，请稍后再试！";
// A failure text as given when it says something, else the generic failure text (never "(null)").
std::string KXJHFailureText(const std::optional<std::string>& text);
// A refusal's "msg" when it is a usable text, else the generic failure text.
std::string KXJHRefusalText(const plat::Json& reply);
// One prop item record per object element of "data"."list", in order.
KXJHItemsList KXJHReplyItems(const plat::Json& reply);
