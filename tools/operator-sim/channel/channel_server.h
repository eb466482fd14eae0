#pragma once
// The channel server on the simulator (prefix "/channel"): "/init". Every request must carry the
// SDK identity headers (all but "packageName", which is empty without a bundle identifier) ("osType" "2", "sdkVersion" "2.3.0", a device code of the
// 8-4-4-4-12 upper-case hex form in "devicesInfo"); one that does not is answered code "401".
//
// State under "channel" (every member optional):
//   {"init": {"extend_status": "0",
//             "notice_data": {"notice_title": "...", "notice_type": "1", "notice_content": "...",
//                             "notice_url": "..."}}}        // no "notice_data": no notice
#include <optional>
#include <string>

#include "operator_sim.h"

namespace opsim {

void installChannelPart(OperatorSim& sim);

// What is wrong with a request's identity headers, or nothing.
std::optional<std::string> channelIdentityProblem(const SimRequest& request);

}  // namespace opsim
