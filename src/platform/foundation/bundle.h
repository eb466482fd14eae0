#pragma once
// A bundle: a folder of read-only resources, as the platform's bundles are. The main bundle is
// the resources/ folder: $GAME_RESOURCES_DIR when set, else the folder the build was configured
// with. Resource bundles ("ZIDUDIRE.bundle", "DERIR.bundle") are sub-folders of it.
//
// Lookups never leave the bundle: absolute names, ".." steps and symbolic links that lead
// outside the bundle's folder find nothing.
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/foundation/json.h"
#include "platform/foundation/result.h"

namespace plat {

class Bundle {
public:
    static Bundle mainBundle();
    explicit Bundle(std::filesystem::path root);

    const std::filesystem::path& bundlePath() const { return root_; }

    // The existing file or folder "<name>.<type>" (just "<name>" when type is empty). The name
    // may hold folders ("gifts/bg_notice"). A name whose first folder is a resource bundle
    // ("ZIDUDIRE.bundle/age8") is looked up inside that bundle when this bundle holds it, and
    // without that first step ("age8") when it does not, as the client's images are.
    std::optional<std::filesystem::path> pathForResource(std::string_view name, std::string_view type = {}) const;

    // The resource bundle "<name>.bundle" inside this one, when present.
    std::optional<Bundle> bundleNamed(std::string_view name) const;

    // A property-list resource ("KXJHPLIST" -> "KXJHPLIST.plist") read into Json.
    Result<Json> plistResource(std::string_view name, std::string_view type = "plist") const;

private:
    std::optional<std::filesystem::path> locate(const std::filesystem::path& relative) const;

    std::filesystem::path root_;
};

}  // namespace plat
