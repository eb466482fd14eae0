#pragma once
// Records of the menu catalogue and of the boot, online report, level and red-dot answers.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/model.h"

// Screen frame of a menu entry (points).
struct KXJHRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const KXJHRect&, const KXJHRect&) = default;
};

// One entry of a mall window's menu. Shared: the mall menus keep `isExpand` and `touchRect` on
// the very entry the menu-list table holds.
struct KXJHMenuItem {
    std::string menu_id;
    std::string menu_name;
    KXJHRect touchRect;  // set by the gift menu when tapped; never read from JSON
    bool isExpand = false;
};
PLAT_MODEL(KXJHMenuItem, menu_id, menu_name, isExpand)

using KXJHMenuList = std::vector<std::shared_ptr<KXJHMenuItem>>;

struct KXJHMenuInfo {
    KXJHMenuList menuGiftInfo;
    KXJHMenuList menuHallInfo;
    KXJHMenuList discountInfo;
};
PLAT_MODEL(KXJHMenuInfo, menuGiftInfo, menuHallInfo, discountInfo)

struct KXJHMenu_list {
    std::string menu_id;
    std::int64_t first_times = 0;
    std::int64_t extend_time = 0;
};
PLAT_MODEL(KXJHMenu_list, menu_id, first_times, extend_time)

struct KXJHBootIndex {
    std::vector<KXJHMenu_list> menu_list;
    std::vector<std::string> level_list;
};
PLAT_MODEL(KXJHBootIndex, menu_list, level_list)

struct KXJHPopItem {
    std::string menu_id;
    std::int64_t is_status = 0;
};
PLAT_MODEL(KXJHPopItem, menu_id, is_status)

// A prop item record (amount, desc, mid, bind, type, name, icon).
struct KXJHTLFitems {
    std::int64_t amount = 0;
    std::string desc;
    std::string mid;
    std::int64_t bind = 0;
    std::int64_t type = 0;
    std::string name;
    std::string icon;
};
PLAT_MODEL(KXJHTLFitems, amount, desc, mid, bind, type, name, icon)

struct KXJHTimeLevelModel {
    std::string money;
    std::string title;
    std::vector<KXJHTLFitems> items;
};
PLAT_MODEL(KXJHTimeLevelModel, money, title, items)

struct KXRedlistItem {
    std::string menu_id;
    std::int64_t red_status = 0;
};
PLAT_MODEL(KXRedlistItem, menu_id, red_status)

struct KXRedlist {
    std::vector<KXRedlistItem> list;
};
PLAT_MODEL(KXRedlist, list)

struct KXRedlistData {
    KXRedlist data;
};
PLAT_MODEL(KXRedlistData, data)
