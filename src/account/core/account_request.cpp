#include "account/core/account_request.h"

#include <cctype>

#include "platform/foundation/device.h"

std::string account_request::advertisingIdentifier() {
    std::string id = plat::advertisingIdentifier();
    for (auto& c : id)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return id;
}
