/*
 * Keeps one process-wide flag, hidden at first, which show and hide set and isHidden reads.
 */
#include "account/signin/dwo_helper_btn.h"

#include "platform/dispatch/thread_check.h"

namespace {
bool hidden = true;
}

void DWOHelperBtn::show() {
    PLAT_REQUIRE_MAIN_THREAD();
    hidden = false;
}

void DWOHelperBtn::hide() {
    PLAT_REQUIRE_MAIN_THREAD();
    hidden = true;
}

bool DWOHelperBtn::isHidden() { return hidden; }
