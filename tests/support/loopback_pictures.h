#pragma once
// Item icons for the screens: the simulator serves them (GET /images/items/<kind>.png, and an item
// "icon" written as such a path goes out as its full address); a catalogue test fetches them over
// loopback, so tiles show items as they would against a real server.
#include <httplib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/image_loader.h"
#include "props_item_icons.h"

namespace test {

// The icon path of an item: the simulator's icon of what the item is (a coin for 金币, a gem for
// 宝石). A fixture that names an item no icon is drawn for fails at once.
inline std::string itemIcon(const std::string& name) {
    const char* kind = opsim::itemIconKind(name);
    if (kind == nullptr) throw std::invalid_argument("no item icon is drawn for " + name);
    return opsim::itemIconPath(kind);
}

class LoopbackPictureFetcher final : public plat::ImageFetcher {
public:
    void fetch(const std::string& url, std::function<void(plat::Result<std::vector<std::uint8_t>>)> done) override {
        const auto hostStart = url.find("://");
        const auto pathStart = hostStart == std::string::npos ? hostStart : url.find('/', hostStart + 3);
        if (pathStart == std::string::npos) {
            done(plat::Error{404, "no picture"});
            return;
        }
        httplib::Client client(url.substr(0, pathStart));
        auto reply = client.Get(url.substr(pathStart));
        if (!reply || reply->status != 200) {
            done(plat::Error{404, "no picture"});
            return;
        }
        done(std::vector<std::uint8_t>(reply->body.begin(), reply->body.end()));
    }
};

// Pictures from the simulator for a test (no disk cache); ImageLoader::resetForTesting undoes it.
inline void useLoopbackPictures() {
    plat::ImageLoader::shared().setDiskCacheDirectory("");
    plat::ImageLoader::shared().setFetcher(std::make_shared<LoopbackPictureFetcher>());
}

}  // namespace test
