#pragma once
// The account's web pages on the simulator, laid out for a phone: the look they share and the fixed
// pages the client opens by address: the user agreement ("Agreement/xieyi"), the anti-addiction
// details behind the real-name form ("Agreement/Information2"), the title levels ("Agreement/tx")
// and the review rules ("Agreement/yz"). The task and service pages (account_server.cpp) and the
// guides (account_review_routes.cpp) wear the same look.
#include <string>

#include "operator_sim.h"

namespace opsim {

// A whole page: a purple head with `heading` (also the document's title) and `tagline` under it,
// then `body` (HTML) on a pale ground. In the body: <section class="card"><h2>…</h2><p>…</p></section>,
// rows <ul><li><b>name</b><span>value</span></li></ul>, <p class="who">, <p class="err">,
// <a class="btn">, <p class="note">.
std::string accountWebPage(const std::string& heading, const std::string& tagline, const std::string& body);

void installAccountPageRoutes(OperatorSim& sim);

}  // namespace opsim
