/*
 * Turns the start-up reply into the fields a notice shows and decides which addresses a notice may
 * open. fromReply picks the kind from "notice_type" and fills only the fields of that kind. Page
 * messages go through KXJHNoticeURLToOpen, which unwraps the message and lets KXJHNoticeMayOpenURL
 * judge the link.
 */
#include "channel/init_notice.h"

#include <algorithm>
#include <cctype>

#include "kit/data_format.h"

KXJHInitNoticeContent KXJHInitNoticeContent::fromReply(const plat::Json& reply) {
    KXJHInitNoticeContent content;
    const plat::Json* notice = plat::findKeyPath(reply, "data.notice_data");
    // Without "data.notice_data" the fields are read from an empty object, so the title becomes
    // "(null)" and the kind stays TitleOnly. An unknown type keeps that kind too.
    const plat::Json empty = plat::Json::object();
    const plat::Json& n = notice != nullptr ? *notice : empty;
    content.title = plat::describeAt(n, "notice_title");
    const std::string type = plat::describeAt(n, "notice_type");
    const std::string body = plat::describeAt(n, "notice_content");
    const std::string url = plat::describeAt(n, "notice_url");
    if (type == "1") {
        content.kind = Kind::Text;
        content.text = body;
    } else if (type == "2") {
        content.kind = Kind::WebPage;
        content.pageURL = url;
    } else if (type == "3") {
        content.kind = Kind::TextWithLink;
        // For this type "notice_url" carries a JSON text, not an address. If it does not parse to
        // an object, the link fields read "(null)".
        const auto parsed = KXJHVeyDataFormat::dictionaryWithJsonString(url);
        const plat::Json link = parsed && parsed->is_object() ? *parsed : plat::Json::object();
        content.linkText = plat::describeAt(link, "url_content");
        content.linkURL = plat::describeAt(link, "url");
        // The link text goes last so that it ends the body: "Read " and "more" give "Read more".
        content.text = plat::describeAt(link, "content") + content.linkText;
    }
    return content;
}

bool KXJHNoticeMayOpenURL(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return (scheme == "http" || scheme == "https") && url.compare(colon, 3, "://") == 0 && url.size() > colon + 3;
}

std::optional<std::string> KXJHNoticeURLToOpen(const plat::Json& messageBody) {
    const auto parsed = KXJHVeyDataFormat::dictionaryWithJsonString(plat::describe(messageBody));
    if (!parsed || !parsed->is_object()) return std::nullopt;
    if (plat::describeAt(*parsed, "action") != "openurl") return std::nullopt;
    const plat::Json* data = plat::findKey(*parsed, "data");
    if (data == nullptr) return std::nullopt;
    plat::Json dataObject;
    if (data->is_object()) {
        dataObject = *data;
    } else if (auto inner = KXJHVeyDataFormat::dictionaryWithJsonString(plat::describe(data));
               inner && inner->is_object()) {
        dataObject = *inner;
    } else {
        return std::nullopt;
    }
    const std::string link = plat::describeAt(dataObject, "link");
    // The link comes from the page, so it must pass the same scheme check before it is returned.
    if (!KXJHNoticeMayOpenURL(link)) return std::nullopt;
    return link;
}
