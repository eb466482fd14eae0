#pragma once
// Exact decimal numbers for money. A value is a signed coefficient of at most 37 digits and a
// count of decimal places (0 to 37): every value of 37 significant digits or fewer is held exactly,
// so 0.1 + 0.2 is 0.3 and 9.99 * 0.8 is 7.992. Addition, subtraction and multiplication are exact;
// a result that would need more than 37 digits is an error, never silently rounded. Division
// rounds half to even at 18 places (more when the dividend has more).
#include <compare>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/result.h"

namespace plat {

// The coefficient's 128-bit integer is a compiler extension; named once here so pedantic builds stay quiet.
__extension__ typedef __int128 DecimalInt128;

enum class RoundingMode {
    Down,  // toward negative infinity
    Up,    // toward positive infinity
    TowardZero,
    HalfUp,    // halves away from zero
    HalfEven,  // halves to the even neighbour
};

class Decimal {
public:
    static constexpr int kMaxDigits = 37;
    static constexpr int kDivisionPlaces = 18;

    Decimal() = default;  // zero
    // Integers convert exactly and implicitly; floating-point values do not convert at all (their
    // binary value is what money must not pass through): parse their text instead.
    template <std::integral T>
    Decimal(T integer) : coefficient_(static_cast<DecimalInt128>(integer)) {}  // NOLINT(google-explicit-constructor)

    // Decimal text: optional sign, digits with at most one ".", optional exponent ("1.5e3").
    // At least one digit. No blanks, no other characters. Nothing for anything else.
    static std::optional<Decimal> parse(std::string_view text);
    // Value with `places` decimal places: fromScaled(841, 2) is 8.41. Nothing when out of range.
    static std::optional<Decimal> fromScaled(std::int64_t coefficient, int places);

    // Shortest text: no exponent, no trailing fraction zeros ("85", "8.41", "0.5", "-3", "0").
    std::string toString() const;
    // Exactly `places` decimals after rounding with `mode` ("8.41", "100.00").
    std::string toFixedString(int places, RoundingMode mode = RoundingMode::HalfEven) const;
    double toDouble() const;
    // The integer value when the number is whole and fits.
    std::optional<std::int64_t> toInt64() const;

    Result<Decimal> plus(const Decimal& other) const;
    Result<Decimal> minus(const Decimal& other) const;
    Result<Decimal> times(const Decimal& other) const;
    Result<Decimal> dividedBy(const Decimal& other) const;  // error for a zero divisor
    Decimal negated() const;

    // Rounds to `places` decimal places (0 or more).
    Decimal rounded(int places, RoundingMode mode) const;
    // The pricing roundings: down to cents, and up to the next whole unit.
    Decimal roundedDownToCents() const { return rounded(2, RoundingMode::Down); }
    Decimal ceiling() const { return rounded(0, RoundingMode::Up); }
    Decimal floor() const { return rounded(0, RoundingMode::Down); }

    bool isZero() const { return coefficient_ == 0; }
    bool isNegative() const { return coefficient_ < 0; }
    int places() const { return places_; }  // decimal places as held (1.50 parsed keeps 2)

    friend bool operator==(const Decimal& a, const Decimal& b) { return compare(a, b) == 0; }
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) { return compare(a, b) <=> 0; }

private:
    Decimal(DecimalInt128 coefficient, int places) : coefficient_(coefficient), places_(places) {}
    static int compare(const Decimal& a, const Decimal& b);

    DecimalInt128 coefficient_ = 0;
    int places_ = 0;
};

}  // namespace plat
