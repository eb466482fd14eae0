#pragma once
// Form text and query strings.
//
// Form text: each key and value percent-encoded as for an application/x-www-form-urlencoded body,
// written as key "=" value, the pairs joined by "&" in the caller's order; no pairs give "".
// Everything but the unreserved characters (A-Z a-z 0-9 - . _ ~) is written as %XX of its UTF-8
// bytes; a space is "%20", which every form decoder reads as a space and which also stays a space
// when the text is used as a query string.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/json.h"

namespace plat {

using FormFields = std::vector<std::pair<std::string, std::string>>;

// Percent-encodes one key or value of form text.
std::string formEncode(std::string_view text);
// The form text of the pairs.
std::string formText(const FormFields& fields);
// The form text of a JSON object: each member's key and the "%@" text of its value, in member
// order. Anything but an object (null included) gives "".
std::string formText(const Json& parameters);

// Decodes %XX escapes ("+" becomes a space when plusAsSpace). Malformed escapes stay as they are.
std::string percentDecode(std::string_view text, bool plusAsSpace);
// Splits form text or a query string into decoded pairs, in order ("a=1&b" gives {a,1},{b,""}).
FormFields parseFormText(std::string_view text);

// The address with every character a URL may not hold in its path and query percent-encoded
// (spaces, non-ASCII text, quotes, "<>\^`{|}" and the like). Escapes already present ("%20") are
// kept as they are, never escaped a second time, and the scheme and host are left alone.
std::string encodeURLForQuery(std::string_view address);
// The address with the form text added as its query: after "?", or after "&" when the address
// already holds a query. The form text is not encoded again; empty form text changes nothing.
std::string appendQuery(std::string_view address, std::string_view formText);

// "<scheme>://<host>[/path][?query]" split as written (no decoding): the host runs to the first
// "/", "?" or "#". Nothing when there is no "://" or the scheme is empty.
struct URLAddress {
    std::string scheme, host, query;
};
std::optional<URLAddress> splitURLAddress(std::string_view url);

}  // namespace plat
