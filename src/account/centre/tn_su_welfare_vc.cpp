/*
 * Fills the pager with its four child pages, in the same order as the segment titles. Scenes are
 * registered first so that each storyboard lookup can find its page.
 */
#include "account/centre/tn_su_welfare_vc.h"

#include "account/centre/tn_activity_vc.h"
#include "account/centre/tn_gift_vc.h"
#include "account/centre/tn_server_vc.h"
#include "account/centre/tn_welfare_vc.h"
#include "account/centre/user_centre.h"
#include "account/kit/derir_scenes.h"

void TNSuWelfareVC::addVcs() {
    TNUserCentre::registerScenes();
    auto& scenes = DERIRScenes::sharedInstance();
    auto scene = [&scenes](const char* id) { return scenes.instantiate(TNUserCentre::kStoryboard, id); };
    auto welfare = scene(TNWelfareVC::kSceneIdentifier);
    auto gift = scene(TNGiftVC::kSceneIdentifier);
    auto server = scene(TNServerVC::kSceneIdentifier);
    // A scene lookup that yields null falls back to the page's own factory, so no position is left
    // empty.
    addChildViewController(welfare ? welfare : TNWelfareVC::fromScene());
    addChildViewController(std::make_shared<TNActivityVC>());
    addChildViewController(gift ? gift : TNGiftVC::fromScene());
    addChildViewController(server ? server : TNServerVC::fromScene());
}
