#pragma once
// Activity models: the envelope every "/newmenu/index" answer is filled into, one class per
// kind of activity, and the switch that picks the class by activity id.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <variant>

#include "platform/foundation/json.h"
#include "platform/foundation/model.h"
#include "props/models/activity_payloads.h"
#include "props/models/shop_models.h"

// The eleven envelope classes differ only in the class of `menu_info`.
template <class Payload>
struct KXActivityEnvelope {
    std::string rule_1;  // tip line
    std::string rule_2;  // rule text
    std::string rule_3;
    std::string ID;
    std::string game_id;
    std::string title;
    std::string role_id;
    std::int64_t day_gift_get = 0;  // 0: the daily free gift is not taken yet today
    std::string menu_id;
    std::string server_id;
    std::shared_ptr<Payload> menu_info;
};

template <class Payload>
constexpr auto platModelFields(std::type_identity<KXActivityEnvelope<Payload>>) {
    using E = KXActivityEnvelope<Payload>;
    return std::make_tuple(plat::field("rule_1", &E::rule_1), plat::field("rule_2", &E::rule_2),
                           plat::field("rule_3", &E::rule_3), plat::field("id", &E::ID),
                           plat::field("game_id", &E::game_id), plat::field("title", &E::title),
                           plat::field("role_id", &E::role_id), plat::field("day_gift_get", &E::day_gift_get),
                           plat::field("menu_id", &E::menu_id), plat::field("server_id", &E::server_id),
                           plat::field("menu_info", &E::menu_info));
}

using KXTimeLimitGiftModel = KXActivityEnvelope<TLMenu_Info>;       // "2"
using KXJHPropsModel = KXActivityEnvelope<Menu_Info>;               // "3", "4", "5", "7", "9", "18"
using KXTotalChargeModel = KXActivityEnvelope<TCMenu_Info>;         // "6"
using KXOnlineTimeModel = KXActivityEnvelope<OTMenu_Info>;          // "8"
using KXHolidayGiftModel = KXActivityEnvelope<HGMenu_Info>;         // "10"
using KXResourcesPropsModel = KXActivityEnvelope<RPMenu_Info>;      // "11", "14"
using KXTurnTablePropsModel = KXActivityEnvelope<WTMenu_Info>;      // "12"
using KXSuperTurnTableModel = KXActivityEnvelope<STMenu_Info>;      // "13"
using KXBugTurnTableModel = KXActivityEnvelope<BTMenu_Info>;        // "15"
using KXJHLuckFlopModel = KXActivityEnvelope<LFMenu_Info>;          // "19"
using KXJHInfiniteRechargeModel = KXActivityEnvelope<IRMenu_Info>;  // "20"

// One activity's model, of the class its id selects.
using KXJHActivityModel = std::variant<std::shared_ptr<KXTimeLimitGiftModel>, std::shared_ptr<KXJHPropsModel>,
                                       std::shared_ptr<KXTotalChargeModel>, std::shared_ptr<KXOnlineTimeModel>,
                                       std::shared_ptr<KXHolidayGiftModel>, std::shared_ptr<KXResourcesPropsModel>,
                                       std::shared_ptr<KXTurnTablePropsModel>, std::shared_ptr<KXSuperTurnTableModel>,
                                       std::shared_ptr<KXBugTurnTableModel>, std::shared_ptr<KXJHLuckFlopModel>,
                                       std::shared_ptr<KXJHInfiniteRechargeModel>>;

// A new model of the class chosen by the integer value of the id's leading digits (0 when none:
// "03" and "3" choose the same class) filled from data; nothing for ids without a class
// (1, 16, 17, below 2, above 20). data that is not an object gives an empty envelope.
std::optional<KXJHActivityModel> makeActivityModel(std::string_view activityId, const plat::Json& data);

// The model written back as a JSON object (members in table order, empty records left out).
plat::Json activityModelToJson(const KXJHActivityModel& model);

// The model as the class a page expects; nullptr when it is of another class.
template <class Model>
std::shared_ptr<Model> activityModelAs(const KXJHActivityModel& model) {
    const auto* held = std::get_if<std::shared_ptr<Model>>(&model);
    return held != nullptr ? *held : nullptr;
}
