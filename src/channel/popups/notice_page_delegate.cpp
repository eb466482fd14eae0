/*
 * Passes links from page messages and from text views through one check in openInBrowser(), which
 * silently drops an address that is refused.
 */
#include "channel/popups/notice_page_delegate.h"

#include "channel/init_notice.h"
#include "platform/ui/application.h"

void KXJHNoticePageDelegate::openInBrowser(const std::string& url) {
    if (KXJHNoticeMayOpenURL(url)) plat::Application::shared().openURL(url);
}

void KXJHNoticePageDelegate::didReceiveScriptMessage(const std::string& name, const plat::Json& body) {
    // Other message names are ignored, as is a body that yields no address.
    if (name != "eventComplete") return;
    if (auto url = KXJHNoticeURLToOpen(body)) openInBrowser(*url);
}

bool KXJHNoticePageDelegate::textViewShouldInteractWithURL(plat::TextView&, const std::string& url, plat::TextRange) {
    openInBrowser(url);
    // Opened here already; the platform must not open the address too.
    return false;
}
