#pragma once
// What the two notice pop-ups (start-up and age notice) share as delegates of their page and
// text: an "eventComplete" message naming a link opens it in the browser, page dialogs are
// answered at once without showing anything, and a text link opens here (only http/https) while
// the platform's own opening is refused.
#include <string>

#include "platform/foundation/json.h"
#include "platform/ui/text_input.h"
#include "platform/web/web_view.h"

class KXJHNoticePageDelegate : public plat::TextViewDelegate,
                               public plat::ScriptMessageHandler,
                               public plat::WebUIDelegate {
public:
    void didReceiveScriptMessage(const std::string& name, const plat::Json& body);
    void didReceiveScriptMessage(plat::WebView&, const plat::ScriptMessage& message) override {
        didReceiveScriptMessage(message.name, message.body);
    }
    void runJavaScriptAlertPanel(plat::WebView&, const std::string&, plat::AlertCompletion done) override { done(); }
    void runJavaScriptConfirmPanel(plat::WebView&, const std::string&, plat::ConfirmCompletion done) override {
        done(true);
    }
    void runJavaScriptTextInputPanel(plat::WebView&, const std::string&, const std::string&,
                                     plat::PromptCompletion done) override {
        done(std::string());
    }
    bool textViewShouldInteractWithURL(plat::TextView&, const std::string& url, plat::TextRange) override;

    // Opens an http/https address in the browser; anything else is refused.
    static void openInBrowser(const std::string& url);
};
