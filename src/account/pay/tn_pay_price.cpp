/*
 * Turns server values and typed texts into amounts, labels and pay styles, keeping no state
 * between calls. Input that cannot be read comes back either as nothing, where the caller has to
 * decide, or as a neutral value: discount 1, balance 0, style none. The server's pay-way list goes
 * through payStyleForCode entry by entry and leaves as one PayWayOffer.
 */
#include "account/pay/tn_pay_price.h"

#include <algorithm>

namespace TNPayPrice {
namespace {

// Numbers and texts both go through their text form, so 8.5 and "8.5" read alike; a boolean, null,
// list or object is refused.
std::optional<plat::Decimal> decimalOf(const plat::Json* value) {
    if (!value || !(value->is_string() || value->is_number())) return std::nullopt;
    return plat::Decimal::parse(plat::describe(*value));
}

}  // namespace

std::optional<std::string> calculateMoney(std::string_view a, std::string_view b, std::string_view way) {
    const auto x = plat::Decimal::parse(a);
    const auto y = plat::Decimal::parse(b);
    if (!x || !y) return std::nullopt;
    // Starts as an error, so a way matching neither branch ends as nothing.
    plat::Result<plat::Decimal> result = plat::Error{1, "unknown way"};
    if (way == "-") {
        result = x->minus(*y);
    } else if (way == "*") {
        result = x->times(*y);
    }
    if (!result.ok()) return std::nullopt;
    // "9.90" times "0.850000" is 8.415 and becomes "8.41".
    return result->roundedDownToCents().toString();
}

plat::Decimal discountFrom(const plat::Json* value) {
    const auto discount = decimalOf(value);
    // Zero (also a missing key) means no discount; a negative factor would price below nothing and
    // one above 1 above the item's price. The server decides the charge either way.
    if (!discount || discount->isZero() || discount->isNegative() || *discount > plat::Decimal(1)) {
        return plat::Decimal(1);
    }
    return discount->rounded(6, plat::RoundingMode::HalfEven);
}

std::string discountArithmeticText(const plat::Decimal& discount) {
    return discount.toFixedString(6, plat::RoundingMode::HalfEven);
}

std::string discountWireText(const plat::Decimal& discount) {
    return discount.toFixedString(2, plat::RoundingMode::HalfEven);
}

// The label counts tenths of the price still paid: 0.85 gives 8.5. A tie goes to the even digit,
// so 0.845 shows 8.4 and 0.855 shows 8.6.
std::string discountLabel(const plat::Decimal& discount) {
    const auto tenths = discount.times(plat::Decimal(10));
    return "（" + (tenths.ok() ? tenths->toFixedString(1, plat::RoundingMode::HalfEven) : std::string("10.0")) + "折）";
}

std::optional<std::int64_t> coinPrice(std::string_view amount) {
    const auto yuan = plat::Decimal::parse(amount);
    if (!yuan) return std::nullopt;
    const auto coins = yuan->times(plat::Decimal(10));
    if (!coins.ok()) return std::nullopt;
    return coins->ceiling().toInt64();
}

std::string coinLabel(std::string_view amount) { return std::to_string(coinPrice(amount).value_or(0)) + "平台币"; }

std::string balanceText(const plat::Json* value, int places) {
    return decimalOf(value).value_or(plat::Decimal(0)).toFixedString(places, plat::RoundingMode::HalfEven);
}

std::optional<plat::Decimal> balanceValue(const plat::Json* value) { return decimalOf(value); }

bool isPayableAmount(std::string_view amount) {
    if (amount.empty()) return false;
    // The filter keeps out signs, exponents and spaces; parsing then settles what it lets through,
    // such as a lone or second point.
    const bool plain =
        std::all_of(amount.begin(), amount.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
    return plain && plat::Decimal::parse(amount).has_value();
}

std::optional<std::string> topUpAmount(std::string_view typed) {
    if (!isPayableAmount(typed)) return std::nullopt;
    const auto point = typed.find('.');
    // Counts the characters after the point: "12.34" has 5 - 2 - 1 = 2 and passes, "12.345" has 3
    // and is refused.
    if (point != std::string_view::npos && typed.size() - point - 1 > 2) return std::nullopt;
    const auto value = plat::Decimal::parse(typed);
    if (!value) return std::nullopt;
    const auto sent = value->rounded(1, plat::RoundingMode::HalfUp);
    // Tested after rounding, because a small amount can vanish there: "0.04" becomes 0.0 and is
    // refused, "0.05" goes out as "0.1".
    if (sent.isZero()) return std::nullopt;
    return sent.toFixedString(1, plat::RoundingMode::HalfUp);
}

unsigned payStyleForCode(std::int64_t code) {
    switch (code) {
        case 1:
            return kStylePtb;
        case 2:
            return kStyleAlipayH5;
        case 3:
            return kStyleWxH5;
        case 4:
            return kStyleDjq;
        case 5:
        case 31:
            return kStyleGFAlipay;
        case 6:
        case 32:
            return kStyleGFWx;
        case 10:
            return kStyleStars;
        default:
            return kStyleNone;
    }
}

bool isSelectableStyle(unsigned style) { return (style >= 1 && style <= 6) || style == kStyleStars; }

PayWayOffer readPayWays(const plat::Json& data) {
    PayWayOffer offer;
    if (!data.is_array()) return offer;
    bool first = true;
    for (const auto& way : data) {
        const std::int64_t code = plat::asInt64(plat::findKey(way, "z")).value_or(0);
        const unsigned style = payStyleForCode(code);
        // Only the first entry counts, even with an unknown code: firstSelected is then kStyleNone
        // and later entries do not replace it.
        if (first) offer.firstSelected = style;
        first = false;
        if (style == kStyleNone) continue;
        offer.offered.insert(style);
        // Codes 5 and 31 share one row, so this flag alone tells them apart: 5 then 31 leaves it
        // true, 31 then 5 false.
        if (style == kStyleGFAlipay) offer.isAlipayTwo = (code == 31);
        if (style == kStyleGFWx) offer.isWxpayTwo = (code == 32);
    }
    return offer;
}

}  // namespace TNPayPrice
