/*
 * Keeps two maps from names to factories, one for scenes and one for nibs, and runs the stored
 * factory on each request without caching its result. Registration has to come before lookup; an
 * unknown name is logged and gives null. The shared registry sits in a slot and registers the
 * kit's own nibs while it is constructed.
 */
#include "account/kit/derir_scenes.h"

#include "account/kit/image_title_spacing.h"
#include "account/kit/tn_progress_dp.h"
#include "platform/foundation/log.h"
#include "platform/foundation/service_slot.h"

namespace {

// Names should hold no slash, because "a/b" with "c" and "a" with "b/c" give the same key.
std::string sceneKey(std::string_view storyboard, std::string_view identifier) {
    return std::string(storyboard) + "/" + std::string(identifier);
}

// Made on first use (by `sharedInstance`, which may reach the private constructor).
plat::ServiceSlot<std::shared_ptr<DERIRScenes>> instanceSlot{"account scenes", {}, plat::StandIn::RealDefault};

}  // namespace

DERIRScenes& DERIRScenes::sharedInstance() {
    auto scenes = instanceSlot.get();
    if (!scenes) {
        scenes.reset(new DERIRScenes());
        instanceSlot.install(scenes);
    }
    // The slot's pointer keeps the registry alive after the local one goes, so a reference from
    // here must not be kept across resetForTesting.
    return *scenes;
}

void DERIRScenes::resetForTesting() { instanceSlot.reset(); }

DERIRScenes::DERIRScenes() {
    // Only the factories are stored here; no view is built until loadNib runs one.
    registerNib(TNProgressDP::kNibName, [] { return TNProgressDP::fromNib(); });
    registerNib(DWOImageTitleBtn::kNibName, [] { return DWOImageTitleBtn::fromNib(); });
}

void DERIRScenes::registerScene(const std::string& storyboard, const std::string& identifier, SceneFactory make) {
    scenes_[sceneKey(storyboard, identifier)] = std::move(make);
}

void DERIRScenes::registerNib(const std::string& name, NibFactory make) { nibs_[name] = std::move(make); }

std::shared_ptr<plat::ViewController> DERIRScenes::instantiate(std::string_view storyboard,
                                                               std::string_view identifier) const {
    const auto it = scenes_.find(sceneKey(storyboard, identifier));
    if (it == scenes_.end()) {
        plat::logError("account", "no scene \"" + std::string(identifier) + "\" in storyboard \"" +
                                      std::string(storyboard) + "\"");
        return nullptr;
    }
    return it->second();
}

std::shared_ptr<plat::View> DERIRScenes::loadNib(std::string_view name) const {
    // The map's std::less<> compares a string_view with the stored keys directly, with no
    // temporary string.
    const auto it = nibs_.find(name);
    if (it == nibs_.end()) {
        plat::logError("account", "no nib \"" + std::string(name) + "\" in the account bundle");
        return nullptr;
    }
    return it->second();
}

bool DERIRScenes::hasScene(std::string_view storyboard, std::string_view identifier) const {
    return scenes_.contains(sceneKey(storyboard, identifier));
}

bool DERIRScenes::hasNib(std::string_view name) const { return nibs_.find(name) != nibs_.end(); }

std::vector<std::string> DERIRScenes::sceneNames() const {
    std::vector<std::string> out;
    // std::map iterates in key order, which is what makes the returned names sorted.
    for (const auto& [name, make] : scenes_)
        out.push_back(name);
    return out;
}

std::vector<std::string> DERIRScenes::nibNames() const {
    std::vector<std::string> out;
    for (const auto& [name, make] : nibs_)
        out.push_back(name);
    return out;
}
