/*
 * Builds the quick-login panel and the web panel in code and handles their taps. The factories
 * make the view first and then wire its buttons through a weak pointer, so a button held by its
 * view does not keep that view alive. The quick-login tap tries the companion application and
 * falls back to the download page. In the web panel a stored address both loads the page and later
 * feeds the "more" button, which passes it to the system.
 */
#include "account/signin/tn_login_panels.h"

#include "account/core/account_endpoints.h"
#include "account/core/account_settings.h"
#include "account/core/share_vale.h"
#include "account/kit/form_parts.h"
#include "account/kit/rq_extention.h"
#include "account/kit/url_encode.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/foundation/log.h"
#include "platform/net/form_encoding.h"
#include "platform/net/url_request.h"
#include "platform/ui/application.h"

namespace {
constexpr const char* kLog = "account";
using TNFormParts::accent;
}  // namespace

// ---- Quick login ----

std::shared_ptr<TNQuickLoginView> TNQuickLoginView::fromNib() {
    auto view = std::make_shared<TNQuickLoginView>();
    view->setBackgroundColor(plat::Color::whiteColor());
    auto note = std::make_shared<plat::Label>(plat::Rect{24, 60, 252, 60});
    note->setText("使用游戏盒子一键登录");
    note->setFont(plat::Font::systemFont(16));
    note->setTextAlignment(plat::TextAlignment::Center);
    view->addSubview(note);
    auto button = std::make_shared<plat::Button>(plat::Rect{24, 168, 252, 44});
    button->setTitle("打开游戏盒子");
    button->setTitleColor(plat::Color::whiteColor());
    button->setBackgroundColor(accent());
    button->layer().setCornerRadius(22);
    button->setAccessibilityIdentifier(kButtonAccessibilityId);
    std::weak_ptr<TNQuickLoginView> weak = view;
    button->addTarget(plat::control_event::TouchUpInside, plat::weakly(weak, &TNQuickLoginView::doBtnClick));
    view->addSubview(button);
    return view;
}

void TNQuickLoginView::doBtnClick() {
    PLAT_REQUIRE_MAIN_THREAD();
    auto store = ShareVale::sharedInstance();
    auto& app = plat::Application::shared();
    // A missing game id leaves nothing after the "&", and the address is still tried.
    const std::string box = std::string(kCompanionBoxScheme) + "quickLogin&" + store->gameID().value_or("");
    if (app.canOpenURL(box)) {
        app.openURL(box);
        return;
    }
    const std::string page = AccountSettings::current().companionDownloadPage;
    // Without a configured download page the tap does nothing.
    if (page.empty()) return;
    // The channel id is encoded because it becomes a query value: a raw "&" or "=" in it would
    // split the query.
    app.openURL(page + "?ag=" + plat::formEncode(store->chanelid().value_or("")));
}

// ---- Web panel ----

std::shared_ptr<TNLoginWebView> TNLoginWebView::fromNib() {
    auto view = std::make_shared<TNLoginWebView>();
    view->setBackgroundColor(plat::Color::whiteColor());
    view->layer().setCornerRadius(8);
    view->layer().setMasksToBounds(true);
    std::weak_ptr<TNLoginWebView> weak = view;
    auto back = std::make_shared<plat::Button>(plat::Rect{8, 6, 40, 32});
    back->setTitle("‹");
    back->setTitleColor(UIColorRQExtention::colorWithHexString("#333333"));
    back->titleLabel().setFont(plat::Font::systemFont(28));
    back->setAccessibilityIdentifier(kBackAccessibilityId);
    back->addTarget(plat::control_event::TouchUpInside, plat::weakly(weak, &TNLoginWebView::goBack));
    view->addSubview(back);
    view->titleL_ = std::make_shared<plat::Label>(plat::Rect{50, 6, 200, 32});
    view->titleL_->setFont(plat::Font::boldSystemFont(16));
    view->titleL_->setTextAlignment(plat::TextAlignment::Center);
    view->addSubview(view->titleL_);
    view->moreBtn_ = std::make_shared<plat::Button>(plat::Rect{252, 6, 40, 32});
    view->moreBtn_->setTitle("···");
    view->moreBtn_->setTitleColor(UIColorRQExtention::colorWithHexString("#333333"));
    view->moreBtn_->setAccessibilityIdentifier(kMoreAccessibilityId);
    // Starts hidden to match isShowMore_, which is false until setIsShowMore changes both
    // together.
    view->moreBtn_->setHidden(true);
    view->moreBtn_->addTarget(plat::control_event::TouchUpInside, plat::weakly(weak, &TNLoginWebView::doMoreBtnClick));
    view->addSubview(view->moreBtn_);
    auto web = plat::makeWebView();
    // The delegate pointer shares the view's ownership count but points at its
    // WebNavigationDelegate base, so the view must already be held by a shared_ptr here.
    web->setNavigationDelegate(std::shared_ptr<plat::WebNavigationDelegate>(view, view.get()));
    view->node_ = std::make_shared<plat::WebViewNode>(web);
    view->addSubview(view->node_);
    // Has to come after node_ is set, because awakeFromNib dereferences it.
    view->awakeFromNib();
    return view;
}

void TNLoginWebView::awakeFromNib() { node_->setOpaque(false); }

void TNLoginWebView::layoutSubviews() {
    plat::View::layoutSubviews();
    const plat::Rect b = bounds();
    // The top 44 points stay free for the title row, whose parts end at 38. A panel 310 high gives
    // the page 266; one lower than 44 gives it 0 instead of a negative height.
    node_->setFrame({0, 44, b.width(), std::max(0.0, b.height() - 44)});
}

void TNLoginWebView::setName(std::string value) {
    name_ = std::move(value);
    titleL_->setText(name_);
}

void TNLoginWebView::setUrl(std::string value) {
    PLAT_REQUIRE_MAIN_THREAD();
    url_ = std::move(value);
    plat::WebRequest request(url_);
    // The request takes its timeout as a plain number of seconds, so the duration constant is
    // converted first.
    request.timeoutInterval = std::chrono::duration<double>(plat::kDefaultRequestTimeout).count();
    node_->webView()->loadRequest(request);
}

void TNLoginWebView::setIsShowMore(bool value) {
    isShowMore_ = value;
    moreBtn_->setHidden(!value);
}

void TNLoginWebView::doMoreBtnClick() {
    PLAT_REQUIRE_MAIN_THREAD();
    // setUrl stores its text unchecked, so the check is made here, before the address leaves the
    // application.
    if (NSStringURLEncode::isURL(url_)) plat::Application::shared().openURL(url_);
}

void TNLoginWebView::didStartProvisionalNavigation(plat::WebView&) { plat::logInfo(kLog, "开始加载"); }
// A failed load is only logged: the panel stays up until the back button removes it.
void TNLoginWebView::didFailProvisionalNavigation(plat::WebView&, const plat::WebError&) {
    plat::logInfo(kLog, "加载失败");
}
void TNLoginWebView::didFailNavigation(plat::WebView&, const plat::WebError&) { plat::logInfo(kLog, "加载失败"); }
