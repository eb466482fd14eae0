#pragma once
// The turntable draws and turntable rewards of the activity pages. Signed POSTs of the standard
// set; their blocks run on the transport's delegate queue. Keeps nothing between requests.
#include <string>

#include "kit/role_model.h"
#include "props/requests/request_blocks.h"

class KXEventHandleViewModel {
public:
    // "/getprop/welfare" (12) or "/getprop/superwelfare" (13) in `url`, `turnTime` draws ("1" or
    // "5"). Draws of the bug turntable: "/getprop/bug" under `menuId` ("15").
    // On "200" the prizes of "data"."list" (an empty list when there are none, so the page is
    // always answered); on another code the failure block with "msg" as text ("(null)" without
    // one); a transport failure with its text.
    void getpropWelfareWithMenuID(const std::string& menuId, const std::string& turnTime, const KXJSuperRoleModel& info,
                                  const std::string& url, KXJHItemsBlock success, KXJHFailureBlock failure) const;
    void getpropBugWelfareWithMenuID(const std::string& menuId, const KXJSuperRoleModel& info, KXJHItemsBlock success,
                                     KXJHFailureBlock failure) const;

    // The super turntable's centre prize ("/getprop/superprop", the prize's `mid`) and a bug
    // draw-count rule ("/getprop/bugsnum", the rule's id). On "200" the toast "领取成功", then the
    // success block with the whole answer; another code shows "msg" as an error toast and calls no
    // block; a transport failure calls the failure block with its text.
    void getsuperpropWelfareWithMID(const std::string& mid, const KXJSuperRoleModel& info, KXJHJsonBlock success,
                                    KXJHFailureBlock failure) const;
    void getpropBugsnumWithID(const std::string& ruleId, const KXJSuperRoleModel& info, KXJHJsonBlock success,
                              KXJHFailureBlock failure) const;
};
