/*
 * Pins down how request text is built and how transfer outcomes are read, with no request sent.
 * Pairs or JSON members go through formText into percent-encoded text, which then becomes a POST
 * body or is joined to an address by appendQuery, while encodeURLForQuery repairs a whole address.
 * On the way back, header values and curl codes are turned into a media type, a charset and a
 * platform error code. Tables of literal inputs and outputs carry much of the checking, and each
 * test builds its own data, so they run in any order.
 */
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/net/form_encoding.h"
#include "platform/net/network_engine.h"
#include "platform/net/transfer_errors.h"
#include "platform/net/url_request.h"

namespace {

using plat::FormFields;

// Rows are filled by position, so the field order must match the table. The name only labels a
// failure, and text is the exact expected output, byte for byte.
struct FormCase {
    const char* name;
    FormFields fields;
    const char* text;
};

// Space must come out as %20 and a literal plus as %2B, so a decoder gets the same value whether
// or not it reads a bare plus as a space. Text is escaped per UTF-8 byte: 中 is three bytes and
// gives %E4%B8%AD.
TEST(FormEncoding, FormTextTable) {
    const FormCase cases[] = {
        {"empty set", {}, ""},
        {"caller order kept", {{"z", "1"}, {"a", "2"}, {"m", "3"}}, "z=1&a=2&m=3"},
        {"separators in values", {{"v", "a&b=c+d"}}, "v=a%26b%3Dc%2Bd"},
        {"separators in keys", {{"k&=", "x"}}, "k%26%3D=x"},
        {"space and percent", {{"s", "50% off now"}}, "s=50%25%20off%20now"},
        {"chinese as utf-8", {{"name", "中文"}}, "name=%E4%B8%AD%E6%96%87"},
        {"unreserved stay", {{"a-b.c_d~e", "AZaz09-._~"}}, "a-b.c_d~e=AZaz09-._~"},
        {"reserved escaped", {{"r", "/?#[]@!$'()*,;:"}}, "r=%2F%3F%23%5B%5D%40%21%24%27%28%29%2A%2C%3B%3A"},
        {"empty key and value", {{"", ""}, {"b", ""}}, "=&b="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::formText(c.fields), c.text) << c.name;
        // Whatever the server's form decoder, every pair comes back unchanged and in order.
        if (!c.fields.empty()) {
            // An escaped separator must not split a pair: v=a%26b%3Dc%2Bd reads back as one pair,
            // v with a&b=c+d. The empty key and value also survive, as "=".
            EXPECT_EQ(plat::parseFormText(plat::formText(c.fields)), c.fields) << c.name;
        }
    }
}

// The output follows insertion order, not alphabetical order: role_id comes first although missing
// would sort before it. True is written as 1.
TEST(FormEncoding, JsonParametersUseTheirTextFormInMemberOrder) {
    plat::Json parameters = plat::Json::object();
    parameters["role_id"] = 42;
    parameters["name"] = "勇者 A&B";
    parameters["vip"] = true;
    parameters["price"] = 6.5;
    // A null member is not dropped. It is written as "(null)", and the parentheses are then
    // escaped to %28 and %29.
    parameters["missing"] = nullptr;
    EXPECT_EQ(plat::formText(parameters),
              "role_id=42&name=%E5%8B%87%E8%80%85%20A%26B&vip=1&price=6.5&missing=%28null%29");
    // Only an object has member names to use as keys, so a null value and an array give empty
    // text, just like an object without members.
    EXPECT_EQ(plat::formText(plat::Json::object()), "");
    EXPECT_EQ(plat::formText(plat::Json()), "");
    EXPECT_EQ(plat::formText(plat::Json::array({1, 2})), "");
}

// A percent sign followed by two hex digits is taken as an existing escape and kept; any other
// becomes %25. Separators such as & and = stay as they are, so a value that contains them must go
// through formText first.
TEST(FormEncoding, AddressForQueryIsNeverEscapedTwice) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"https://h.example/notice/index", "https://h.example/notice/index"},
        {"https://h.example/a b/中?x=1 2", "https://h.example/a%20b/%E4%B8%AD?x=1%202"},
        {"https://h.example/a%20b?x=%E4%B8%AD", "https://h.example/a%20b?x=%E4%B8%AD"},  // escapes kept
        {"https://h.example/p?x=50%", "https://h.example/p?x=50%25"},                    // a lone % is escaped
        {"https://h.example/p?q=\"<>\\^`{|}", "https://h.example/p?q=%22%3C%3E%5C%5E%60%7B%7C%7D"},
        {"http://[::1]:8080/p?a=[x]", "http://[::1]:8080/p?a=%5Bx%5D"},  // the host's brackets stay
        {"https://h.example/p?a=1&b=/x:y@z", "https://h.example/p?a=1&b=/x:y@z"},
    };
    for (const auto& c : cases) {
        const std::string once = plat::encodeURLForQuery(c.in);
        EXPECT_EQ(once, c.out) << c.in;
        // The second pass must find nothing to do: "50%" becomes "50%25", and there %25 already
        // counts as an escape.
        EXPECT_EQ(plat::encodeURLForQuery(once), once) << "encoding twice changed " << c.in;
    }
}

// The joining character depends on the address: "?" when it has no query yet, "&" when it has one.
// Empty text adds nothing, not even a bare "?".
TEST(FormEncoding, AppendQuery) {
    EXPECT_EQ(plat::appendQuery("https://h/p", "a=1&b=%26"), "https://h/p?a=1&b=%26");
    EXPECT_EQ(plat::appendQuery("https://h/p?x=1", "a=1"), "https://h/p?x=1&a=1");
    // The query goes before the fragment; placed after "#top" it would be part of the fragment and
    // never reach the server.
    EXPECT_EQ(plat::appendQuery("https://h/p#top", "a=1"), "https://h/p?a=1#top");
    EXPECT_EQ(plat::appendQuery("https://h/p", ""), "https://h/p");
    // The form text keeps its own escapes: a value holding "%26" arrives as "%26", not "&".
    const std::string url =
        plat::appendQuery(plat::encodeURLForQuery("https://h/p"), plat::formText(FormFields{{"v", "%26"}}));
    // The percent sign of the value is itself escaped, so %26 becomes %2526, and one decoding on
    // the server gives %26 back.
    EXPECT_EQ(url, "https://h/p?v=%2526");
}

TEST(FormEncoding, FormPostRequest) {
    const auto request =
        plat::URLRequest::formPost("https://h/init", {{"game_id", "7"}, {"os_type", "2"}}, std::chrono::seconds(3));
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, "game_id=7&os_type=2");
    EXPECT_EQ(request.value("content-type"), "application/x-www-form-urlencoded");
    // The length counts the bytes of the encoded body: 9 for game_id=7, 1 for the separator and 9
    // for os_type=2.
    EXPECT_EQ(request.value("Content-Length"), "19");
    EXPECT_EQ(request.timeout, std::chrono::seconds(3));
}

// The header is found under either casing of its name. Its value is trimmed, lowercased and freed
// of quotes, and a missing charset or header gives an empty string.
TEST(FormEncoding, ResponseContentType) {
    plat::URLResponse response;
    response.headers = {{"content-type", " Application/JSON ; Charset=\"UTF-8\""}};
    EXPECT_EQ(response.mimeType(), "application/json");
    EXPECT_EQ(response.textEncodingName(), "utf-8");
    response.headers = {{"Content-Type", "text/html"}};
    EXPECT_EQ(response.mimeType(), "text/html");
    EXPECT_EQ(response.textEncodingName(), "");
    response.headers.clear();
    EXPECT_EQ(response.mimeType(), "");
}

// With neither error nor response the code is 0. A timeout alone gives -1001, and once a response
// is attached its status wins although the error is still set.
TEST(FormEncoding, FailureCodeIsTheAttachedStatusElseTheErrorCode) {
    plat::URLResult result;
    EXPECT_EQ(result.failureCode(), 0);
    result.error = plat::URLError{plat::URLErrorCode::TimedOut, "timed out", "http://h/"};
    EXPECT_EQ(result.failureCode(), -1001);
    result.response = plat::URLResponse{};
    result.response->statusCode = 500;
    EXPECT_EQ(result.failureCode(), 500);
}

// The curl code alone does not decide: a failed lookup or connection is also judged by the socket
// errno and by whether the device is online. ECONNREFUSED means CannotConnectToHost online but
// NotConnectedToInternet offline, and ENETUNREACH means the latter even when online.
// CURLE_OUT_OF_MEMORY maps to Unknown.
TEST(TransferErrors, CurlCodesMapToThePlatformCodes) {
    using plat::URLErrorCode;
    using plat::net_detail::urlErrorCodeForTransfer;
    struct Case {
        CURLcode curl;
        long osErrno;
        bool online;
        URLErrorCode expected;
    } cases[] = {
        {CURLE_OPERATION_TIMEDOUT, 0, true, URLErrorCode::TimedOut},
        {CURLE_URL_MALFORMAT, 0, true, URLErrorCode::BadURL},
        {CURLE_COULDNT_RESOLVE_HOST, 0, true, URLErrorCode::CannotFindHost},
        {CURLE_COULDNT_RESOLVE_HOST, 0, false, URLErrorCode::NotConnectedToInternet},
        {CURLE_COULDNT_CONNECT, ECONNREFUSED, true, URLErrorCode::CannotConnectToHost},
        {CURLE_COULDNT_CONNECT, ENETUNREACH, true, URLErrorCode::NotConnectedToInternet},
        {CURLE_COULDNT_CONNECT, ECONNREFUSED, false, URLErrorCode::NotConnectedToInternet},
        {CURLE_PARTIAL_FILE, 0, true, URLErrorCode::NetworkConnectionLost},
        {CURLE_GOT_NOTHING, 0, true, URLErrorCode::NetworkConnectionLost},
        {CURLE_RECV_ERROR, ECONNRESET, true, URLErrorCode::NetworkConnectionLost},
        {CURLE_UNSUPPORTED_PROTOCOL, 0, true, URLErrorCode::CannotParseResponse},
        {CURLE_WEIRD_SERVER_REPLY, 0, true, URLErrorCode::CannotParseResponse},
        {CURLE_TOO_MANY_REDIRECTS, 0, true, URLErrorCode::TooManyRedirects},
        {CURLE_FILESIZE_EXCEEDED, 0, true, URLErrorCode::DataLengthExceedsMaximum},
        {CURLE_PEER_FAILED_VERIFICATION, 0, true, URLErrorCode::ServerCertificateUntrusted},
        {CURLE_SSL_CONNECT_ERROR, 0, true, URLErrorCode::SecureConnectionFailed},
        {CURLE_LOGIN_DENIED, 0, true, URLErrorCode::UserCancelledAuthentication},
        {CURLE_BAD_CONTENT_ENCODING, 0, true, URLErrorCode::CannotDecodeRawData},
        {CURLE_OUT_OF_MEMORY, 0, true, URLErrorCode::Unknown},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(urlErrorCodeForTransfer(c.curl, c.osErrno, c.online), c.expected)
            << curl_easy_strerror(c.curl) << " errno " << c.osErrno << (c.online ? " online" : " offline");
    }
}

}  // namespace

// The location is judged as a raw header value, so surrounding blanks and the line ending must not
// hide its scheme, and case is ignored. Relative forms such as "/b?c=http:" and "//cdn.test/b"
// inherit https and are allowed.
TEST(TransferRules, RedirectsNeverLeaveHttpsForHttpAndOnlyIdempotentRequestsRepeat) {
    using plat::net_detail::isDowngradeRedirect;
    const struct {
        const char* from;
        const char* location;
        bool refused;
    } redirects[] = {
        {"https://pay.test/a", " http://pay.test/b\r\n", true}, {"HTTPS://pay.test/a", "HTTP://evil.test/", true},
        {"https://pay.test/a", "https://pay.test/b", false},    {"https://pay.test/a", "/b?c=http:", false},
        {"https://pay.test/a", "//cdn.test/b", false},          {"http://pay.test/a", "http://pay.test/b", false},
        {"http://pay.test/a", "https://pay.test/b", false},
    };
    for (const auto& r : redirects)
        EXPECT_EQ(isDowngradeRedirect(r.from, r.location), r.refused) << r.from << " -> " << r.location;
    for (const char* method : {"GET", "HEAD", "PUT", "DELETE", "OPTIONS"})
        EXPECT_TRUE(plat::net_detail::isIdempotentMethod(method));
    // Names outside the idempotent set, the empty one included, count as not repeatable, since
    // sending them twice could act twice.
    for (const char* method : {"POST", "PATCH", "post", ""})
        EXPECT_FALSE(plat::net_detail::isIdempotentMethod(method));
}
