// Fuzz target of the activity models: any answer text must fill a model for every activity id
// (or none), never crash, and what a model writes back must fill the same model again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "props/models/activity_models.h"

namespace {

constexpr std::string_view kActivityIds[] = {"1", "2", "3", "6", "8", "10", "11", "12", "13", "15", "19", "20"};

template <class Model>
void shopRoundTrip(const plat::Json& answer) {
    for (const auto& model : plat::makeModels<Model>(answer)) {
        const plat::Json written = plat::modelToJson(*model);
        if (plat::modelToJson(plat::modelFromJson<Model>(written)) != written) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto answer = plat::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!answer.ok()) return 0;
    for (const auto id : kActivityIds) {
        const auto model = makeActivityModel(id, *answer);
        if (!model) continue;
        const plat::Json written = activityModelToJson(*model);
        const auto again = makeActivityModel(id, written);
        if (!again || again->index() != model->index() || activityModelToJson(*again) != written) std::abort();
    }
    shopRoundTrip<KXJHShopCoinModel>(*answer);
    shopRoundTrip<KXJHShopGiftModel>(*answer);
    shopRoundTrip<KXJHVoucherListModel>(*answer);
    return 0;
}
