/*
 * Turns an activity id and its JSON into a model held in a variant, and writes such a model back
 * to JSON. The id alone picks the class; the data is not consulted for it.
 */
#include "props/models/activity_models.h"

namespace {

// Each envelope class appears once in the variant, so the returned pointer converts to exactly one
// alternative.
template <class Model>
KXJHActivityModel filled(const plat::Json& data) {
    auto model = std::make_shared<Model>();
    plat::fillModel(*model, data);
    return model;
}

}  // namespace

// An id without leading digits becomes 0, which has no case and so ends in default.
std::optional<KXJHActivityModel> makeActivityModel(std::string_view activityId, const plat::Json& data) {
    switch (plat::leadingInt64(activityId).value_or(0)) {
        case 2:
            return filled<KXTimeLimitGiftModel>(data);
        case 3:
        case 4:
        case 5:
        case 7:
        case 9:
        case 18:
            return filled<KXJHPropsModel>(data);
        case 6:
            return filled<KXTotalChargeModel>(data);
        case 8:
            return filled<KXOnlineTimeModel>(data);
        case 10:
            return filled<KXHolidayGiftModel>(data);
        case 11:
        case 14:
            return filled<KXResourcesPropsModel>(data);
        case 12:
            return filled<KXTurnTablePropsModel>(data);
        case 13:
            return filled<KXSuperTurnTableModel>(data);
        case 15:
            return filled<KXBugTurnTableModel>(data);
        case 19:
            return filled<KXJHLuckFlopModel>(data);
        case 20:
            return filled<KXJHInfiniteRechargeModel>(data);
        default:
            return std::nullopt;
    }
}

// A null pointer in the variant yields an empty object instead of being dereferenced.
plat::Json activityModelToJson(const KXJHActivityModel& model) {
    return std::visit([](const auto& held) { return held ? plat::modelToJson(*held) : plat::Json::object(); }, model);
}
