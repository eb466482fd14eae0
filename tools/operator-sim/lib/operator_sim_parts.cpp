/*
 * Registers the endpoints of each server part on one simulator by calling their install functions
 * in turn. The calls share nothing but the simulator passed in, and main() runs them before it
 * loads a scenario and starts serving.
 */
#include "operator_sim_parts.h"

#include "account_pages.h"
#include "account_pay_order_routes.h"
#include "account_pay_routes.h"
#include "account_play_time_routes.h"
#include "account_review_routes.h"
#include "account_server.h"
#include "account_signin_routes.h"
#include "account_topup_routes.h"
#include "account_wallet_routes.h"
#include "account_welfare_routes.h"
#include "channel_popup_routes.h"
#include "channel_server.h"
#include "operator_sim_pictures.h"
#include "props_activities.h"
#include "props_item_icons.h"
#include "props_scheduler_routes.h"
#include "props_server.h"

namespace opsim {

void installProductParts(OperatorSim& sim) {
    // The channel, account and props endpoints are added part by part.
    installChannelPart(sim);
    installAccountPart(sim);
    installAccountPageRoutes(sim);
    installChannelPopupRoutes(sim);
    installPropsPart(sim);
    // Has to come after installPropsPart: it registers GET /newmenu/index anew, and this later
    // route is the one that adds defaults and live counters.
    installPropsActivities(sim);
    installItemIcons(sim);
    installPictures(sim);
    installPropsSchedulerRoutes(sim);
    installAccountPlayTimeRoutes(sim);
    installAccountPayRoutes(sim);
    installAccountWelfareRoutes(sim);
    installAccountSignInRoutes(sim);
    installAccountPayOrderRoutes(sim);
    installAccountReviewRoutes(sim);
    installAccountTopUpRoutes(sim);
    installAccountWalletRoutes(sim);
}

}  // namespace opsim
