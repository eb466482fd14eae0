/*
 * Paints the application's shown windows into a PNG named from class, state and orientation, then
 * runs legibility, art and item-picture checks on the same screen. The device profile goes to the
 * shared application first, the test builds its screen on that, and the write step lays out,
 * pictures web pages, lays out again and paints. One engine runner is kept for the whole process;
 * while it is empty the web page step is skipped. Faults are non-fatal test failures, so one call
 * can report several.
 */
#include "support/screen_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/bundle.h"
#include "platform/render/render.h"
#include "platform/ui/application.h"
#include "platform/ui/web_view_node.h"
#include "platform/ui/window.h"
#include "support/art_fit.h"
#include "support/art_twins.h"
#include "support/item_pictures.h"
#include "support/legibility.h"
#include "support/test_paths.h"

namespace test {

namespace {

ScreenCatalogue::EngineRunner& engineRunner() {
    // Built on the first call and empty until a runner is installed; an empty std::function tests
    // false.
    static ScreenCatalogue::EngineRunner runner;
    return runner;
}

// One failure per check and picture, listing every fault the check found on it.
void reportFaults(const std::string& picture, const char* what, const std::vector<std::string>& faults) {
    if (faults.empty()) return;
    // Faults "a" and "b" become one failure with each on its own indented line, not two failures.
    std::string all;
    for (const auto& fault : faults)
        all += "\n  " + fault;
    ADD_FAILURE() << picture << what << all;
}

// Every web view shown on the screen pictures its page once the page has loaded, as a player sees
// it; the node paints that picture.
void pictureShownPages(const std::string& picture) {
    const auto& run = engineRunner();
    if (!run) return;
    std::vector<std::shared_ptr<plat::WebViewNode>> nodes;
    for (const auto& window : plat::Application::shared().windows()) {
        if (!window->isHidden()) plat::WebViewNode::collect(*window, nodes);
    }
    // The steps below call through webView() unchecked, so nodes without one must go first. Hidden
    // or empty nodes would only add waiting.
    std::erase_if(nodes, [](const auto& node) {
        return !node->webView() || !node->isEffectivelyShown() || node->bounds().isEmpty();
    });
    if (nodes.empty()) return;
    const auto loaded = [&nodes] {
        return std::none_of(nodes.begin(), nodes.end(), [](const auto& node) { return node->webView()->isLoading(); });
    };
    // A time-out has already failed the test; the caller still paints the screen without new page
    // pictures.
    if (!run(loaded, picture + ": the shown pages' loads")) return;
    // Counted apart from this frame: a picture the engine answers after a failed wait lands there.
    auto answered = std::make_shared<std::size_t>(0);
    for (const auto& node : nodes)
        node->webView()->takePicture([answered] { ++*answered; });
    // Three nodes need three answers. An answer counts even if it brought no picture, hence the
    // check of each node afterwards.
    if (!run([&] { return *answered == nodes.size(); }, picture + ": pictures of the shown pages")) return;
    for (const auto& node : nodes)
        EXPECT_TRUE(node->webView()->picture()) << picture << ": no picture of " << node->webView()->url();
}

}  // namespace

// Replaces the earlier runner; passing an empty one turns page pictures off again.
void ScreenCatalogue::setEngineRunner(EngineRunner runner) { engineRunner() = std::move(runner); }

std::vector<plat::InterfaceOrientation> ScreenCatalogue::orientations() {
    return {plat::InterfaceOrientation::Portrait, plat::InterfaceOrientation::LandscapeRight};
}

std::string ScreenCatalogue::orientationName(plat::InterfaceOrientation orientation) {
    return plat::isLandscape(orientation) ? "landscape" : "portrait";
}

void ScreenCatalogue::useDeviceProfile(plat::InterfaceOrientation orientation) {
    const auto path = plat::Bundle::mainBundle().bundlePath() / "device-profile.json";
    auto profile = plat::InterfaceProfile::load(path.string());
    // A failed ASSERT leaves only this function: the caller carries on under the profile installed
    // before.
    ASSERT_TRUE(profile) << "device profile: " << profile.error().message;
    plat::InterfaceProfile turned = *profile;
    turned.orientation = orientation;
    plat::Application::shared().setInterfaceProfile(turned);
}

std::string ScreenCatalogue::directory() {
    // A variable that is set but empty counts as unset.
    if (const char* dir = std::getenv("GAME_SCREENS_DIR"); dir != nullptr && *dir != '\0') return dir;
    return test::screensDir();
}

std::string ScreenCatalogue::write(const std::string& screenClass, const std::string& state,
                                   plat::InterfaceOrientation orientation) {
    // A folder that cannot be made raises nothing here; it shows up when the PNG is written.
    std::error_code ec;
    std::filesystem::create_directories(directory(), ec);
    const std::string path =
        (std::filesystem::path(directory()) / (screenClass + "-" + state + "-" + orientationName(orientation) + ".png"))
            .string();
    // The file name without ".png", such as "DWOMessage-one-line-portrait", labels every message
    // below.
    const std::string picture = std::filesystem::path(path).stem().string();
    // Page picturing skips nodes with empty bounds, so the bounds must be current before it.
    plat::Application::shared().layoutIfNeeded();
    pictureShownPages(picture);
    // Running the engine may have changed the view tree, so it is laid out again before painting.
    plat::Application::shared().layoutIfNeeded();
    const auto status = plat::render::writeScreenPng(path);
    // EXPECT, not ASSERT: the checks below still run when the write failed.
    EXPECT_TRUE(status) << path << ": " << (status ? "" : status.error().message);
    const Legibility legible = readLegibility();
    // The front text is printed as the worst, which relies on the list being ordered worst first.
    if (legible.texts.empty())
        std::printf("legibility %s: no text\n", picture.c_str());
    else
        std::printf("legibility %s: worst %.2f:1 \"%s\"\n", picture.c_str(), legible.texts.front().ratio,
                    legible.texts.front().text.c_str());
    for (const auto& text : legible.tolerated)
        std::printf("legibility %s: excepted %s\n", picture.c_str(), text.c_str());
    reportFaults(picture, " is not legible:", legible.faults);
    reportFaults(picture, ": the art does not fit its frames:", readArtFit());
    reportFaults(picture, ": art that is not its own (list it in the art docs if it is one thing):", readArtTwins());
    reportFaults(picture, ": items drawn without their pictures:", readMissingItemPictures());
    // Only a failed write gives an empty path; faults found by the checks do not.
    return status ? path : std::string();
}

}  // namespace test
