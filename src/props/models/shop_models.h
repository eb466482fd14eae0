/*
 * Plain data records for the coin mall, each paired with a macro line that lists its fields for
 * conversion from JSON. A field added to a struct has to be added to that line as well, or the
 * conversion does not know of it.
 */
#pragma once
// Records of the coin mall's own answers ("/shop/coins", "/shop/gift", "/shop/index"); no envelope.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/model.h"
#include "props/models/activity_payloads.h"

struct KXJHShopCoinModel {
    std::string gift_id;
    std::int64_t gift_status = 0;  // 0 not yet, 1 claimable, 2 taken
    std::string gift_title;
    std::string gift_desc;
};
PLAT_MODEL(KXJHShopCoinModel, gift_id, gift_status, gift_title, gift_desc)

struct KXJHShopGiftModel {
    std::string ID;
    std::int64_t status = 0;  // 1 already exchanged
    std::string title;
    std::string contents;
    std::string coins;
    // Copying a gift record copies these pointers, so both copies refer to the same item objects.
    std::vector<std::shared_ptr<KXJHGiftItems>> items;
};
PLAT_MODEL_ID(KXJHShopGiftModel, ID, ID, status, title, contents, coins, items)

struct KXJHVoucherListModel {
    std::string game_name;
    std::string game_bigico;
    std::string ID;
};
PLAT_MODEL_ID(KXJHVoucherListModel, ID, game_name, game_bigico, ID)

struct KXJHVoucherRoleModel {
    std::string roleName;
    std::string ID;
};
PLAT_MODEL_ID(KXJHVoucherRoleModel, ID, roleName, ID)
