/*
 * Gathers values as they stand at call time: the device's advertising identifier in upper case,
 * and a parameter set filled from ShareVale.
 */
#include "account/core/account_request.h"

#include <cctype>

#include "account/core/share_vale.h"
#include "platform/foundation/device.h"

std::string account_request::advertisingIdentifier() {
    std::string id = plat::advertisingIdentifier();
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    for (auto& c : id)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return id;
}

account_request::Params account_request::subAccount() {
    auto store = ShareVale::sharedInstance();
    Params params;
    params.put("z", store->userName()).put("c", store->gameID()).put("e", store->chanelid()).put("f", store->appID());
    return params;
}
