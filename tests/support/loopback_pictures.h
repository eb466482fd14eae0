#pragma once
// Item icons for the screens: the simulator serves them (GET /images/items/<kind>.png, and an item
// "icon" written as such a path goes out as its full address); a catalogue test fetches them over
// loopback, so tiles show items as they would against a real server.
#include <httplib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/image_loader.h"

namespace test {

// The icon path of an item, one of the simulator's kinds picked by the item's name.
inline std::string itemIcon(const std::string& name) {
    static const char* const kinds[] = {"coin", "gem", "stone", "potion", "fragment", "token"};
    std::uint32_t h = 2166136261u;
    for (unsigned char c : name)
        h = (h ^ c) * 16777619u;
    return std::string("/images/items/") + kinds[h % 6] + ".png";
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
