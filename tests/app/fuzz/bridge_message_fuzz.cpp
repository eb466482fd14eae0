// Fuzz target of the page bridge: any message text the page posts is parsed and dispatched to the
// channel core (with doubles for its neighbours) without a crash, and the script that answers the
// page always hands the page function exactly the JSON text of the answer, whatever it holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "app/page/view_controller.h"
#include "channel_harness.h"
#include "support/recording_web_view.h"

namespace {

constexpr std::string_view kCallPrefix = "CallbackFromIOS('";
constexpr std::string_view kCallSuffix = "')";

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | cp >> 18);
        out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The text a script engine makes of a single-quoted string literal's content, as UTF-8; nothing
// when the content would end the literal early, break the line, or hold half of a surrogate pair.
std::optional<std::string> decodeSingleQuoted(std::string_view s) {
    std::string out;
    std::uint32_t high = 0;  // a \u escape of a leading surrogate waiting for its pair (0: none)
    for (std::size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (c == '\'' || c == '\n' || c == '\r') return std::nullopt;
        if (c != '\\') {
            if (high != 0) return std::nullopt;
            out += c;  // UTF-8 passes through as it is
            ++i;
            continue;
        }
        if (i + 1 >= s.size()) return std::nullopt;
        const char e = s[i + 1];
        std::uint32_t unit = 0;
        i += 2;
        switch (e) {
            case 'n':
                unit = '\n';
                break;
            case 'r':
                unit = '\r';
                break;
            case 't':
                unit = '\t';
                break;
            case 'b':
                unit = '\b';
                break;
            case 'f':
                unit = '\f';
                break;
            case 'v':
                unit = '\v';
                break;
            case '\\':
            case '\'':
            case '"':
                unit = static_cast<unsigned char>(e);
                break;
            case 'u': {
                if (i + 4 > s.size()) return std::nullopt;
                for (std::size_t k = 0; k < 4; ++k) {
                    const int h = hexDigit(s[i + k]);
                    if (h < 0) return std::nullopt;
                    unit = unit * 16 + static_cast<std::uint32_t>(h);
                }
                i += 4;
                break;
            }
            default:
                return std::nullopt;  // octal, \x, line continuation: never written
        }
        if (high != 0) {
            if (unit < 0xDC00 || unit > 0xDFFF) return std::nullopt;
            appendUtf8(out, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
            high = 0;
        } else if (unit >= 0xD800 && unit <= 0xDBFF) {
            high = unit;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return std::nullopt;
        } else {
            appendUtf8(out, unit);
        }
    }
    if (high != 0) return std::nullopt;
    return out;
}

void checkCallback(const plat::Json& message) {
    const std::string script = ViewController::callbackScript(message);
    if (!script.starts_with(kCallPrefix) || !script.ends_with(kCallSuffix) ||
        script.size() < kCallPrefix.size() + kCallSuffix.size()) {
        std::abort();
    }
    const auto text = decodeSingleQuoted(
        std::string_view(script).substr(kCallPrefix.size(), script.size() - kCallPrefix.size() - kCallSuffix.size()));
    if (!text || *text != plat::writeJsonCompact(message)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Kept to the end of the process: its environment must outlive every queued task.
    static auto& harness = *new fuzz::ChannelHarness;
    static const auto& controller = *new std::shared_ptr<ViewController>(ViewController::make());
    static const auto& webView =
        *new std::shared_ptr<test::RecordingWebView>(std::make_shared<test::RecordingWebView>());
    const std::string text(reinterpret_cast<const char*>(data), size);

    harness.freshCore();
    controller->didReceiveScriptMessage(*webView, plat::ScriptMessage{"eventComplete", plat::Json(text)});
    harness.env.runUntilIdle();

    // The answer to the page: the parsed message itself, and the page's text as a sign-in answer.
    checkCallback(KXJHParseBridgeText(text));
    checkCallback(plat::Json{{"action", "loginNotify"}, {"data", {{"super_user_id", text}, {"token", text}}}});
    return 0;
}
