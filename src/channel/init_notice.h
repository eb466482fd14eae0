#pragma once
// What the start-up notice shows, read from the whole "/init" reply, and how it treats its web
// page's messages and its link. The notice's view is built on these.
#include <optional>
#include <string>

#include "platform/foundation/json.h"

struct KXJHInitNoticeContent {
    enum class Kind { TitleOnly, Text, WebPage, TextWithLink };

    // Every field in its "%@" form; a missing one reads "(null)".
    std::string title;
    Kind kind = Kind::TitleOnly;
    std::string text;      // Text: "notice_content"; TextWithLink: content followed by the link text
    std::string pageURL;   // WebPage: "notice_url"
    std::string linkText;  // TextWithLink: "url_content" (`contentStr`)
    std::string linkURL;   // TextWithLink: "url" (`contentUrl`)

    // `binData:` of the notice.
    static KXJHInitNoticeContent fromReply(const plat::Json& reply);
};

// Only http and https addresses are opened from a notice (its page's "openurl" and its link).
bool KXJHNoticeMayOpenURL(const std::string& url);

// The address a page message asks to open: action "openurl" with "data" a JSON text whose "link"
// is an http or https address; nothing otherwise. A "data" that is already an object is read the
// same way.
std::optional<std::string> KXJHNoticeURLToOpen(const plat::Json& messageBody);
