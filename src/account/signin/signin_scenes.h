#pragma once
// The sign-in screens' nibs and scenes in the account bundle's registry (DERIRScenes): the three
// pages, the quick-login and web panels, the two real-name forms, the sub-account picker, and
// "TNUserShow"/"TNNoticeVC". Safe to repeat. Main thread.
namespace TNSignInScenes {
void registerScenes();
}
