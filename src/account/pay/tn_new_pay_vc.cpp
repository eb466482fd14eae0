/*
 * Runs the full-screen sheet on which a player reviews an order, picks a way to pay, optionally
 * applies a voucher and presses pay. An order enters through the static opener, which refuses a
 * second one while a sheet is up, wraps the sheet in its own navigation controller and presents
 * it. Once loaded, the sheet shows the undiscounted price, then asks the server for the offered
 * ways, balances and discount, and prices the order again. order_, discount_, couponMoney_ and
 * payStyle_ are the shared state: whoever changes one of the first three has to call reprice()
 * before showPrice(), which only displays what was worked out. UI work stays on the main thread,
 * and late callbacks hold the sheet weakly.
 */
#include "account/pay/tn_new_pay_vc.h"

#include "account/core/account_request.h"
#include "account/core/account_session.h"
#include "account/core/net_work_manager.h"
#include "account/core/share_vale.h"
#include "account/helper/dwo_helper_btn.h"
#include "account/kit/derir_scenes.h"
#include "account/kit/dwo_message.h"
#include "account/kit/palette.h"
#include "account/kit/rq_extention.h"
#include "account/kit/tn_color.h"
#include "account/kit/url_encode.h"
#include "account/pay/pay_look.h"
#include "account/pay/tn_pay_outcome_check.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/foundation/log.h"
#include "platform/ui/application.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace {

using TNPayLook::kPayBlue;
using TNPayLook::kPriceRed;
using TNPayLook::kTextDark;
using TNPayLook::makeLabel;
using UIColorRQExtention::hex;

const plat::Color kTextGrey = hex(TNPalette::kQuietText);
const plat::Color kPageGrey = plat::Color::rgb255(244, 245, 249);

std::shared_ptr<plat::View> roundedCard() {
    auto view = std::make_shared<plat::View>();
    view->setBackgroundColor(plat::Color::whiteColor());
    view->layer().setCornerRadius(8);
    view->setClipsToBounds(true);
    return view;
}

// The selection mark of a pay row: a grey ring, or a blue disc with a tick when selected.
class PayMarkButton final : public plat::Button {
public:
    // The corner radius of 11 is half of the 22-point square that viewDidLayoutSubviews gives this
    // button, which is what makes it a circle; change both together. The closing restyle() paints
    // the unselected look, since no state change has happened yet.
    PayMarkButton() {
        setTitle(std::string("✓"), plat::control_state::Selected);
        setTitleColor(plat::Color::whiteColor(), plat::control_state::Selected);
        titleLabel().setFont(plat::Font::boldSystemFont(13));
        layer().setCornerRadius(11);
        layer().setBorderWidth(1.5);
        setClipsToBounds(true);
        restyle();
    }

protected:
    // Background and border are not per-state properties here, so they are repainted by hand after
    // each state change. The base class goes first so that its own handling is finished before the
    // colours are set.
    void stateDidChange() override {
        plat::Button::stateDidChange();
        restyle();
    }

private:
    void restyle() {
        setBackgroundColor(isSelected() ? kPayBlue : plat::Color::whiteColor());
        layer().setBorderColor(isSelected() ? kPayBlue : plat::Color::rgb255(200, 200, 200));
    }
};

// Text that does not parse counts as not negative, so a caller passes it on unchanged instead of
// turning it into zero.
bool isNegativeAmount(const std::string& text) {
    const auto value = plat::Decimal::parse(text);
    return value && value->isNegative();
}

}  // namespace

// ---- TNBaseNav ----

void TNBaseNav::viewDidLoad() {
    plat::NavigationController::viewDidLoad();
    plat::BarButtonItemAppearance::setTitleColor(plat::Color::black());
    navigationBar()->setBarTintColor(plat::Color::whiteColor());
    navigationBar()->setTitleColor(plat::Color::black());
}

// The page on top decides about rotation; an empty stack allows it.
bool TNBaseNav::shouldAutorotate() const {
    const auto top = topViewController();
    return top ? top->shouldAutorotate() : true;
}

// The root page must never be swiped away, because popping needs a page underneath; beyond that
// the current state has to permit an interactive pop.
bool TNBaseNav::gestureRecognizerShouldBegin() const { return viewControllers().size() > 1 && interactivePopAllowed(); }

// Installs a pan that pops the top page when the finger lifts. The early return keeps a second
// call from stacking another recognizer, which would pop twice for one swipe. The controller must
// already be owned by a shared_ptr, or shared_from_this() fails.
void TNBaseNav::overrideGesture() {
    if (popGesture_) return;
    // The view owns the recognizer and the recognizer owns both closures, so a strong reference
    // here would form a cycle and keep the controller alive.
    std::weak_ptr<TNBaseNav> weak = std::static_pointer_cast<TNBaseNav>(shared_from_this());
    popGesture_ = std::make_shared<plat::PanGestureRecognizer>(plat::weakly(weak, [](TNBaseNav& self,
                                                                                     plat::GestureRecognizer& g) {
        if (g.state() != plat::GestureState::Ended) return;
        // The cast holds because this handler is attached only to the pan recognizer created here.
        auto& pan = static_cast<plat::PanGestureRecognizer&>(g);
        const double width = self.view()->bounds().width();
        // Either distance or speed is enough: on a 390-point-wide view, a drag of more than 130
        // points to the right pops, and so does a short flick faster than 500. A leftward drag
        // gives negative values and does nothing.
        if (pan.translationInView(self.view().get()).x > width / 3 || pan.velocityInView(self.view().get()).x > 500) {
            self.popViewControllerAnimated(true);
        }
    }));
    popGesture_->maximumNumberOfTouches = 1;
    popGesture_->shouldBegin = [weak](plat::GestureRecognizer&) {
        auto self = weak.lock();
        return self && self->gestureRecognizerShouldBegin();
    };
    view()->addGestureRecognizer(popGesture_);
}

// ---- opening ----

void TNNewPayVC::registerScenes() {
    auto& scenes = DERIRScenes::sharedInstance();
    // The pay scene stands for all three registrations, as they are made together. That makes
    // repeated calls cheap, and both the opener and goToCoupons() rely on it.
    if (scenes.hasScene(kStoryboard, kSceneIdentifier)) return;
    scenes.registerScene(kStoryboard, kSceneIdentifier, [] { return std::make_shared<TNNewPayVC>(); });
    scenes.registerScene(kStoryboard, TNCouponsVC::kSceneIdentifier, [] { return std::make_shared<TNCouponsVC>(); });
    scenes.registerNib(TNCouponsCell::kNibName, [] { return std::make_shared<TNCouponsCell>(); });
}

// Entry point for an order. It checks in turn that no sheet is open, that the amount can be priced
// and that there is a window to present on, and builds the sheet only after that. Only the busy
// refusal reports through faild; the other early returns leave both blocks uncalled.
void TNNewPayVC::loadToPayVCWithroleid(const std::string& roleid, const std::string& ServiceID,
                                       const std::string& aliPayMoney, const std::string& cpExtend,
                                       const std::string& productName, const std::string& productDesc,
                                       TNPaySheetOrder::Success success, TNPaySheetOrder::Failure faild) {
    PLAT_REQUIRE_MAIN_THREAD();
    // One sheet, one order: a second order would otherwise take over the open sheet's price and blocks.
    if (openSheet()) {
        plat::logWarning("TNNewPayVC", "an order arrived while a pay sheet is open; refused");
        DWOMessage::showMessage(std::string(kBusyText));
        if (faild) faild(kBusyText, kBusyCode, aliPayMoney);
        return;
    }
    TNPaySheetOrder order;
    order.roleid = roleid;
    order.ServiceID = ServiceID;
    order.aliPayMoney = aliPayMoney;
    order.cpExtend = cpExtend;
    order.productName = productName;
    order.productDesc = productDesc;
    order.success = std::move(success);
    order.faild = std::move(faild);
    // Both derived prices start at the full amount, so they hold a valid figure until reprice()
    // works them out from discount and voucher.
    order.discountedMoney = aliPayMoney;
    order.afterVoucherMoney = aliPayMoney;
    // "1.2.3" passes the character check but is no amount: it could not be priced.
    if (!NSStringURLEncode::isNumber(aliPayMoney) || !TNPayPrice::isPayableAmount(aliPayMoney)) {
        DWOMessage::showMessage(std::string("金额格式异常"));
        return;
    }
    auto window = plat::Application::shared().keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    if (!root) {
        plat::logError("TNNewPayVC", "no key window to present the pay sheet on");
        return;
    }
    DWOHelperBtn::hide();
    registerScenes();
    auto sheet =
        std::dynamic_pointer_cast<TNNewPayVC>(DERIRScenes::sharedInstance().instantiate(kStoryboard, kSceneIdentifier));
    if (!sheet) return;
    // The order has to be in place before presenting, because presenting loads the view and
    // viewDidLoad() reads the name and the amount from it.
    sheet->setOrder(std::move(order));
    // The wrapper must be a TNBaseNav with the sheet at its root: openSheet() recognizes an open
    // sheet by exactly that shape.
    auto nav = std::make_shared<TNBaseNav>(sheet);
    nav->setModalPresentationStyle(plat::ModalPresentationStyle::FullScreen);
    root->presentViewController(nav, true);
}

// Finds the sheet by walking the chain of presented controllers up from the window's root, so no
// separate "is open" flag has to be kept in step. Returns null when there is no window, no root or
// no sheet.
std::shared_ptr<TNNewPayVC> TNNewPayVC::openSheet() {
    auto window = plat::Application::shared().keyWindow();
    auto presented =
        window && window->rootViewController() ? window->rootViewController()->presentedViewController() : nullptr;
    for (; presented; presented = presented->presentedViewController()) {
        auto nav = std::dynamic_pointer_cast<TNBaseNav>(presented);
        // A sheet that is already on its way out does not count, so a new order is not refused
        // during the closing animation. The emptiness test protects the front() call below.
        if (!nav || nav->isBeingDismissed() || nav->viewControllers().empty()) continue;
        // Looks at the bottom of the stack rather than the top, so the sheet is still found when
        // another page has been pushed over it.
        if (auto sheet = std::dynamic_pointer_cast<TNNewPayVC>(nav->viewControllers().front())) return sheet;
    }
    return nullptr;
}

// ---- the view ----

void TNNewPayVC::loadView() {
    // The view is built in code; the screen bounds are just a starting size, and the subviews get
    // their frames in viewDidLayoutSubviews().
    auto root = std::make_shared<plat::View>(plat::Screen::main().bounds());
    root->setBackgroundColor(kPageGrey);
    setView(root);
}

// Creates one row for each known way to pay, whether or not the server will offer it. Ways that
// are not offered are later collapsed to height 0 instead of being removed, so rows_ keeps its
// full set for the life of the sheet.
void TNNewPayVC::buildRows() {
    struct WayLook {
        unsigned style;
        const char* title;
        const char* icon;
        plat::Color color;
    };
    // The order of this table is the order of the rows on screen.
    const WayLook looks[] = {
        {TNPayPrice::kStylePtb, "平台币支付", "币", hex("#CC7800")},
        {TNPayPrice::kStyleAlipayH5, "支付宝支付", "支", hex(TNPalette::kAlipayBlue)},
        {TNPayPrice::kStyleWxH5, "微信支付", "微", hex(TNPalette::kWechatGreen)},
        {TNPayPrice::kStyleGFAlipay, "支付宝APP支付", "支", hex("#0082C8")},
        {TNPayPrice::kStyleGFWx, "微信官方支付", "微", hex("#148C14")},
        {TNPayPrice::kStyleDjq, "代金券支付", "券", hex("#E05628")},
        {TNPayPrice::kStyleStars, "星币支付", "星", plat::Color::rgb255(155, 89, 182)},
    };
    auto weak = plat::weakFrom(*this);
    for (const auto& look : looks) {
        PayRow row;
        row.style = look.style;
        row.view = std::make_shared<plat::View>();
        row.view->setBackgroundColor(plat::Color::clear());
        // Clipping is what makes a collapsed row vanish: its children keep their full-height
        // frames even when the row's own height is 0.
        row.view->setClipsToBounds(true);
        auto icon = makeLabel(14, plat::Color::whiteColor(), true);
        icon->setText(look.icon);
        icon->setTextAlignment(plat::TextAlignment::Center);
        icon->setBackgroundColor(look.color);
        icon->setClipsToBounds(true);
        // viewDidLayoutSubviews() finds the icon again by this tag, because PayRow is given no
        // reference to it.
        icon->setTag(1);
        row.titleL = makeLabel(15, kTextDark);
        row.titleL->setText(look.title);
        row.remainL = makeLabel(12, kTextGrey);
        row.tapArea = std::make_shared<plat::Button>();
        row.iconBtn = std::make_shared<PayMarkButton>();
        row.iconBtn->setAccessibilityIdentifier(std::string("TNNewPayVC.row.") + look.title);
        const unsigned style = look.style;
        // One handler serves both the row and its mark. It is weak because the sheet owns the
        // rows, the rows own the buttons and the buttons own this closure. A style added to the
        // table without a case of its own would end up in the stars branch.
        auto select = plat::weakly(weak, [style](TNNewPayVC& self, plat::Control&) {
            switch (style) {
                case TNPayPrice::kStylePtb:
                    self.doPtbPay();
                    break;
                case TNPayPrice::kStyleAlipayH5:
                    self.doAlipay();
                    break;
                case TNPayPrice::kStyleWxH5:
                    self.doWXPay();
                    break;
                case TNPayPrice::kStyleDjq:
                    self.doDjqPay();
                    break;
                case TNPayPrice::kStyleGFAlipay:
                    self.doGFAlipay();
                    break;
                case TNPayPrice::kStyleGFWx:
                    self.doGFWxPay();
                    break;
                default:
                    self.doStarsPay();
                    break;
            }
        });
        row.tapArea->addTarget(plat::control_event::TouchUpInside, select);
        row.iconBtn->addTarget(plat::control_event::TouchUpInside, select);
        row.view->addSubview(icon);
        row.view->addSubview(row.titleL);
        row.view->addSubview(row.remainL);
        // The tap area is added after the icon and labels so that it lies over them and catches
        // touches anywhere in the row; the mark follows so that it stays on top.
        row.view->addSubview(row.tapArea);
        row.view->addSubview(row.iconBtn);
        scrollView_->addSubview(row.view);
        rows_.push_back(std::move(row));
    }
    // These are second references to labels inside the rows, kept for showBalances(). The lookups
    // are not checked for null, so the three styles must stay in the table above.
    remainPtbL_ = rowForStyle(TNPayPrice::kStylePtb)->remainL;
    remainDjqL_ = rowForStyle(TNPayPrice::kStyleDjq)->remainL;
    remainXinL_ = rowForStyle(TNPayPrice::kStyleStars)->remainL;
}

// Order matters here: the scroll view exists before cards and rows are added to it, all labels
// exist before initUI() fills them, and the request goes out last because its answer writes to
// those labels and rows.
void TNNewPayVC::viewDidLoad() {
    PLAT_REQUIRE_MAIN_THREAD();
    TNBaseVC::viewDidLoad();
    // Ending the account session closes the sheet. The returned observer is kept in a member, and
    // the callback is bound weakly to this sheet.
    sessionEnded_ = plat::NotificationCenter::defaultCenter().addObserver(
        TNAccountSession::kEndedNotification, plat::weakly(this, &TNNewPayVC::closeForSignOut));
    scrollView_ = std::make_shared<plat::ScrollView>();
    scrollView_->setBackgroundColor(plat::Color::clear());
    view()->addSubview(scrollView_);

    infoView_ = roundedCard();
    productCaptionL_ = makeLabel(14, kTextGrey);
    productCaptionL_->setText("商品名称");
    moneyCaptionL_ = makeLabel(14, kTextGrey);
    moneyCaptionL_->setText("订单金额");
    realCaptionL_ = makeLabel(14, kTextGrey);
    realCaptionL_->setText("实付金额");
    productNameL_ = makeLabel(15, kTextDark, true);
    moneyL_ = makeLabel(15, kTextGrey);
    realMoneyL_ = makeLabel(20, kPriceRed, true);
    discountL_ = makeLabel(13, kPriceRed);
    for (const auto& label :
         {productCaptionL_, moneyCaptionL_, realCaptionL_, productNameL_, moneyL_, realMoneyL_, discountL_}) {
        infoView_->addSubview(label);
    }
    scrollView_->addSubview(infoView_);

    couponRow_ = roundedCard();
    couponCaptionL_ = makeLabel(15, kTextDark);
    couponCaptionL_->setText("代金券");
    couponsBtn_ = std::make_shared<plat::Button>();
    couponsBtn_->setTitle(std::string("选择代金券 >"));
    couponsBtn_->setTitleColor(kPayBlue);
    couponsBtn_->titleLabel().setFont(plat::Font::systemFont(14));
    couponsBtn_->setAccessibilityIdentifier("TNNewPayVC.coupons");
    auto weak = plat::weakFrom(*this);
    couponsBtn_->addTarget(plat::control_event::TouchUpInside, plat::weakly(weak, &TNNewPayVC::goToCoupons));
    couponRow_->addSubview(couponCaptionL_);
    couponRow_->addSubview(couponsBtn_);
    scrollView_->addSubview(couponRow_);

    typeHeader_ = std::make_shared<plat::View>();
    typeCaptionL_ = makeLabel(14, kTextGrey);
    typeCaptionL_->setText("选择支付方式");
    typeHeader_->addSubview(typeCaptionL_);
    scrollView_->addSubview(typeHeader_);
    waysCard_ = roundedCard();
    scrollView_->addSubview(waysCard_);
    buildRows();

    payBtn_ = std::make_shared<plat::Button>();
    payBtn_->setTitle(std::string("立即支付"));
    payBtn_->setTitleColor(plat::Color::whiteColor());
    payBtn_->titleLabel().setFont(plat::Font::boldSystemFont(17));
    UIButtonFillColor::setBackgroundColorForState(*payBtn_, kPayBlue, plat::control_state::Normal);
    UIButtonFillColor::setBackgroundColorForState(*payBtn_, plat::Color::rgb255(140, 140, 140),
                                                  plat::control_state::Disabled);
    payBtn_->layer().setCornerRadius(23);
    payBtn_->setClipsToBounds(true);
    payBtn_->setAccessibilityIdentifier("TNNewPayVC.pay");
    payBtn_->addTarget(plat::control_event::TouchUpInside, plat::weakly(weak, &TNNewPayVC::doPay));
    view()->addSubview(payBtn_);

    // Room for the notch's corner in landscape.
    const plat::Rect screen = plat::Screen::main().bounds();
    const auto window = plat::Application::shared().keyWindow();
    const double bottomInset = window ? window->safeAreaInsets().bottom : 0;
    const double version = plat::leadingDouble(plat::systemVersion()).value_or(0);
    // The wider margin needs all three conditions: a landscape screen, a system version of at
    // least 11 and a bottom inset. For example, 844 by 390 with an inset of 21 gives 30, while the
    // same device upright gives 15.
    const bool roomy = screen.width() > screen.height() && version >= 11 && bottomInset > 0;
    infoLeft_ = typeLeft_ = roomy ? 30 : 15;

    SetBarTitleViewWithTitle(kTitle, UIImageTNColor::sdkImageNamed(kTitleIcon));
    // A factor of 1 means full price until the server names a discount, and it remains in force if
    // the request fails.
    discount_ = plat::Decimal(1);
    initUI();
    loadNewData();
}

// Computes every frame from the current bounds, so anything that changes a price text or a row
// height only has to request a layout. The two lambdas lay out the order block and the list of
// ways; each returns the y at which it ended, which lets portrait stack them and landscape set
// them side by side.
void TNNewPayVC::viewDidLayoutSubviews() {
    const plat::Rect b = view()->bounds();
    auto* nav = navigationController();
    const double top = nav && !nav->isNavigationBarHidden() ? nav->barHeight() : 0;
    const auto window = view()->window();
    const plat::EdgeInsets safe = window ? window->safeAreaInsets() : plat::EdgeInsets{};
    const bool landscape = b.width() > b.height();
    const double gap = 10, captionW = 72;

    // The block is three lines of 44, making 132, then a gap of 10 and the voucher row of 50, so
    // it ends 192 below the y it was given.
    auto layoutInfo = [&](double x, double y, double w) {
        const double inner = infoLeft_;
        infoView_->setFrame({x, y, w, 132});
        const double valueX = inner + captionW, valueW = std::max(0.0, w - valueX - inner);
        productCaptionL_->setFrame({inner, 0, captionW, 44});
        productNameL_->setFrame({valueX, 0, valueW, 44});
        moneyCaptionL_->setFrame({inner, 44, captionW, 44});
        moneyL_->setFrame({valueX, 44, valueW, 44});
        realCaptionL_->setFrame({inner, 88, captionW, 44});
        // The price label is only as wide as its text, so that the discount note follows directly
        // after it. It is capped at the column width, and the note gets whatever remains, down to
        // zero.
        const double priceW = std::min(valueW, DWOMessage::getWidthWithText(realMoneyL_->text(), 0, 21) + 6);
        realMoneyL_->setFrame({valueX, 88, priceW, 44});
        discountL_->setFrame({valueX + priceW, 88, std::max(0.0, valueW - priceW), 44});
        couponRow_->setFrame({x, y + 132 + gap, w, 50});
        couponCaptionL_->setFrame({inner, 0, captionW, 50});
        couponsBtn_->setFrame({valueX, 0, valueW, 50});
        couponsBtn_->setContentHorizontalAlignment(plat::ContentHorizontalAlignment::Right);
        return y + 132 + gap + 50;
    };
    // In landscape the ways fit beside the order without scrolling and above the home indicator:
    // shorter rows, shorter still when the bar leaves too little room for all of them.
    const double headerH = landscape ? 28 : 40;
    double rowH = landscape ? 40 : kRowHeight;
    if (landscape) {
        double rowsShown = 0;
        // A row at kRowHeight counts as one and a collapsed row as zero, so the sum is the number
        // of visible rows.
        for (const auto& row : rows_)
            rowsShown += row.height / kRowHeight;
        const double room = b.height() - top - safe.bottom - 2 - headerH - gap / 2;
        // With a height of 375, a bar of 44 and a bottom inset of 21, the room is 375 - 44 - 21 -
        // 2 - 28 - 5 = 275. Seven rows then get floor(275 / 7) = 39 instead of 40, while six rows
        // keep 40. The test for zero avoids dividing by it when no row is shown.
        if (rowsShown > 0) rowH = std::min(rowH, std::floor(room / rowsShown));
    }
    auto layoutRows = [&](double x, double y, double w) {
        typeHeader_->setFrame({x, y, w, headerH});
        typeCaptionL_->setFrame({typeLeft_, 0, w - 2 * typeLeft_, headerH});
        y += headerH;
        double waysHeight = 0;
        // row.height is stored in units of kRowHeight, so it is scaled to the row height chosen
        // for this orientation. The card behind the rows needs the total before the rows
        // themselves are placed.
        for (const auto& row : rows_)
            waysHeight += row.height * rowH / kRowHeight;
        waysCard_->setFrame({x, y, w, waysHeight});
        waysCard_->setHidden(waysHeight <= 0);
        const double iconSide = landscape ? 26 : 30;
        for (auto& row : rows_) {
            const double height = row.height * rowH / kRowHeight;
            row.view->setFrame({x, y, w, height});
            row.view->setHidden(height <= 0);
            if (auto icon = row.view->viewWithTag(1)) {
                icon->setFrame({typeLeft_, (rowH - iconSide) / 2, iconSide, iconSide});
                icon->layer().setCornerRadius(iconSide / 2);
            }
            const double titleX = typeLeft_ + iconSide + 12;
            const double titleW = DWOMessage::getWidthWithText(row.titleL->text(), 0, 15) + 4;
            row.titleL->setFrame({titleX, 0, titleW, rowH});
            // The balance takes what is left after the title, less 30 points at the right for the
            // 22-point mark and some space before it.
            row.remainL->setFrame(
                {titleX + titleW + 4, 0, std::max(0.0, w - titleX - titleW - 4 - typeLeft_ - 30), rowH});
            row.tapArea->setFrame({0, 0, w, rowH});
            row.iconBtn->setFrame({w - typeLeft_ - 22, (rowH - 22) / 2, 22, 22});
            y += height;
        }
        return y;
    };

    if (landscape) {
        // Order and price on the left with the pay button under them, the ways on the right.
        const double leftX = safe.left + gap, colW = std::floor((b.width() - safe.left - safe.right - 3 * gap) * 0.45);
        // The left column gets 45 percent of the width left after insets and three gaps. At 812
        // wide with insets of 44 that is floor(694 * 0.45) = 312, so the right column starts at 44
        // + 10 + 312 + 10 = 376 and is 382 wide.
        const double rightX = leftX + colW + gap, rightW = b.width() - safe.right - gap - rightX;
        scrollView_->setFrame({0, top, b.width(), b.height() - top});
        const double leftEnd = layoutInfo(leftX, gap, colW);
        const double rightEnd = layoutRows(rightX, 2, rightW);
        // The button prefers to sit 16 above the bottom inset, moves down if the order block would
        // come within 16 of it, and is finally held at least 8 above the inset. With height 320, a
        // bar of 44 and no inset: max(202 + 16 + 44, 258) = 262, which is below the limit of 266.
        // leftEnd is in scroll coordinates, hence the added top.
        const double payY = std::max(leftEnd + 16 + top, b.height() - safe.bottom - 46 - 16);
        payBtn_->setFrame({leftX, std::min(payY, b.height() - safe.bottom - 46 - 8), colW, 46});
        scrollView_->setContentSize({b.width(), std::max(leftEnd, rightEnd) + gap});
    } else {
        // The pay button lies outside the scroll view, so the list gives up this strip: the
        // button's 46, a gap above and below, and the inset. With an inset of 34 that is 100
        // points.
        const double payArea = 46 + 2 * gap + safe.bottom;
        scrollView_->setFrame({0, top, b.width(), b.height() - top - payArea});
        const double x = gap + safe.left, w = b.width() - 2 * gap - safe.left - safe.right;
        const double end = layoutRows(x, layoutInfo(x, gap, w), w);
        scrollView_->setContentSize({b.width(), end + gap});
        payBtn_->setFrame({x, b.height() - safe.bottom - gap - 46, w, 46});
    }
}

// ---- pricing ----

std::string TNNewPayVC::calculateMoney(const std::string& money, const std::string& money1,
                                       const std::string& way) const {
    // An amount that cannot be calculated becomes "0", so callers always get text they can show or
    // calculate with.
    return TNPayPrice::calculateMoney(money, money1, way).value_or("0");
}

// Returns a pointer into rows_, or null for an unknown style. It is valid only while no row is
// added or removed, so use it at once and do not store it.
TNNewPayVC::PayRow* TNNewPayVC::rowForStyle(unsigned style) {
    for (auto& row : rows_) {
        if (row.style == style) return &row;
    }
    return nullptr;
}

const TNNewPayVC::PayRow* TNNewPayVC::rowForStyle(unsigned style) const {
    // Casting away const is sound here because the shared lookup changes nothing and the result is
    // const again.
    return const_cast<TNNewPayVC*>(this)->rowForStyle(style);
}

std::shared_ptr<plat::Button> TNNewPayVC::iconBtnForStyle(unsigned style) const {
    const PayRow* row = rowForStyle(style);
    return row ? row->iconBtn : nullptr;
}

double TNNewPayVC::rowHeightForStyle(unsigned style) const {
    const PayRow* row = rowForStyle(style);
    return row ? row->height : 0;
}

// Derives both payable amounts from the original order amount rather than from earlier results, so
// it can be called repeatedly without applying a discount or voucher twice. Without a voucher, the
// after-voucher amount is simply the full one.
void TNNewPayVC::reprice() {
    auto& order = order_;
    const std::string factor = TNPayPrice::discountArithmeticText(discount_);
    if (!couponMoney_) {
        order.afterVoucherMoney = order.aliPayMoney;
        order.discountedMoney = calculateMoney(order.aliPayMoney, factor, "*");
        return;
    }
    // The discount applies to the amount after the voucher, before that is held at nothing.
    const std::string after = calculateMoney(order.aliPayMoney, *couponMoney_, "-");
    // With an amount of 100, a voucher of 30 and a factor of 0.9, this gives 70 and the discounted
    // amount is 63. A voucher of 120 gives -20 and then -18, and both are stored as "0".
    order.afterVoucherMoney = isNegativeAmount(after) ? "0" : after;
    const std::string discounted = calculateMoney(after, factor, "*");
    order.discountedMoney = isNegativeAmount(discounted) ? "0" : discounted;
}

// Runs once at load with a factor of 1 and again when the server's answer has set the real
// discount. The struck-through figure is the original amount, so the payable one beside its
// caption can be compared with it.
void TNNewPayVC::initUI() {
    PLAT_REQUIRE_MAIN_THREAD();
    const auto& order = order_;
    productNameL_->setText(order.productName);
    reprice();
    showPrice(payStyle_);
    plat::TextAttributes struck;
    struck.strikethroughStyle = plat::UnderlineStyle::Single;
    moneyL_->setAttributedText(plat::AttributedString(order.aliPayMoney + "元", struck));
    view()->setNeedsLayout();
}

// Shows the price for the given style from amounts reprice() has already stored; it neither
// calculates nor changes the selection. The layout request is needed because the width of the
// price label depends on its text.
void TNNewPayVC::showPrice(unsigned style) {
    const auto& order = order_;
    if (style == TNPayPrice::kStylePtb) {
        realMoneyL_->setText(TNPayPrice::coinLabel(order.discountedMoney));
        discountL_->setText(TNPayPrice::discountLabel(discount_));
    } else if (style == TNPayPrice::kStyleDjq || style == TNPayPrice::kStyleStars) {
        // These routes take the voucher but not the discount.
        realMoneyL_->setText(order.afterVoucherMoney + "元");
        discountL_->setText("");
    } else {
        realMoneyL_->setText(order.discountedMoney + "元");
        discountL_->setText(TNPayPrice::discountLabel(discount_));
    }
    view()->setNeedsLayout();
}

namespace {

void askPayWays(NetWorkManager::Success success, NetWorkManager::Failure failure) {
    TNAskPayWays(ShareVale::sharedInstance()->userName(), std::move(success), std::move(failure));
}

}  // namespace

// Asks which ways to pay are offered. Success and failure both take the progress indicator down
// first, and neither runs once the sheet is gone.
void TNNewPayVC::loadNewData() {
    PLAT_REQUIRE_MAIN_THREAD();
    plat::ProgressHUD::showHUDAddedTo(*view(), true);
    auto weak = plat::weakFrom(*this);
    askPayWays(plat::weakly(weak,
                            [](TNNewPayVC& self, std::optional<plat::Json> answer) {
                                plat::ProgressHUD::hideHUDForView(*self.view(), true);
                                // A missing answer is treated as an empty object, so it goes
                                // through the same acceptance check as any other reply. A refused
                                // reply shows its message and leaves rows, discount and selection
                                // as they were.
                                const plat::Json reply = answer.value_or(plat::Json::object());
                                if (!TNPayWaysAccepted(reply)) {
                                    DWOMessage::showMessage(plat::stringAt(reply, "msg"), self.view());
                                    return;
                                }
                                const auto offer = TNPayPrice::readPayWays(plat::arrayAt(reply, "data"));
                                self.firstSelected_ = offer.firstSelected;
                                self.showBalances(reply);
                                self.discount_ = TNPayPrice::discountFrom(plat::findKey(reply, "discount"));
                                // Each of these flags is taken over only when its way is actually
                                // offered; otherwise the member keeps its earlier value.
                                if (offer.offered.count(TNPayPrice::kStyleGFAlipay))
                                    self.isAlipayTwo_ = offer.isAlipayTwo;
                                if (offer.offered.count(TNPayPrice::kStyleGFWx)) self.isWxpayTwo_ = offer.isWxpayTwo;
                                for (auto& row : self.rows_) {
                                    // Height 0 hides the row at the next layout, and the remaining
                                    // rows close up.
                                    if (!offer.offered.count(row.style)) row.height = 0;
                                }
                                // initUI() has to come after discount_ is set, and it cannot be
                                // dropped in favour of the selection below: selecting a way does
                                // not reprice, and it returns early when that way is already
                                // marked.
                                self.initUI();
                                self.setPayStyle(self.firstSelected_);
                            }),
               plat::weakly(weak, [](TNNewPayVC& self, plat::URLError) {
                   plat::ProgressHUD::hideHUDForView(*self.view(), true);
                   // Without an answer the sheet stays usable: the rows keep their heights, the
                   // price stays undiscounted and this way is preselected.
                   self.setPayStyle(TNPayPrice::kStyleAlipayH5);
               }));
}

void TNNewPayVC::showBalances(const plat::Json& reply) {
    // The whole reply is kept, not just the three balances shown below.
    balances_ = reply;
    remainPtbL_->setText("（余额:" + TNPayPrice::balanceText(plat::findKey(reply, "ttb"), 0) + "平台币）");
    remainDjqL_->setText("（余额:" + TNPayPrice::balanceText(plat::findKey(reply, "djq"), 2) + "元）");
    remainXinL_->setText("（余额:" + TNPayPrice::balanceText(plat::findKey(reply, "xingbi"), 2) + "元）");
}

// ---- selection ----

void TNNewPayVC::setPayStyle(unsigned payStyle) {
    PLAT_REQUIRE_MAIN_THREAD();
    // Stored even when the style turns out not to be selectable. In that case the marks and the
    // price stay as they are, and doPay() makes the same check and does nothing.
    payStyle_ = payStyle;
    if (!TNPayPrice::isSelectableStyle(payStyle)) return;
    setPayViewWithPayStyle(payStyle, iconBtnForStyle(payStyle));
}

void TNNewPayVC::setPayViewWithPayStyle(unsigned payStyle, const std::shared_ptr<plat::Button>& currentBtn) {
    PLAT_REQUIRE_MAIN_THREAD();
    // Tapping the marked row again ends here. The check also guarantees that the previous button
    // differs from the new one, so clearing the old mark below cannot undo the one just set.
    if (!currentBtn || currentBtn == selectedIconBtn_.lock()) return;
    showPrice(payStyle);
    currentBtn->setSelected(true);
    if (auto previous = selectedIconBtn_.lock()) previous->setSelected(false);
    selectedIconBtn_ = currentBtn;
}

void TNNewPayVC::doPtbPay() {
    plat::logInfo("TNNewPayVC", "平台币");
    setPayStyle(TNPayPrice::kStylePtb);
}
void TNNewPayVC::doAlipay() {
    plat::logInfo("TNNewPayVC", "支付宝H5");
    setPayStyle(TNPayPrice::kStyleAlipayH5);
}
void TNNewPayVC::doWXPay() {
    plat::logInfo("TNNewPayVC", "微信H5");
    setPayStyle(TNPayPrice::kStyleWxH5);
}
void TNNewPayVC::doDjqPay() {
    plat::logInfo("TNNewPayVC", "代金券支付");
    setPayStyle(TNPayPrice::kStyleDjq);
}
void TNNewPayVC::doGFAlipay() {
    plat::logInfo("TNNewPayVC", "支付宝APP");
    setPayStyle(TNPayPrice::kStyleGFAlipay);
}
void TNNewPayVC::doGFWxPay() {
    plat::logInfo("TNNewPayVC", "官方微信H5");
    setPayStyle(TNPayPrice::kStyleGFWx);
}
void TNNewPayVC::doStarsPay() {
    plat::logInfo("TNNewPayVC", "星币支付");
    setPayStyle(TNPayPrice::kStyleStars);
}

// ---- vouchers ----

void TNNewPayVC::goToCoupons() {
    PLAT_REQUIRE_MAIN_THREAD();
    // Normally a repeat of what the opener did; it makes sure the picker's scene is known however
    // this sheet came to be shown.
    registerScenes();
    auto picker = std::dynamic_pointer_cast<TNCouponsVC>(
        DERIRScenes::sharedInstance().instantiate(kStoryboard, TNCouponsVC::kSceneIdentifier));
    if (!picker) return;
    // The picker is given the original amount, not the discounted one or one reduced by an earlier
    // voucher.
    picker->setMoney(order_.aliPayMoney);
    picker->setCouponsBlock(plat::weakly(this, [](TNNewPayVC& self, const std::shared_ptr<TNCouponsModel>& model) {
        // Coming back without a model changes nothing, so a voucher chosen earlier stays applied.
        if (model) self.applyCoupon(*model);
    }));
    picker->setModalPresentationStyle(plat::ModalPresentationStyle::Custom);
    picker->setModalTransitionStyle(plat::ModalTransitionStyle::CrossDissolve);
    presentViewController(picker, true);
}

void TNNewPayVC::applyCoupon(const TNCouponsModel& model) {
    PLAT_REQUIRE_MAIN_THREAD();
    // A voucher whose value is no amount (or a negative one, which would raise the price) cannot
    // be priced; the order goes on without it.
    const auto value = plat::Decimal::parse(model.coupon_money);
    if (!value || value->isNegative()) {
        plat::logWarning("TNNewPayVC", "voucher " + model.cid + " has no usable amount");
        return;
    }
    // The id and the value are set together, and only after the check above, so the price shown
    // belongs to the voucher sent with the order. A second choice replaces the first; vouchers do
    // not add up.
    order_.cid = model.cid;
    couponMoney_ = model.coupon_money;
    couponsBtn_->setTitle("满" + model.pay_money + "减" + model.coupon_money);
    // The new value has to be priced before it is shown. The style stays the same, so only the
    // amounts change.
    reprice();
    showPrice(payStyle_);
}

// ---- paying and closing ----

void TNNewPayVC::doPay() {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!TNPayPrice::isSelectableStyle(payStyle_)) return;
    // A press that still reaches the action while an order runs, or while a lost answer is being
    // settled, must not charge a second time.
    if (!payBtn_->isEnabled() || payOutcome_) return;
    // Reached only with a selectable style, an enabled button and no pending outcome check; the
    // chosen style alone decides the route.
    startPayRoute(payStyle_);
}

// Closes the sheet, both for the user and for any caller that ends it. The steps undo what opening
// and paying left behind, and the base class goes last because it takes the page away.
void TNNewPayVC::popAction() {
    PLAT_REQUIRE_MAIN_THREAD();
    hiddenLeftBtn();
    plat::ProgressHUD::hideHUDForView(*view(), false);
    // Brings back the floating helper that was hidden on opening, unless the shared setting says
    // it should stay hidden.
    if (!ShareVale::sharedInstance()->isHideSuspend()) DWOHelperBtn::show();
    // Clears the derived prices and the voucher id, so nothing that still holds this sheet can
    // read them as a live order.
    order_.discountedMoney.clear();
    order_.afterVoucherMoney.clear();
    order_.cid.reset();
    // A closed sheet has no payment left to ask about.
    pause();
    TNBaseVC::popAction();
}
