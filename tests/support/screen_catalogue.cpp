#include "support/screen_catalogue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/foundation/bundle.h"
#include "platform/render/render.h"
#include "platform/ui/application.h"
#include "support/art_fit.h"
#include "support/legibility.h"
#include "support/test_paths.h"

namespace test {

std::vector<plat::InterfaceOrientation> ScreenCatalogue::orientations() {
    return {plat::InterfaceOrientation::Portrait, plat::InterfaceOrientation::LandscapeRight};
}

std::string ScreenCatalogue::orientationName(plat::InterfaceOrientation orientation) {
    return plat::isLandscape(orientation) ? "landscape" : "portrait";
}

void ScreenCatalogue::useDeviceProfile(plat::InterfaceOrientation orientation) {
    const auto path = plat::Bundle::mainBundle().bundlePath() / "device-profile.json";
    auto profile = plat::InterfaceProfile::load(path.string());
    ASSERT_TRUE(profile) << "device profile: " << profile.error().message;
    plat::InterfaceProfile turned = *profile;
    turned.orientation = orientation;
    plat::Application::shared().setInterfaceProfile(turned);
}

std::string ScreenCatalogue::directory() {
    if (const char* dir = std::getenv("GAME_SCREENS_DIR"); dir != nullptr && *dir != '\0') return dir;
    return test::screensDir();
}

std::string ScreenCatalogue::write(const std::string& screenClass, const std::string& state,
                                   plat::InterfaceOrientation orientation) {
    std::error_code ec;
    std::filesystem::create_directories(directory(), ec);
    const std::string path =
        (std::filesystem::path(directory()) / (screenClass + "-" + state + "-" + orientationName(orientation) + ".png"))
            .string();
    plat::Application::shared().layoutIfNeeded();
    const auto status = plat::render::writeScreenPng(path);
    EXPECT_TRUE(status) << path << ": " << (status ? "" : status.error().message);
    const std::string picture = std::filesystem::path(path).stem().string();
    const Legibility legible = readLegibility();
    if (legible.texts.empty())
        std::printf("legibility %s: no text\n", picture.c_str());
    else
        std::printf("legibility %s: worst %.2f:1 \"%s\"\n", picture.c_str(), legible.texts.front().ratio,
                    legible.texts.front().text.c_str());
    for (const auto& text : legible.tolerated)
        std::printf("legibility %s: excepted %s\n", picture.c_str(), text.c_str());
    if (!legible.faults.empty()) {
        std::string all;
        for (const auto& fault : legible.faults)
            all += "\n  " + fault;
        ADD_FAILURE() << picture << " is not legible:" << all;
    }
    if (const auto misfits = readArtFit(); !misfits.empty()) {
        std::string all;
        for (const auto& misfit : misfits)
            all += "\n  " + misfit;
        ADD_FAILURE() << picture << ": the art does not fit its frames:" << all;
    }
    return status ? path : std::string();
}

}  // namespace test
