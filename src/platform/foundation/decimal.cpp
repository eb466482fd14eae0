/*
 * Does exact decimal arithmetic on a signed 128-bit coefficient and a count of decimal places, the
 * value being coefficient / 10^places. Operations take the magnitudes as unsigned numbers, bring
 * them to a common scale where needed and put the sign back last. Coefficients stay within
 * kMaxDigits digits and places within 0 to the same number; what cannot fit is reported as an
 * error or as nothing. Addition and multiplication retry with trailing zeros removed before they
 * give up, and roundsAway decides each rounding.
 */
#include "platform/foundation/decimal.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

namespace plat {
namespace {

__extension__ typedef unsigned __int128 u128;

// Holds 10^0 to 10^38, the last power of ten that fits in 128 bits.
constexpr std::array<u128, 39> makePowers() {
    std::array<u128, 39> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i)
        p[i] = p[i - 1] * 10;
    return p;
}
constexpr auto kPow10 = makePowers();
// Staying below 10^37 leaves headroom: the sum of two coefficients fits the signed type, and ten
// times a coefficient plus a digit fits the unsigned one.
constexpr u128 kMaxCoefficient = kPow10[Decimal::kMaxDigits] - 1;
constexpr int kMaxPlaces = Decimal::kMaxDigits;

enum ErrorCode { kOverflow = 1, kDivisionByZero = 2 };

Error overflowError() { return Error{kOverflow, "decimal overflow: the result needs more than 37 digits"}; }

// Negates after the cast, because negating the lowest signed value would overflow.
u128 magnitude(DecimalInt128 c) { return c < 0 ? static_cast<u128>(0) - static_cast<u128>(c) : static_cast<u128>(c); }
DecimalInt128 withSign(u128 m, bool negative) {
    return negative ? -static_cast<DecimalInt128>(m) : static_cast<DecimalInt128>(m);
}

// Multiplies by 10^n when the result stays within the coefficient range.
bool scaleUp(u128& m, int n) {
    if (n == 0) return true;
    // Larger powers are not in the table. Zero stays zero at any scale, so it still succeeds.
    if (n > kMaxPlaces + 1) return m == 0;
    u128 r = 0;
    // On failure m is left as it was.
    if (__builtin_mul_overflow(m, kPow10[static_cast<std::size_t>(n)], &r) || r > kMaxCoefficient) return false;
    m = r;
    return true;
}

// Removes trailing zeros of the fraction.
void strip(u128& m, int& places) {
    // Zero also loses all its places here, so 0.00 becomes 0.
    while (places > 0 && m % 10 == 0) {
        m /= 10;
        --places;
    }
}

// An operand's magnitude and places; a second attempt strips its trailing zeros, so that a
// result too long at full scale may still fit.
struct Operand {
    u128 m;
    int places;
};
Operand operand(DecimalInt128 coefficient, int places, bool stripped) {
    Operand o{magnitude(coefficient), places};
    if (stripped) strip(o.m, o.places);
    return o;
}

std::string digitsOf(u128 m) {
    if (m == 0) return "0";
    std::string s;
    while (m > 0) {
        s.push_back(static_cast<char>('0' + static_cast<int>(m % 10)));
        m /= 10;
    }
    std::reverse(s.begin(), s.end());
    return s;
}

// Digits with a decimal point before the last `places` of them.
std::string render(u128 m, int places, bool negative) {
    std::string digits = digitsOf(m);
    if (places > 0) {
        if (static_cast<int>(digits.size()) <= places) {
            // Pads so that one digit stands before the point: 5 with 2 places becomes "005", then
            // "0.05".
            digits.insert(0, static_cast<std::size_t>(places) - digits.size() + 1, '0');
        }
        digits.insert(digits.size() - static_cast<std::size_t>(places), 1, '.');
    }
    if (negative && m != 0) digits.insert(0, 1, '-');
    return digits;
}

// Whether dropping a remainder `r` out of `divisor` from quotient `q` must add one to q.
bool roundsAway(u128 q, u128 r, u128 divisor, bool negative, RoundingMode mode) {
    if (r == 0) return false;
    // q and r are magnitudes, so adding one moves away from zero. Down means toward negative
    // infinity, hence -1.2 goes to -2 but 1.2 to 1; Up is the mirror image.
    switch (mode) {
        case RoundingMode::Down:
            return negative;
        case RoundingMode::Up:
            return !negative;
        case RoundingMode::TowardZero:
            return false;
        case RoundingMode::HalfUp:
            // Ties move away from zero for both signs: 2.5 gives 3 and -2.5 gives -3.
            return 2 * r >= divisor;
        case RoundingMode::HalfEven:
            // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
            return 2 * r > divisor || (2 * r == divisor && (q & 1) != 0);
    }
    return false;
}

}  // namespace

std::optional<Decimal> Decimal::parse(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

    std::string digits;  // integer and fraction digits together
    int places = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.') {
            if (point) return std::nullopt;
            point = true;
        } else if (c >= '0' && c <= '9') {
            digits.push_back(c);
            if (point) ++places;
        } else {
            break;
        }
    }
    if (digits.empty()) return std::nullopt;

    long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) expNegative = text[i++] == '-';
        const std::size_t start = i;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            // The cap keeps a long run of exponent digits from overflowing and is still far beyond
            // any usable scale.
            exponent = std::min<long>(exponent * 10 + (text[i] - '0'), 100000);
        }
        if (i == start) return std::nullopt;
        if (expNegative) exponent = -exponent;
    }
    if (i != text.size()) return std::nullopt;

    // Leading zeros carry nothing; trailing fraction zeros are kept while they fit ("1.50").
    const std::size_t first = std::min(digits.find_first_not_of('0'), digits.size());
    std::string_view significant = std::string_view(digits).substr(first);
    while (significant.size() > static_cast<std::size_t>(kMaxDigits) && places > 0 && significant.back() == '0') {
        significant.remove_suffix(1);
        --places;
    }
    if (significant.size() > static_cast<std::size_t>(kMaxDigits)) return std::nullopt;
    u128 m = 0;
    for (char c : significant)
        m = m * 10 + static_cast<u128>(c - '0');

    // "1.5e3" has digits 15, one place and exponent 3, so shifted is -2: m is scaled to 1500 with
    // no places.
    long shifted = places - exponent;
    if (shifted < 0) {
        // The cap of kMaxPlaces + 2 lies just past the table, where scaleUp accepts zero alone, so
        // "0e999" parses and "1e999" does not.
        if (!scaleUp(m, static_cast<int>(std::min<long>(-shifted, kMaxPlaces + 2)))) return std::nullopt;
        shifted = 0;
    }
    int newPlaces = static_cast<int>(std::min<long>(shifted, 100000));
    if (newPlaces > kMaxPlaces) {
        // "10e-38" has 38 places but strips to 1 with 37 and fits. A number with too many real
        // digits is refused, not rounded.
        strip(m, newPlaces);
        if (m == 0) newPlaces = 0;
        if (newPlaces > kMaxPlaces) return std::nullopt;
    }
    return Decimal(withSign(m, negative), newPlaces);
}

std::optional<Decimal> Decimal::fromScaled(std::int64_t coefficient, int places) {
    // Any 64-bit coefficient is within the digit limit, so the places alone need a check.
    if (places < 0 || places > kMaxPlaces) return std::nullopt;
    return Decimal(static_cast<DecimalInt128>(coefficient), places);
}

std::string Decimal::toString() const {
    u128 m = magnitude(coefficient_);
    int places = places_;
    strip(m, places);
    return render(m, m == 0 ? 0 : places, coefficient_ < 0);
}

std::string Decimal::toFixedString(int places, RoundingMode mode) const {
    places = std::clamp(places, 0, kMaxPlaces);
    // rounded never adds places, so scaleUp pads the rest: 1.5 at two places goes from 15 to 150
    // and prints "1.50".
    const Decimal r = rounded(places, mode);
    u128 m = magnitude(r.coefficient_);
    if (!scaleUp(m, places - r.places_)) return r.toString();  // cannot happen: places <= kMaxPlaces
    return render(m, places, r.coefficient_ < 0);
}

double Decimal::toDouble() const { return std::strtod(toString().c_str(), nullptr); }

std::optional<std::int64_t> Decimal::toInt64() const {
    const u128 m = magnitude(coefficient_);
    const u128 unit = kPow10[static_cast<std::size_t>(places_)];
    // A fraction of zeros still counts as whole: 2.00 gives 2, 2.5 gives nothing.
    if (m % unit != 0) return std::nullopt;
    const u128 whole = m / unit;
    const bool negative = coefficient_ < 0;
    // The negative side reaches one further, so the lowest 64-bit value converts too.
    const u128 limit = negative ? static_cast<u128>(std::numeric_limits<std::int64_t>::max()) + 1
                                : static_cast<u128>(std::numeric_limits<std::int64_t>::max());
    if (whole > limit) return std::nullopt;
    return static_cast<std::int64_t>(withSign(whole, negative));
}

Result<Decimal> Decimal::plus(const Decimal& other) const {
    // The first attempt keeps the operands' scale, so 1.50 + 1 is 2.50. The second runs when
    // aligning them does not fit.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto [a, pa] = operand(coefficient_, places_, attempt == 1);
        auto [b, pb] = operand(other.coefficient_, other.places_, attempt == 1);
        const int p = std::max(pa, pb);
        if (!scaleUp(a, p - pa) || !scaleUp(b, p - pb)) continue;
        const DecimalInt128 sum = withSign(a, coefficient_ < 0) + withSign(b, other.coefficient_ < 0);
        if (magnitude(sum) > kMaxCoefficient) return overflowError();
        return Decimal(sum, p);
    }
    return overflowError();
}

Result<Decimal> Decimal::minus(const Decimal& other) const { return plus(other.negated()); }

Result<Decimal> Decimal::times(const Decimal& other) const {
    const bool negative = (coefficient_ < 0) != (other.coefficient_ < 0);
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto [a, pa] = operand(coefficient_, places_, attempt == 1);
        auto [b, pb] = operand(other.coefficient_, other.places_, attempt == 1);
        u128 m = 0;
        if (__builtin_mul_overflow(a, b, &m) || m > kMaxCoefficient) continue;
        // The places add up: 1.50 * 2.0 is 150 * 20 = 3000 with 3 places, that is 3.000.
        int p = pa + pb;
        if (p > kMaxPlaces) {
            strip(m, p);
            if (p > kMaxPlaces) {
                // Digits beyond 37 places are far below any money amount; round them half to even.
                const u128 divisor = kPow10[static_cast<std::size_t>(p - kMaxPlaces)];
                u128 q = m / divisor;
                // Rounding up cannot leave the range, since q is at most a tenth of a valid
                // coefficient.
                if (roundsAway(q, m % divisor, divisor, negative, RoundingMode::HalfEven)) ++q;
                m = q;
                p = kMaxPlaces;
            }
        }
        return Decimal(withSign(m, negative), p);
    }
    return overflowError();
}

Result<Decimal> Decimal::dividedBy(const Decimal& other) const {
    if (other.coefficient_ == 0) return Error{kDivisionByZero, "decimal division by zero"};
    const bool negative = (coefficient_ < 0) != (other.coefficient_ < 0);
    const u128 a = magnitude(coefficient_);
    const u128 b = magnitude(other.coefficient_);
    // The dividend's extra places are kept when they exceed kDivisionPlaces.
    const int target = std::max(kDivisionPlaces, places_ - other.places_);

    // Long division, one decimal digit at a time. `places` is the number of decimal places of q.
    u128 q = a / b;
    u128 r = a % b;
    if (q > kMaxCoefficient) return overflowError();
    int places = places_ - other.places_;
    // Happens when the divisor has more places. 6 / 0.5 starts as 6 / 5 with q = 1, r = 1 and
    // places = -1; one step makes q = 12 and places = 0.
    while (places < 0) {  // integer digits still to come
        q = q * 10 + (r * 10) / b;
        r = (r * 10) % b;
        if (q > kMaxCoefficient) return overflowError();
        ++places;
    }
    // The last test makes sure another digit of up to 9 still fits, so a long quotient may stop
    // short of the target places.
    while (places < target && r != 0 && q <= (kMaxCoefficient - 9) / 10) {
        q = q * 10 + (r * 10) / b;
        r = (r * 10) % b;
        ++places;
    }
    // The remainder left by either stop, target reached or no room, decides the last digit.
    if (roundsAway(q, r, b, negative, RoundingMode::HalfEven)) {
        ++q;
        if (q > kMaxCoefficient) {  // q was 10^37 - 1: the rounded value is 10^37, one digit fewer
            q /= 10;
            if (places == 0) return overflowError();
            --places;
        }
    }
    strip(q, places);
    return Decimal(withSign(q, negative), places);
}

Decimal Decimal::negated() const { return Decimal(-coefficient_, places_); }

Decimal Decimal::rounded(int places, RoundingMode mode) const {
    places = std::max(places, 0);
    // A number with no more places than asked for comes back unchanged, without added zeros.
    if (places >= places_) return *this;
    const u128 divisor = kPow10[static_cast<std::size_t>(places_ - places)];
    const bool negative = coefficient_ < 0;
    const u128 m = magnitude(coefficient_);
    // 2.345 to two places divides 2345 by 10: q is 234 and the remainder 5 is a tie, so HalfEven
    // keeps 2.34 and HalfUp gives 2.35.
    u128 q = m / divisor;
    if (roundsAway(q, m % divisor, divisor, negative, mode)) ++q;
    return Decimal(withSign(q, negative), places);
}

int Decimal::compare(const Decimal& a, const Decimal& b) {
    const int sa = a.coefficient_ < 0 ? -1 : (a.coefficient_ > 0 ? 1 : 0);
    const int sb = b.coefficient_ < 0 ? -1 : (b.coefficient_ > 0 ? 1 : 0);
    // Different signs settle the order without scaling, and two zeros are equal whatever their
    // places.
    if (sa != sb) return sa < sb ? -1 : 1;
    if (sa == 0) return 0;
    u128 ma = magnitude(a.coefficient_);
    u128 mb = magnitude(b.coefficient_);
    // Align the places; a coefficient that would leave the range is the larger magnitude.
    int byMagnitude = 0;
    // The side with fewer places is scaled up: 1.5 against 1.25 compares 150 with 125.
    if (a.places_ < b.places_) {
        byMagnitude = scaleUp(ma, b.places_ - a.places_) ? (ma < mb ? -1 : (ma > mb ? 1 : 0)) : 1;
    } else {
        byMagnitude = scaleUp(mb, a.places_ - b.places_) ? (ma < mb ? -1 : (ma > mb ? 1 : 0)) : -1;
    }
    // Among negative numbers the larger magnitude is the smaller value.
    return sa > 0 ? byMagnitude : -byMagnitude;
}

}  // namespace plat
