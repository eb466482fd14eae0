/*
 * Builds and runs the page where a player tops up platform coins. loadView creates the views,
 * initUI fills them and makes the first choices, and the layout callbacks place them. The amount
 * is either the preset in priceBtn_ or, when that is empty, the text in priceF_; doPay settles it
 * into money_ and takes the Alipay or WeChat route according to nowBtn_. Both routes lead to
 * paySuccess, which queues a balance read that updates ptbL_ and tells doRefreshBlock_. Order
 * callbacks hold the page weakly, the balance read holds it strongly.
 */
#include "account/pay/tn_su_ptb_vc.h"

#include <algorithm>

#include "account/centre/user_centre.h"
#include "account/core/account_endpoints.h"
#include "account/core/account_request.h"
#include "account/core/net_work_manager.h"
#include "account/core/share_vale.h"
#include "account/core/tn_pay_api.h"
#include "account/kit/derir_scenes.h"
#include "account/kit/dwo_message.h"
#include "account/kit/palette.h"
#include "account/kit/rq_extention.h"
#include "account/kit/tn_color.h"
#include "account/kit/view_extension.h"
#include "account/pay/tn_pay_plug.h"
#include "account/pay/tn_pay_price.h"
#include "account/pay/tn_web_pay_vc.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/thread_check.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"

namespace {

using UIColorRQExtention::hex;
plat::Color grey() { return plat::Color::rgb255(220, 220, 220); }

constexpr const char* kSelectedMark = "dor_pay_btnSelectedBg.png";
constexpr const char* kNormalMark = "dor_pay_btnNormalBg.png";
constexpr double kMargin = 15;

// The cast is unchecked, so only a weak pointer taken from a TNSuPtbVC may be passed. The result
// is null once the page has gone, and callers return early on that.
std::shared_ptr<TNSuPtbVC> lockPage(const std::weak_ptr<plat::ViewController>& weak) {
    return std::static_pointer_cast<TNSuPtbVC>(weak.lock());
}

std::shared_ptr<plat::Label> label(const std::shared_ptr<plat::View>& parent, double size, const plat::Color& colour,
                                   bool bold = false) {
    return TNUserCentre::addLabel(parent, {}, size, colour, bold);
}

using TNUserCentre::addCard;

// An order's refusal or transport failure: the overlay goes and the message shows.
AccountFailed orderFailed(const std::weak_ptr<plat::ViewController>& weak) {
    return [weak](const std::optional<std::string>& message) {
        auto self = lockPage(weak);
        if (!self) return;
        plat::ProgressHUD::hideHUDForView(*self->view(), true);
        DWOMessage::showMessage(message, self->view());
    };
}

}  // namespace

void TNSuPtbVC::registerScene() {
    auto& scenes = DERIRScenes::sharedInstance();
    // Repeated calls are harmless: the first factory stays registered.
    if (scenes.hasScene(TNUserCentre::kStoryboard, kSceneIdentifier)) return;
    scenes.registerScene(TNUserCentre::kStoryboard, kSceneIdentifier, [] { return std::make_shared<TNSuPtbVC>(); });
}

std::shared_ptr<plat::Button> TNSuPtbVC::priceButton(long tag) const {
    if (!priceView_) return nullptr;
    // Looks only at the direct children of priceView_, so the small tags given to glyphs and
    // titles in the pay-way cards cannot be picked up. Before loadView has made priceView_ the
    // answer is null.
    for (const auto& sub : priceView_->subviews()) {
        if (sub->tag() == tag) return std::dynamic_pointer_cast<plat::Button>(sub);
    }
    return nullptr;
}

// ---- The scene ----

void TNSuPtbVC::loadView() {
    plat::ViewController::loadView();
    view()->setBackgroundColor(hex("#F5F6FA"));
    std::weak_ptr<plat::ViewController> weak = weak_from_this();
    // Wraps a member function as a control handler that does nothing once the page has gone. The
    // cast to Button holds because these handlers are attached to buttons only; another kind of
    // control needs its own handler.
    auto on = [weak](void (TNSuPtbVC::*action)(plat::Button&)) {
        return [weak, action](plat::Control& sender) {
            if (auto self = lockPage(weak)) ((*self).*action)(static_cast<plat::Button&>(sender));
        };
    };

    // The player and the balance.
    userView_ = addCard(view());
    iconView_ = std::make_shared<plat::ImageView>(plat::Rect{kMargin, 15, 50, 50});
    iconView_->layer().setCornerRadius(25);
    iconView_->layer().setMasksToBounds(true);
    userView_->addSubview(iconView_);
    nameL_ = label(userView_, 16, hex("#222222"), true);
    ptbTitleL_ = label(userView_, 12, hex(TNPalette::kQuietText));
    ptbTitleL_->setText("平台币余额");
    ptbTitleL_->setTextAlignment(plat::TextAlignment::Right);
    ptbL_ = label(userView_, 20, hex(kAccent), true);
    ptbL_->setTextAlignment(plat::TextAlignment::Right);

    // The amounts: six presets (tags 10 to 15) and the typed amount.
    moneyView_ = addCard(view());
    moneyTitleL_ = label(moneyView_, 15, hex("#222222"), true);
    moneyTitleL_->setText("充值金额");
    priceView_ = std::make_shared<plat::View>();
    moneyView_->addSubview(priceView_);
    const char* amounts[] = {"10", "30", "50", "100", "500", "1000"};
    for (long i = 0; i < 6; ++i) {
        auto b = std::make_shared<plat::Button>();
        b->setTag(kFirstPriceTag + i);
        b->setTitle(std::string(amounts[i]) + "元");
        b->setTitleColor(hex("#333333"));
        b->titleLabel().setFont(plat::Font::systemFont(15));
        b->layer().setBorderWidth(1);
        b->layer().setCornerRadius(5);
        b->addTarget(plat::control_event::TouchUpInside, on(&TNSuPtbVC::doSelectedPriceBtn));
        priceView_->addSubview(b);
    }
    priceF_ = std::make_shared<plat::TextField>();
    priceF_->setPlaceholder("其他金额（元）");
    priceF_->setFont(plat::Font::systemFont(15));
    priceF_->setTextColor(hex("#222222"));
    priceF_->setKeyboardType(plat::KeyboardType::NumbersAndPunctuation);
    priceF_->setBorderStyle(plat::TextBorderStyle::None);
    priceF_->layer().setBorderWidth(1);
    priceF_->layer().setBorderColor(grey());
    priceF_->layer().setCornerRadius(5);
    priceF_->setLeftView(std::make_shared<plat::View>(plat::Rect{0, 0, 12, 10}));
    // The aliasing constructor makes a pointer to the page's delegate base that shares the page's
    // ownership. The page must therefore already be held by a shared_ptr when its view loads.
    priceF_->setDelegate(std::shared_ptr<plat::TextFieldDelegate>(shared_from_this(), this));
    moneyView_->addSubview(priceF_);

    // The pay ways: a card each, the whole card its button, the mark on the right.
    wayTitleL_ = label(view(), 15, hex("#222222"), true);
    wayTitleL_->setText("支付方式");
    // The table holds the addresses of the page's own members, so the loop below fills aliView_,
    // wxBtn_ and the rest in place.
    struct Way {
        std::shared_ptr<plat::View>* view;
        std::shared_ptr<plat::Button>* button;
        std::shared_ptr<plat::ImageView>* mark;
        const char *glyph, *colour, *title, *mark0, *id;
    };
    const Way ways[] = {
        {&aliView_, &alipayBtn_, &alipayIcon_, "支", TNPalette::kAlipayBlue, "支付宝支付", kSelectedMark,
         "TNSuPtbVC.alipay"},
        {&wxView_, &wxBtn_, &wxIcon_, "微", TNPalette::kWechatGreen, "微信支付", kNormalMark, kWxAccessibilityId}};
    // Within each card the button is added last, so it lies over the glyph, title and mark and
    // receives taps anywhere on the card.
    for (const auto& way : ways) {
        *way.view = addCard(view());
        auto glyph = label(*way.view, 15, plat::Color::whiteColor(), true);
        glyph->setFrame({kMargin, 12, 28, 28});
        glyph->setText(way.glyph);
        glyph->setBackgroundColor(hex(way.colour));
        glyph->setTextAlignment(plat::TextAlignment::Center);
        glyph->layer().setCornerRadius(14);
        glyph->layer().setMasksToBounds(true);
        glyph->setTag(1);
        auto title = label(*way.view, 15, hex("#222222"));
        title->setFrame({kMargin + 40, 12, 160, 28});
        title->setText(way.title);
        title->setTag(2);
        *way.mark = std::make_shared<plat::ImageView>();
        (*way.mark)->setImage(UIImageTNColor::sdkImageNamed(way.mark0));
        (*way.mark)->setContentMode(plat::ContentMode::ScaleAspectFit);
        (*way.view)->addSubview(*way.mark);
        *way.button = std::make_shared<plat::Button>();
        (*way.button)->setAccessibilityIdentifier(way.id);
        (*way.button)->addTarget(plat::control_event::TouchUpInside, on(&TNSuPtbVC::payTypeBtnClick));
        (*way.view)->addSubview(*way.button);
    }
    // Has to agree with the mark Alipay's card starts with and with nowBtn_, which initUI points
    // at the same button. payTypeBtnClick changes the three only on a switch, so a mismatch at the
    // start would stay on screen.
    alipayBtn_->setSelected(true);

    payBtn_ = std::make_shared<plat::Button>();
    payBtn_->setTitle("立即充值");
    payBtn_->setTitleColor(plat::Color::whiteColor());
    payBtn_->titleLabel().setFont(plat::Font::boldSystemFont(17));
    payBtn_->setBackgroundColor(hex(kAccent));
    payBtn_->layer().setCornerRadius(22);
    payBtn_->setAccessibilityIdentifier(kPayAccessibilityId);
    payBtn_->addTarget(plat::control_event::TouchUpInside, [weak](plat::Control&) {
        if (auto self = lockPage(weak)) self->doPay();
    });
    view()->addSubview(payBtn_);
}

void TNSuPtbVC::viewDidLoad() {
    plat::ViewController::viewDidLoad();
    initUI();
}

void TNSuPtbVC::viewWillLayoutSubviews() {
    plat::ViewController::viewWillLayoutSubviews();
    // Layout runs many times, but the shadows are set in the first pass only.
    if (isLayout_) return;
    for (const auto* v : {&moneyView_, &aliView_, &wxView_})
        UIViewExtension::setShadowWithCornerRadius(**v, 5, 5, {0, 0});
    UIViewExtension::setShadowWithCornerRadius(*userView_, 5, 5, {0, 0});
    isLayout_ = true;
}

void TNSuPtbVC::viewDidLayoutSubviews() {
    plat::ViewController::viewDidLayoutSubviews();
    const plat::Rect b = view()->bounds();
    double top = view()->safeAreaInsets().top;
    // Takes the larger of the safe area and the visible bar's height, not their sum, so an inset
    // that already covers the bar is not counted twice.
    if (auto* nav = navigationController(); nav && !nav->isNavigationBarHidden()) top = std::max(top, nav->barHeight());
    const double w = b.width() - 2 * kMargin;

    userView_->setFrame({kMargin, top + 12, w, 80});
    nameL_->setFrame({78, 15, w - 78 - 130, 50});
    ptbTitleL_->setFrame({w - 130, 18, 115, 18});
    ptbL_->setFrame({w - 160, 38, 145, 26});

    const double gap = 12;
    const double inner = w - 2 * kMargin;
    // Three columns with two gaps between them. On a view 375 wide, w is 345, inner 315 and a cell
    // (315 - 24) / 3 = 97.
    const double cell = (inner - 2 * gap) / 3;
    // The height adds up the card's rows: 48 for the title, 100 for two button rows and their gap,
    // 12 of space, 44 for the text field and 16 below it, 220 in all. A change to a row below has
    // to be made here too.
    moneyView_->setFrame({kMargin, userView_->frame().maxY() + 12, w, 48 + 2 * 44 + gap + 12 + 44 + 16});
    moneyTitleL_->setFrame({kMargin, 14, 120, 22});
    priceView_->setFrame({kMargin, 48, inner, 2 * 44 + gap});
    for (long i = 0; i < 6; ++i) {
        // Column is i % 3 and row i / 3: with cells of 97, i = 4 lands at x = 109, y = 56.
        if (auto button = priceButton(kFirstPriceTag + i)) {
            button->setFrame(
                {static_cast<double>(i % 3) * (cell + gap), static_cast<double>(i / 3) * (44 + gap), cell, 44});
        }
    }
    priceF_->setFrame({kMargin, priceView_->frame().maxY() + 12, inner, 44});

    wayTitleL_->setFrame({kMargin + 2, moneyView_->frame().maxY() + 16, 200, 22});
    double y = wayTitleL_->frame().maxY() + 8;
    for (const auto* v : {&aliView_, &wxView_}) {
        (*v)->setFrame({kMargin, y, w, 52});
        y += 52 + 10;
    }
    for (const auto* pair : {&alipayIcon_, &wxIcon_})
        (*pair)->setFrame({w - kMargin - 22, 15, 22, 22});
    // Comes after the cards have their frames, because the buttons copy the cards' size.
    alipayBtn_->setFrame(aliView_->bounds());
    wxBtn_->setFrame(wxView_->bounds());

    const double bottom = view()->safeAreaInsets().bottom;
    // 74 is the button's height of 44 plus 30 above the bottom inset: with a height of 812 and an
    // inset of 34 it sits at 704. On a short screen y + 16 wins, which keeps the button below the
    // pay ways instead of over them.
    payBtn_->setFrame({30, std::max(y + 16, b.height() - bottom - 74), b.width() - 60, 44});
}

// Uses the views without checking them, so it can run only after loadView. dataDic_ is read here
// once, so the opener has to hand it over before the view loads.
void TNSuPtbVC::initUI() {
    setTitle(kTitle);
    navigationItem().title = kTitle;
    if (auto* nav = navigationController()) nav->navigationItemDidChange(*this);
    for (long tag = kFirstPriceTag; tag < kFirstPriceTag + 6; ++tag) {
        if (auto button = priceButton(tag))
            button->layer().setBorderColor(tag == kFirstPriceTag ? hex(kAccent) : grey());
    }
    UIImageViewTNExtension::setGameIconWithUrlStr(
        *iconView_, plat::asString(plat::findKey(dataDic_, "avatar")).value_or(""), "tn_noPic.png");
    nameL_->setText(ShareVale::sharedInstance()->userName().value_or(""));
    // Empty until a balance is known: an opener seldom hands one in.
    const plat::Json* handed = plat::findKey(dataDic_, "money");
    ptbL_->setText(handed && (handed->is_string() || handed->is_number()) ? plat::describe(*handed) : std::string());
    nowBtn_ = alipayBtn_;
    // Must list the same amounts in the same order as the button titles in loadView. A button's
    // tag less kFirstPriceTag is the index into this list, so a difference would charge another
    // amount than the button shows.
    pricesArr_ = {"10", "30", "50", "100", "500", "1000"};
    money_ = pricesArr_.front();
    priceBtn_ = priceButton(kFirstPriceTag);
    // Nothing has been paid yet: the call is used for the balance read it queues, which fills
    // ptbL_ when the server answers.
    paySuccess();
}

// ---- Amounts and ways ----

void TNSuPtbVC::doSelectedPriceBtn(plat::Button& sender) {
    PLAT_REQUIRE_MAIN_THREAD();
    // A preset and a typed amount exclude each other. The keyboard and the text go before the test
    // for the same button, so tapping the chosen preset still clears the field.
    if (priceF_->isEditing()) priceF_->resignFirstResponder();
    if (!priceF_->text().empty()) priceF_->setText("");
    auto previous = priceBtn_.lock();
    if (previous.get() == &sender) return;
    const long index = sender.tag() - kFirstPriceTag;
    if (index < 0 || index >= static_cast<long>(pricesArr_.size())) return;
    sender.layer().setBorderColor(hex(kAccent));
    if (previous) previous->layer().setBorderColor(grey());
    // Kept weakly, since the button belongs to the view tree. An empty priceBtn_ is also the sign
    // that the typed amount counts.
    priceBtn_ = std::static_pointer_cast<plat::Button>(sender.shared_from_this());
    money_ = pricesArr_[static_cast<std::size_t>(index)];
}

// Entering the field drops the preset at once, before anything is typed. If the player leaves it
// empty, no amount is chosen and doPay answers with kInvalidAmount; the older value in money_ is
// not used.
void TNSuPtbVC::textFieldDidBeginEditing(plat::TextField&) {
    if (auto previous = priceBtn_.lock()) previous->layer().setBorderColor(grey());
    priceBtn_.reset();
}

bool TNSuPtbVC::textFieldShouldReturn(plat::TextField& field) {
    field.resignFirstResponder();
    return true;
}

void TNSuPtbVC::touchesBegan(const plat::TouchSet&, const plat::Event&) {
    if (isViewLoaded()) view()->endEditing(true);
}

// One way stays chosen at all times: a tap on the current one is ignored, and a tap on the other
// moves the selection, both marks and nowBtn_ together.
void TNSuPtbVC::payTypeBtnClick(plat::Button& sender) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (nowBtn_.get() == &sender) return;
    sender.setSelected(true);
    if (nowBtn_) nowBtn_->setSelected(false);
    const bool alipay = &sender == alipayBtn_.get();
    alipayIcon_->setImage(UIImageTNColor::sdkImageNamed(alipay ? kSelectedMark : kNormalMark));
    wxIcon_->setImage(UIImageTNColor::sdkImageNamed(alipay ? kNormalMark : kSelectedMark));
    nowBtn_ = alipay ? alipayBtn_ : wxBtn_;
}

// ---- Paying ----

void TNSuPtbVC::toast(const std::string& text) { DWOMessage::showMessage(text, view()); }

void TNSuPtbVC::doPay() {
    PLAT_REQUIRE_MAIN_THREAD();
    view()->endEditing(true);
    if (auto preset = priceBtn_.lock()) {
        // Read again from the tag, so money_ matches the highlighted button whatever it held
        // before: with tags from 10, tag 12 gives index 2, "50".
        money_ = pricesArr_[static_cast<std::size_t>(preset->tag() - kFirstPriceTag)];
    } else {
        // The wire keeps one decimal; the typed text is rounded as a decimal, never as a float.
        const auto typed = TNPayPrice::topUpAmount(priceF_->text());
        // Refused before the overlay goes up, so this way out has nothing to hide. "0.04" ends
        // here because it rounds to zero, while "12.35" goes on as "12.4".
        if (!typed) {
            toast(kInvalidAmount);
            return;
        }
        // A typed 50 goes out as "50.0", a preset as it is written in the list, "50".
        money_ = *typed;
    }
    // Stays up until the order is answered; the success callback or orderFailed takes it down, so
    // a new route has to do so on both paths.
    plat::ProgressHUD::showHUDAddedTo(*view(), true);
    if (nowBtn_ == alipayBtn_) {
        payWithAlipay();
    } else {
        payWithWx();
    }
}

void TNSuPtbVC::payWithAlipay() {
    std::weak_ptr<plat::ViewController> weak = weak_from_this();
    TNPayAPI::doBuyPtbByAlipayWithMoney(
        money_,
        [weak](std::shared_ptr<AlipayInfo> info) {
            // If the page has gone before the order comes back, the wallet is not opened.
            auto self = lockPage(weak);
            if (!self) return;
            plat::ProgressHUD::hideHUDForView(*self->view(), true);
            auto& plug = TNPayPlug::sharedInstance();
            // The plug is shared by the whole process and may still hold an earlier payment's
            // values. Way and order info are therefore set anew each time, before doPay reads
            // them.
            plug.setPayWay(TNPayPlug::kPayWayAlipayApp);
            plug.setAlipayInfo(std::move(info));
            plug.doPay([weak](unsigned, const std::string& message, const std::optional<TNPayError>&) {
                auto page = lockPage(weak);
                if (!page) return;
                page->toast(message);
                // Success is recognised by its text alone, so kPaidMessage has to equal the
                // message TNPayPlug sends for status "9000". A cancelled or failed payment shows
                // its message and leaves the balance unread.
                if (message == kPaidMessage) page->paySuccess();
            });
        },
        orderFailed(weak));
}

void TNSuPtbVC::payWithWx() {
    std::weak_ptr<plat::ViewController> weak = weak_from_this();
    TNPayAPI::doBuyPtbByWxWithMoney(
        money_,
        [weak](std::shared_ptr<NotifyServer> answer) {
            auto self = lockPage(weak);
            if (!self) return;
            plat::ProgressHUD::hideHUDForView(*self->view(), true);
            auto page = std::make_shared<TNWebPayVC>();
            page->setUrl(answer ? plat::asString(answer->url).value_or("") : std::string());
            page->setIsGFWXH5(true);
            page->setTitle("微信支付");
            // The web page comes in as an argument and is not captured: a callback stored in the
            // page that also owned it would keep it alive for good.
            page->setWebViewCallBack([weak](TNWebPayVC& returned) {
                auto owner = lockPage(weak);
                if (!owner) return;
                // A second hand-back of a page already popped must not take the top-up with it.
                if (auto* nav = returned.navigationController(); nav && nav->topViewController().get() == &returned) {
                    nav->popViewControllerAnimated(true);
                }
                // The hand-back carries no result, so no success is announced; the balance read
                // from the server shows whether the coins have arrived.
                owner->paySuccess();
            });
            if (auto* nav = self->navigationController()) nav->pushViewController(page, true);
        },
        orderFailed(weak));
}

// ---- The balance ----

void TNSuPtbVC::paySuccess() {
    // The queued work keeps the page until it has run.
    auto self = std::static_pointer_cast<TNSuPtbVC>(shared_from_this());
    // Going through the main queue lets doCheckPtb meet its thread check whichever thread reports
    // the payment, and starts the read only after the current main-thread work is done.
    plat::mainQueue().async([self] { self->doCheckPtb(); });
}

void TNSuPtbVC::doCheckPtb() {
    PLAT_REQUIRE_MAIN_THREAD();
    auto store = ShareVale::sharedInstance();
    const plat::Json parameters = account_request::Params().put("z", store->appID()).put("b", store->userName()).json();
    auto self = std::static_pointer_cast<TNSuPtbVC>(shared_from_this());
    NetWorkManager::sharedInstance()->PostCouponURL(
        account_path::kGetTTB, parameters,
        [self](std::optional<plat::Json> reply) {
            // An answer changes the page only if it is an object with "z" equal to 1 and a text or
            // number under "b". Otherwise the last known balance stays on screen, and a transport
            // failure is just as silent.
            if (!reply || !reply->is_object()) return;
            if (plat::asInt64(plat::findKey(*reply, "z")).value_or(0) != 1) return;
            const plat::Json* balance = plat::findKey(*reply, "b");
            if (!balance || !(balance->is_string() || balance->is_number())) return;
            const std::string text = plat::describe(*balance);
            self->ptbL_->setText(text);
            // Told after the label, with the same text. As the callback owns the page, the opener
            // hears the new balance even if the page was closed while the request ran.
            if (self->doRefreshBlock_) self->doRefreshBlock_(text);
        },
        [](plat::URLError) {});
}
