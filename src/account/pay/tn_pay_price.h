#pragma once
// The pay sheet's arithmetic and its pay-way table. Every amount is a decimal text in yuan and is
// worked on as plat::Decimal: prices round down to cents, ten platform coins make one yuan and a
// coin price goes up to the next whole coin. Nothing here passes money through binary floating
// point. Pure functions; any thread.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/foundation/decimal.h"
#include "platform/foundation/json.h"

namespace TNPayPrice {

// `a` "-" or "*" `b`, rounded down to cents, as its shortest text ("85", "8.41", "0.5"). Nothing
// when either text is not a decimal number, the way is another, or the result would not fit.
std::optional<std::string> calculateMoney(std::string_view a, std::string_view b, std::string_view way);

// The discount as the answer gives it (a text or a number): a missing, unreadable or value outside
// (0, 1] is no discount (1). Kept to six places, as the sheet writes it for the arithmetic.
plat::Decimal discountFrom(const plat::Json* value);
// "0.850000": the discount as the arithmetic reads it.
std::string discountArithmeticText(const plat::Decimal& discount);
// "0.85", "1.00": the discount as the order requests send it.
std::string discountWireText(const plat::Decimal& discount);
// "（8.5折）", "（10.0折）".
std::string discountLabel(const plat::Decimal& discount);

// The whole coins for an amount text: the ceiling of ten times it (8.41 → 85). Nothing for a text
// that is not a number.
std::optional<std::int64_t> coinPrice(std::string_view amount);
// "%d平台币" of the coin price ("0平台币" for an unreadable amount).
std::string coinLabel(std::string_view amount);

// A balance of the answer (text or number) with `places` decimals, half to even as the system's
// formatting does; "0" with those places when missing or unreadable.
std::string balanceText(const plat::Json* value, int places);
// A balance of the answer (text or number) as it stands; nothing when missing or unreadable.
std::optional<plat::Decimal> balanceValue(const plat::Json* value);

// Whether the order amount can be priced: digits and at most one "." with at least one digit.
bool isPayableAmount(std::string_view amount);

// A typed coin top-up amount as the order requests send it: one decimal, rounded half up from the
// decimal text ("1.15" → "1.2", "123456789" → "123456789.0"). Nothing unless it is a payable amount
// above 0 with at most two decimals that stays above 0 at one decimal.
std::optional<std::string> topUpAmount(std::string_view typed);

// Pay styles (what the sheet selects), from the server's pay-way codes.
enum PayStyle : unsigned {
    kStyleNone = 0,
    kStyleWxH5 = 1,
    kStyleAlipayH5 = 2,
    kStylePtb = 3,
    kStyleDjq = 4,
    kStyleGFAlipay = 5,
    kStyleGFWx = 6,
    kStyleStars = 10,
};
// 1 → 3, 2 → 2, 3 → 1, 4 → 4, 5 and 31 → 5, 6 and 32 → 6, 10 → 10; anything else 0.
unsigned payStyleForCode(std::int64_t code);
bool isSelectableStyle(unsigned style);

// What an answer's "data" offers: the styles whose rows stay, the style selected first and the
// alternative order paths (the later of two forms in the list decides).
struct PayWayOffer {
    std::set<unsigned> offered;
    unsigned firstSelected = kStyleNone;
    bool isAlipayTwo = false;
    bool isWxpayTwo = false;
};
PayWayOffer readPayWays(const plat::Json& data);

}  // namespace TNPayPrice
