/*
 * Builds the result panel in code and turns its two buttons into calls on blocks supplied by the
 * owner. The registered nib closure makes a view and wires it, and fromNib goes through that
 * registration, so a view constructed directly has buttons that do nothing. Error and status are
 * only held here and handed to whichever block runs.
 */
#include "account/pay/tn_pay_notice_view.h"

#include "account/kit/derir_scenes.h"
#include "account/kit/view_extension.h"
#include "account/pay/pay_look.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"

namespace {

using TNPayLook::kTextDark;
const plat::Color kLine = plat::Color::rgb255(229, 229, 229);
using TNPayLook::kPayBlue;

std::shared_ptr<plat::Button> noticeButton(const char* title, const plat::Color& color, const char* id) {
    auto button = std::make_shared<plat::Button>();
    button->setTitle(std::string(title));
    button->setTitleColor(color);
    button->titleLabel().setFont(plat::Font::systemFont(16));
    button->setAccessibilityIdentifier(id);
    return button;
}

}  // namespace

void TNPayNoticeView::registerNib() {
    auto& scenes = DERIRScenes::sharedInstance();
    if (scenes.hasNib(kNibName)) return;
    scenes.registerNib(kNibName, [] {
        auto view = std::make_shared<TNPayNoticeView>();
        // Wiring waits until make_shared has returned, because weakFrom needs an owning shared
        // pointer and none exists inside the constructor.
        view->awakeFromNib();
        return view;
    });
}

std::shared_ptr<TNPayNoticeView> TNPayNoticeView::fromNib() {
    registerNib();
    return UIViewExtension::ViewFromXib<TNPayNoticeView>();
}

TNPayNoticeView::TNPayNoticeView() : plat::View(plat::Rect{0, 0, kWidth, kHeight}) {
    setBackgroundColor(plat::Color::whiteColor());
    titleL_ = std::make_shared<plat::Label>();
    titleL_->setText("支付结果");
    titleL_->setFont(plat::Font::boldSystemFont(17));
    titleL_->setTextColor(kTextDark);
    titleL_->setTextAlignment(plat::TextAlignment::Center);
    statusL_ = std::make_shared<plat::Label>();
    statusL_->setFont(plat::Font::systemFont(16));
    statusL_->setTextColor(kTextDark);
    statusL_->setTextAlignment(plat::TextAlignment::Center);
    statusL_->setNumberOfLines(2);
    rule_ = std::make_shared<plat::View>();
    rule_->setBackgroundColor(kLine);
    divider_ = std::make_shared<plat::View>();
    divider_->setBackgroundColor(kLine);
    cancelBtn_ = noticeButton("返回游戏", plat::Color::rgb255(102, 102, 102), kCancelAccessibilityId);
    goBtn_ = noticeButton("打开盒子", kPayBlue, kGoAccessibilityId);
    for (const auto& view :
         std::initializer_list<std::shared_ptr<plat::View>>{titleL_, statusL_, rule_, divider_, cancelBtn_, goBtn_}) {
        addSubview(view);
    }
}

void TNPayNoticeView::awakeFromNib() {
    UIViewExtension::setLayerCornerRadius(*this, 5);
    // The view owns the buttons and they own their handlers; a strong pointer here would form a
    // cycle and keep the panel alive.
    auto weak = plat::weakFrom(*this);
    cancelBtn_->addTarget(plat::control_event::TouchUpInside, plat::weakly(weak, &TNPayNoticeView::doCancel));
    goBtn_->addTarget(plat::control_event::TouchUpInside, plat::weakly(weak, &TNPayNoticeView::doGo));
}

// Everything hangs from the bounds. At 280 by 168 the buttons are 140 wide and start at y 120, and
// the status gets 168 - 48 - 48 - 8 = 64 points, ending 8 above the rule.
void TNPayNoticeView::layoutSubviews() {
    const plat::Rect b = bounds();
    const double buttonH = 48;
    titleL_->setFrame({16, 16, b.width() - 32, 24});
    statusL_->setFrame({16, 48, b.width() - 32, b.height() - 48 - buttonH - 8});
    rule_->setFrame({0, b.height() - buttonH, b.width(), 0.5});
    divider_->setFrame({b.width() / 2, b.height() - buttonH, 0.5, buttonH});
    cancelBtn_->setFrame({0, b.height() - buttonH, b.width() / 2, buttonH});
    goBtn_->setFrame({b.width() / 2, b.height() - buttonH, b.width() / 2, buttonH});
}

// Without a block the tap is ignored and the panel stays up. Otherwise the panel leaves its
// superview first, so the block may put it up again without having that undone.
void TNPayNoticeView::doCancel() {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!goToGameBlock_) return;
    // The block may release this view through its owner: keep it for the call.
    auto self = shared_from_this();
    removeFromSuperview();
    goToGameBlock_(payError_, payStatus_);
}

void TNPayNoticeView::doGo() {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!goToApplyBlock_) return;
    // The block receives references to this view's own fields, so they must outlive the call even
    // if the owner drops the panel.
    auto self = shared_from_this();
    goToApplyBlock_(payError_, payStatus_);
}
