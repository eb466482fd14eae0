/*
 * Hands the shared registry a factory for each sign-in nib and for the notice scene, so that a
 * screen can be asked for by name without its class being known. registerScenes has to run before
 * the first such request.
 */
#include "account/signin/signin_scenes.h"

#include "account/kit/derir_scenes.h"
#include "account/signin/tn_login_pages.h"
#include "account/signin/tn_login_panels.h"
#include "account/signin/tn_login_rz_view.h"
#include "account/signin/tn_notice_vc.h"
#include "account/signin/tn_sub_view.h"

namespace TNSignInScenes {

void registerScenes() {
    auto& scenes = DERIRScenes::sharedInstance();
    // TNSubView's nib stands for the whole set: once it is present, nothing below runs.
    // Registering that nib elsewhere first would leave the other screens out.
    if (scenes.hasNib(TNSubView::kNibName)) return;
    scenes.registerNib(TNPhoneLoginView::kNibName, [] { return TNPhoneLoginView::fromNib(); });
    scenes.registerNib(TNPwdLoginView::kNibName, [] { return TNPwdLoginView::fromNib(); });
    scenes.registerNib(TNRandomLoginView::kNibName, [] { return TNRandomLoginView::fromNib(); });
    scenes.registerNib(TNQuickLoginView::kNibName, [] { return TNQuickLoginView::fromNib(); });
    scenes.registerNib(TNLoginWebView::kNibName, [] { return TNLoginWebView::fromNib(); });
    scenes.registerNib(TNLoginRzView::kNibName, [] { return TNLoginRzView::fromNib(); });
    scenes.registerNib(TNSuRzView::kNibName, [] { return TNSuRzView::fromNib(); });
    scenes.registerNib(TNSubView::kNibName, [] { return TNSubView::fromNib(); });
    scenes.registerScene(TNNoticeVC::kStoryboard, TNNoticeVC::kSceneIdentifier,
                         [] { return std::make_shared<TNNoticeVC>(); });
}

}  // namespace TNSignInScenes
