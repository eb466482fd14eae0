#pragma once
// NSString(URLEncode): the account service's text helpers (hash, checks, paths of the account
// resource bundle, order numbers, time stamps, text height, price styling, the web-page signature).
// Receivers are the first argument. Main-thread use except where a helper touches no view.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/foundation/bundle.h"
#include "platform/ui/font.h"
#include "platform/ui/text.h"

namespace NSStringURLEncode {

// The account resource bundle's name and folder ("DERIR.bundle").
inline constexpr std::string_view kBundleName = "DERIR";

// Lower-case hex MD5 of the UTF-8 bytes up to the first zero byte (the server hashes C strings).
std::string md5String(std::string_view text);
// Lower-case hex of the bytes, two digits each.
std::string stringFromBytes(std::span<const std::uint8_t> bytes);
// Without leading and trailing spaces and tabs.
std::string trimmedWhitespaceString(std::string_view text);
// Without leading and trailing white space and line ends.
std::string trimmedWhitespaceAndNewlineString(std::string_view text);

// "DERIR.bundle/<name>" when the main bundle holds the account bundle, else the name.
std::string getImagePath(std::string_view name);
// The account bundle's folder, else the main bundle's.
std::string getBundlePath();
// The bundle every account storyboard, nib and image comes from.
plat::Bundle getSdkBundle();

// A client order number: the Unix time in milliseconds ("%.f") followed by a number 0..9999.
std::string getOrderNumber();
// The same from given values: (random + 1000) modulo 2^32, then modulo 10000, appended.
std::string orderNumberFrom(double unixMilliseconds, std::uint32_t random);
// The current Unix time in whole seconds ("%0.f").
std::string getNowTimeTimestamp();
// Whole seconds of a Unix time as that text.
std::string timestampFrom(double unixSeconds);

// Non-empty and only "0123456789.". Nothing is not a number.
bool isNumber(const std::optional<std::string>& text);
// Letters, "://", then no white space, over the whole text.
bool isURL(std::string_view text);
// Percent-escapes everything but ASCII letters, digits and "-._~" (the reserved characters and the
// space included) over the text's GB 18030 bytes, in upper-case hex. Nothing for invalid UTF-8.
std::optional<std::string> URLEncodedString(std::string_view text);
// A mainland mobile number (any carrier's, or one of the three carriers' ranges) or a landline
// number with its area code.
bool isTelephone(std::string_view text);
// An address: local part, "@", domain with a dot and a top level of two letters or more,
// checked on the lower-cased text.
bool isEmail(std::string_view text);
// 6 to 20 characters on one line holding at least one digit and one letter (the password rule).
bool isWeakPswd(std::string_view text);
// Nothing, an empty text or only spaces and tabs.
bool isEmptyOrWhitespace(const std::optional<std::string>& text);

// Height (rounded up) of the text wrapped at `width` in the system font of `fontSize`: an empty
// or missing text measures as "无", a size of 0 or less as 13, a negative width as 0.
double getHeightWithText(const std::optional<std::string>& text, double width, double fontSize);
// The text with `firstFont` on its first character only.
plat::AttributedString getPriceAttribute(std::string_view text, const plat::Font& firstFont);

// The account web-page signature: lower-case MD5 of "username=<name>&appkey=<key>&logintime=<time>"
// (a missing name reads "(null)", as the server expects).
std::string accountURLSignature(const std::optional<std::string>& userName, std::string_view key,
                                std::string_view loginTime);
// Whether `sign` is that signature.
bool isSignWithUserName(std::string_view sign, const std::optional<std::string>& userName, std::string_view key,
                        std::string_view loginTime);
// The query of the account web pages: "?gid=..&gameid=..&sid=..&username=..&logintime=..&sign=..
// &device=ios" from the account store and the current time, signed with the web-view key of the
// account settings. Values are form-encoded; the signature covers the name as it is.
std::string getWebViewURLArgument();

}  // namespace NSStringURLEncode

// NSString(emoji): text kept as ASCII with every other character escaped, as the platform's
// non-lossy ASCII form writes it: "\\" for a backslash, three octal digits for U+0080..U+00FF,
// "\uXXXX" (lower-case hex) for every other UTF-16 unit, surrogate pairs as two units.
namespace NSStringEmoji {

std::optional<std::string> emojiText(std::string_view text);
// Reads those escapes back; nothing for a text that is not of that form. A lone surrogate
// becomes U+FFFD.
std::optional<std::string> emojiImage(std::string_view text);

}  // namespace NSStringEmoji
