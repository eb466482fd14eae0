#include "platform/foundation/log.h"

#include <gtest/gtest.h>

namespace log_test {

TEST(Log, AddressesKeepSchemeHostAndPathOnly) {
    const struct {
        const char* url;
        const char* logged;
    } cases[] = {
        {"weixin://wap/pay?prepayid%3Dwx1&package=2&noncestr=3&sign=ABCDEF", "weixin://wap/pay"},
        {"https://user:secret@pay.test:8443/h5/pay/page?order=1&token=t0k#frag", "https://pay.test:8443/h5/pay/page"},
        {"http://[::1]:80/a/b#only-fragment", "http://[::1]:80/a/b"},
        {"https://host.test?sign=1", "https://host.test"},
        {"alipays:platformapi/startapp?appId=1&sign=2", "alipays:platformapi/startapp"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::addressForLog(c.url), c.logged) << c.url;
}

}  // namespace log_test
