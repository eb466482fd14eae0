// The endpoint catalogue as data: complete, unique, and with the keys whose meaning differs
// from one endpoint to another.
#include <gtest/gtest.h>

#include <set>

#include "account/core/account_endpoints.h"

namespace endpoints_test {

// Checks the endpoint table in two passes, first the whole table for its form and then a few
// chosen entries for their detail. The first test also ties the table to the lookup by path, so
// the two must agree entry by entry. The second goes only through the lookup and compares the
// transport and the key list it finds there.
TEST(AccountEndpoints, SixtyTwoUniquePathsWithoutLeadingSlash) {
    std::set<std::string_view> paths;
    int plain = 0;
    for (const auto& endpoint : accountEndpoints()) {
        SCOPED_TRACE(std::string(endpoint.path));
        EXPECT_FALSE(endpoint.path.empty());
        EXPECT_NE(endpoint.path.front(), '/');
        // insert gives false in second when the path is already in the set, so a duplicate fails
        // here under its own trace and not just in the total below.
        EXPECT_TRUE(paths.insert(endpoint.path).second);
        // Compares addresses, not contents: the lookup must return the table's own element, and an
        // equal copy would fail.
        EXPECT_EQ(findAccountEndpoint(endpoint.path), &endpoint);
        if (endpoint.transport == AccountTransport::Plain) ++plain;
    }
    EXPECT_EQ(paths.size(), 62u);
    // Adding a plain endpoint changes both this total and the 62 above.
    EXPECT_EQ(plain, 25);
    EXPECT_EQ(findAccountEndpoint("no/such"), nullptr);
    EXPECT_EQ(accountWebPages().size(), 6u);
}

TEST(AccountEndpoints, TransportsAndKeysOfSampleEndpoints) {
    struct Case {
        std::string_view path;
        AccountTransport transport;
        std::vector<std::string> keys;
    };
    const std::vector<Case> cases = {
        {account_path::kTelRegister, AccountTransport::Scrambled, {"z", "c", "d", "e", "f", "x", "h", "i"}},
        {account_path::kYzm, AccountTransport::Plain, {"sj", "username", "type"}},
        {account_path::kAlipayApp,
         AccountTransport::Plain,
         {"z", "p", "xx", "b", "cid", "c", "d", "e", "f", "x", "y", "j", "k", "tr", "h", "l", "n", "os"}},
        {account_path::kPtbPay,
         AccountTransport::Scrambled,
         {"z", "p", "xx", "b", "cid", "c", "d", "e", "f", "x", "y", "j", "k", "tr", "h", "l", "os"}},
        {account_path::kDjqPay,
         AccountTransport::Scrambled,
         {"z", "p", "b", "cid", "c", "d", "e", "f", "x", "y", "j", "k", "tr", "h", "l", "os"}},
        {account_path::kAddXiaohao, AccountTransport::Scrambled, {"z", "c", "e", "f", "x", "t"}},
        {account_path::kCard, AccountTransport::Plain, {"appid", "gid", "username", "lx"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path));
        const auto* endpoint = findAccountEndpoint(c.path);
        // Stops the test here, because the next lines dereference the pointer.
        ASSERT_NE(endpoint, nullptr);
        EXPECT_EQ(endpoint->transport, c.transport);
        // Vector equality takes order into account, so the same keys in another order fail. Near
        // twins matter here: the lists for kAlipayApp and kPtbPay differ only by "n".
        EXPECT_EQ(endpoint->parameterKeys(), c.keys);
    }
    EXPECT_EQ(findAccountEndpoint(account_path::kCard)->answer, AccountAnswerShape::BareList);
}

}  // namespace endpoints_test
