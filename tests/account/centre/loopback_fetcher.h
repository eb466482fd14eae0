#pragma once
// Pictures the centre's pages name (banners, badges), fetched from the simulator on loopback.
#include <httplib.h>

#include <string>
#include <vector>

#include "platform/ui/image_loader.h"

namespace centre_test {

class LoopbackFetcher final : public plat::ImageFetcher {
public:
    void fetch(const std::string& url, std::function<void(plat::Result<std::vector<std::uint8_t>>)> done) override {
        const auto hostStart = url.find("://") + 3;
        const auto pathStart = url.find('/', hostStart);
        httplib::Client client("http://" + url.substr(hostStart, pathStart - hostStart));
        auto reply = client.Get(url.substr(pathStart));
        if (!reply || reply->status != 200) {
            done(plat::Error{404, "no banner"});
            return;
        }
        done(std::vector<std::uint8_t>(reply->body.begin(), reply->body.end()));
    }
};

// Pictures from the simulator for a test (no disk cache), and back to none.
inline void useLoopbackPictures() {
    plat::ImageLoader::shared().setDiskCacheDirectory("");
    plat::ImageLoader::shared().setFetcher(std::make_shared<LoopbackFetcher>());
}
inline void resetPictures() { plat::ImageLoader::shared().resetForTesting(); }

}  // namespace centre_test
