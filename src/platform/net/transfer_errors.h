#pragma once
// How a failed libcurl transfer maps to the platform's URL-loading codes. Internal to
// platform/net; declared here so tests can check the table.
#include <string>

#include "platform/net/url_error.h"

namespace plat::net_detail {

// `curlCode` is the transfer's CURLcode, `osErrno` the system error of its last socket call
// (CURLINFO_OS_ERRNO) and `online` whether the machine has a network interface besides loopback.
URLErrorCode urlErrorCodeForTransfer(int curlCode, long osErrno, bool online);

// True when some interface other than loopback is up and running with an address.
bool hasNetworkInterface();

}  // namespace plat::net_detail
