/*
 * Builds an alert or action sheet out of plain views and lays it out by hand. Actions and text
 * fields are collected first; loading the view turns them into labels, fields and one button per
 * action, and the root view's layout callback then stacks them in the box and places it. Buttons
 * and actions share their indexes, so the actions have to be complete before the view is loaded. A
 * tap goes to performAction, which dismisses the alert and runs the handler after that.
 */
#include "platform/ui/alert_controller.h"

#include <algorithm>

#include "platform/dispatch/weak_call.h"
#include "platform/foundation/log.h"
#include "platform/ui/container_view.h"

namespace plat {

namespace {
constexpr double kPad = 16;
constexpr double kButtonHeight = 44;
constexpr double kFieldHeight = 30;
const Color kBlue = Color::rgb255(0, 122, 255);
const Color kRed = Color::rgb255(255, 59, 48);
const Color kLine = Color::white(0.8);
}  // namespace

std::shared_ptr<AlertAction> AlertAction::actionWithTitle(std::string title, AlertActionStyle style, Handler handler) {
    return std::make_shared<AlertAction>(std::move(title), style, std::move(handler));
}

std::shared_ptr<AlertController> AlertController::alertControllerWithTitle(std::optional<std::string> title,
                                                                           std::optional<std::string> message,
                                                                           AlertControllerStyle style) {
    return std::make_shared<AlertController>(std::move(title), std::move(message), style);
}

AlertController::AlertController(std::optional<std::string> title, std::optional<std::string> message,
                                 AlertControllerStyle style)
    : title_(std::move(title)), message_(std::move(message)), style_(style) {
    setModalPresentationStyle(ModalPresentationStyle::Custom);
    setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
}

void AlertController::addAction(std::shared_ptr<AlertAction> action) {
    // A null action is ignored without a log line; a second cancel action is logged and dropped,
    // and the first one stays.
    if (!action) return;
    if (action->style() == AlertActionStyle::Cancel &&
        std::any_of(actions_.begin(), actions_.end(), [](auto& a) { return a->style() == AlertActionStyle::Cancel; })) {
        logError("ui", "an alert can only have one cancel action");
        return;
    }
    actions_.push_back(std::move(action));
}

void AlertController::addTextFieldWithConfigurationHandler(std::function<void(TextField&)> configure) {
    if (style_ != AlertControllerStyle::Alert) {
        logError("ui", "text fields can only be added to alerts");
        return;
    }
    // The frame is only a starting size, 270 - 2 * 16 = 238 points wide; layoutAlert sets the real
    // one. The caller's configuration runs last, so it can override the font and border set here.
    auto f = std::make_shared<TextField>(Rect{0, 0, kWidth - 2 * kPad, kFieldHeight});
    f->setFont(Font::systemFont(13));
    f->setBorderStyle(TextBorderStyle::Line);
    f->layer().setBorderColor(kLine);
    f->layer().setBorderWidth(0.5);
    if (configure) configure(*f);
    fields_.push_back(std::move(f));
}

void AlertController::performAction(std::size_t index) {
    // The acting_ flag lets one tap through while the dismissal is under way, so a quick second
    // tap cannot run another handler. The enabled state is asked again here because the button
    // only took a copy of it in loadView.
    if (index >= actions_.size() || acting_ || !actions_[index]->isEnabled()) return;
    acting_ = true;
    auto action = actions_[index];
    // Held strongly by the closure: the dismissal may release the last other reference to this
    // controller before the handler has run. This needs a controller owned by a shared_ptr, as
    // alertControllerWithTitle makes it.
    auto self = std::static_pointer_cast<AlertController>(shared_from_this());
    auto run = [self, action] {
        // Cleared before the handler runs, so that the same alert can be presented and answered
        // again, even from within the handler.
        self->acting_ = false;
        if (action->handler()) action->handler()(*action);
    };
    // Without a presenter there is nothing to dismiss, and the handler runs at once, within this
    // call.
    if (presentingViewController()) {
        presentingViewController()->dismissViewControllerAnimated(true, run);
    } else {
        run();
    }
}

void AlertController::loadView() {
    // The controller owns the root view and the buttons, and their callbacks point back at it;
    // weak references keep that from becoming a cycle that never frees.
    auto weak = plat::weakFrom(*this);
    auto root = std::make_shared<detail::ContainerView>(plat::weakly(weak, &AlertController::layoutAlert));
    root->setBackgroundColor(Color::white(0, 0.4));
    setView(root);
    box_ = std::make_shared<View>();
    box_->setBackgroundColor(Color::white(0.97, 1));
    box_->layer().setCornerRadius(13);
    box_->setClipsToBounds(true);
    box_->setAccessibilityIdentifier("alert.box");
    root->addSubview(box_);
    // An absent or empty title makes no label, and layoutAlert then leaves out its space; the
    // message is treated the same way.
    if (title_ && !title_->empty()) {
        titleLabel_ = std::make_shared<Label>();
        titleLabel_->setText(*title_);
        titleLabel_->setFont(Font::boldSystemFont(17));
        titleLabel_->setTextAlignment(TextAlignment::Center);
        titleLabel_->setNumberOfLines(0);
        box_->addSubview(titleLabel_);
    }
    if (message_ && !message_->empty()) {
        messageLabel_ = std::make_shared<Label>();
        messageLabel_->setText(*message_);
        messageLabel_->setFont(Font::systemFont(13));
        messageLabel_->setTextAlignment(TextAlignment::Center);
        messageLabel_->setNumberOfLines(0);
        box_->addSubview(messageLabel_);
    }
    for (auto& f : fields_)
        box_->addSubview(f);
    // Starts afresh so that buttons_[i] shows actions_[i] even if the view is loaded a second
    // time.
    buttons_.clear();
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        const auto& a = *actions_[i];
        auto b = std::make_shared<Button>();
        b->setTitle(a.title());
        b->setTitleColor(a.style() == AlertActionStyle::Destructive ? kRed : kBlue);
        b->setTitleColor(Color::white(0.6), control_state::Disabled);
        b->titleLabel().setFont(a.style() == AlertActionStyle::Cancel ? Font::boldSystemFont(17)
                                                                      : Font::systemFont(17));
        b->setEnabled(a.isEnabled());
        b->layer().setBorderColor(kLine);
        b->layer().setBorderWidth(0.5);
        // The button passes its action's index, which stays right because actions are only ever
        // appended.
        b->addTarget(control_event::TouchUpInside,
                     plat::weakly(weak, [i](AlertController& self, Control&) { self.performAction(i); }));
        buttons_.push_back(b);
        box_->addSubview(b);
    }
}

void AlertController::layoutAlert() {
    auto root = view();
    const Rect b = root->bounds();
    const bool sheet = style_ == AlertControllerStyle::ActionSheet;
    // A sheet takes the shorter side of the screen less 16 points, so its width is the same in
    // both orientations: 304 on a 320 by 568 screen.
    const double width = sheet ? std::min(b.width(), b.height()) - 16 : kWidth;
    const double inner = width - 2 * kPad;
    // From here y is the running height of the box. A 20-point title and a 16-point message
    // without fields give 20 + 24 + 16 + 20 = 80, and a row of buttons makes it 124.
    double y = (titleLabel_ || messageLabel_) ? 20 : 0;
    if (titleLabel_) {
        const double h = titleLabel_->sizeThatFits({inner, 1e6}).height;
        titleLabel_->setFrame({kPad, y, inner, h});
        y += h + 4;
    }
    if (messageLabel_) {
        const double h = messageLabel_->sizeThatFits({inner, 1e6}).height;
        messageLabel_->setFrame({kPad, y, inner, h});
        y += h;
    }
    if (!fields_.empty()) y += 12;
    for (auto& f : fields_) {
        f->setFrame({kPad, y, inner, kFieldHeight});
        y += kFieldHeight;
    }
    if (titleLabel_ || messageLabel_ || !fields_.empty()) y += 20;
    // Order of the buttons: cancel first of two side by side, else last.
    std::vector<std::size_t> order;
    // The order list holds action indexes from first to last on screen. For an alert with {Delete,
    // Cancel} it becomes {1, 0}, cancel on the left; with three actions, or on a sheet, cancel
    // ends up last. Two actions without a cancel keep the order they were added in.
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (actions_[i]->style() != AlertActionStyle::Cancel) order.push_back(i);
    }
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (actions_[i]->style() == AlertActionStyle::Cancel) {
            if (actions_.size() == 2 && !sheet)
                order.insert(order.begin(), i);
            else
                order.push_back(i);
        }
    }
    if (actions_.size() == 2 && !sheet) {
        // The frames reach half a point past the box, whose clipping hides the outer borders, and
        // overlap by half a point in the middle (134.5 to 135), so the two borders there fall on
        // one line.
        buttons_[order[0]]->setFrame({-0.5, y, width / 2 + 0.5, kButtonHeight});
        buttons_[order[1]]->setFrame({width / 2 - 0.5, y, width / 2 + 1, kButtonHeight});
        y += kButtonHeight;
    } else {
        for (std::size_t i : order) {
            buttons_[i]->setFrame({-0.5, y, width + 1, kButtonHeight});
            y += kButtonHeight;
        }
    }
    double cy = b.height() / 2;
    // With the keyboard up, an alert is centred in the space above it. On a 568-point view with
    // the keyboard's top at 352, the centre is min(284, 176) = 176.
    if (!sheet && TextInput::keyboardShown()) {
        const Rect kb = root->convertRectFrom(TextInput::keyboardFrame(), nullptr);
        cy = std::min(cy, kb.origin.y / 2);
    }
    if (sheet) {
        // A sheet sits 8 points above the bottom safe area, and its height is the y added up
        // above.
        box_->setFrame({(b.width() - width) / 2, b.height() - y - 8 - root->safeAreaInsets().bottom, width, y});
    } else {
        box_->setFrame({(b.width() - width) / 2, cy - y / 2, width, y});
    }
}

}  // namespace plat
