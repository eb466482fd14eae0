/*
 * A text bar that grows from one line to four as its text does, rides above the keyboard and
 * switches between the system and the sticker keyboard. Typed text and sticker keys both end in
 * textViewDidChange, which restyles the text, resizes the bar and tells the delegate.
 * keepsPreMode_ picks the collapsed or the measured height for every resize, so it has to change
 * before the frame is computed. The bar sends nothing itself: the delegate is told of a send and
 * can read plainText and call clearText.
 */
#include "account/centre/tn_input_view.h"

#include <algorithm>
#include <cmath>

#include "account/centre/tn_stamped_list_vc.h"
#include "account/kit/rq_extention.h"
#include "account/kit/tn_color.h"
#include "account/kit/url_encode.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/foundation/json.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/graphics.h"
#include "platform/ui/screen.h"
#include "platform/ui/text.h"
#include "platform/ui/window.h"

namespace {

// Used both to measure a line in heightWithLine and to style the text; if the two differed, the
// bar's height would not match its lines.
constexpr double kFontSize = 16;

using UIColorRQExtention::hex;

double bottomInsetOf(const plat::View* view) { return view ? view->safeAreaInsets().bottom : 0; }

double durationOf(const plat::Notification& note) {
    return plat::doubleAt(note.userInfo, plat::kKeyboardAnimationDurationUserInfoKey).value_or(0.25);
}

// Code points of a UTF-16 text with where each starts.
struct CodePoint {
    char32_t value;
    // Counted in UTF-16 units, as the caret is, so the two can be compared directly.
    std::size_t at;
    std::size_t units;
};

std::vector<CodePoint> codePoints(const std::u16string& u) {
    std::vector<CodePoint> out;
    for (std::size_t i = 0; i < u.size();) {
        const char16_t c = u[i];
        // A high surrogate counts as half of a pair only when a low one follows. A lone half, even
        // at the very end, becomes a code point of its own, so no unit is lost.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
            // For D83D DE00: 0x3D << 10 is 0xF400, plus 0x200 is 0xF600, plus 0x10000 gives
            // U+1F600.
            out.push_back({0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (u[i + 1] - 0xDC00), i, 2});
            i += 2;
        } else {
            out.push_back({c, i, 1});
            i += 1;
        }
    }
    return out;
}

// Two of these in a row form one flag. They lie outside the ranges of isEmoji, so a single one is
// not taken for an emoji.
bool isRegional(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }
bool isSkinTone(char32_t c) { return c >= 0x1F3FB && c <= 0x1F3FF; }
bool isEmoji(char32_t c) {
    return (c >= 0x2600 && c <= 0x27BF) || (c >= 0x1F300 && c <= 0x1F77F) || (c >= 0x1F900 && c <= 0x1F9FF);
}

}  // namespace

std::shared_ptr<TNInputView> TNInputView::create(const plat::Rect& frame) {
    auto bar = std::make_shared<TNInputView>(frame);
    bar->init();
    return bar;
}

TNInputView::TNInputView(const plat::Rect& frame) : plat::View(frame) {}

// Kept apart from the constructor because textView() calls shared_from_this(), which needs a
// shared_ptr to own the bar already. Make bars through create(), which keeps that order.
void TNInputView::init() {
    PLAT_REQUIRE_MAIN_THREAD();
    setContentMode(plat::ContentMode::Redraw);
    setBackgroundColor(plat::Color::whiteColor());
    keyboardType_ = kKeyboardSystem;
    keepsPreMode_ = true;
    // Added first so that it lies behind the text view, whose own background is clear.
    addSubview(bgView());
    addSubview(textView());
    addSubview(emojiBtn());
    addSubview(sendBtn());
    auto weak = plat::weakFrom(*this);
    auto& centre = plat::NotificationCenter::defaultCenter();
    willShow_ =
        centre.addObserver(plat::kKeyboardWillShowNotification, plat::weakly(weak, &TNInputView::keyboardWillShow));
    willHide_ =
        centre.addObserver(plat::kKeyboardWillHideNotification, plat::weakly(weak, &TNInputView::keyboardWillHide));
}

// ---- Sub-views ----

const std::shared_ptr<plat::View>& TNInputView::bgView() {
    if (!bgView_) {
        bgView_ = std::make_shared<plat::View>();
        bgView_->setBackgroundColor(hex("#f0f0f0"));
        bgView_->layer().setCornerRadius(3);
        bgView_->setClipsToBounds(true);
    }
    return bgView_;
}

// Built on first use, like the other sub-views, with the bar as its delegate; that is how typing
// reaches the textView... methods below.
const std::shared_ptr<plat::TextView>& TNInputView::textView() {
    if (!textView_) {
        textView_ = std::make_shared<plat::TextView>(bounds());
        textView_->setDelegate(std::dynamic_pointer_cast<plat::TextViewDelegate>(shared_from_this()));
        textView_->setBackgroundColor(plat::Color::clear());
        textView_->setFont(plat::Font::systemFont(kFontSize));
        textView_->setReturnKeyType(plat::ReturnKeyType::Send);
        textView_->setEnablesReturnKeyAutomatically(true);
        textView_->setPlaceholder(kPlaceholder);
        textView_->setPlaceholderColor(hex("#B4B4B4"));
        textView_->setTextContainerInset({0, 0, 0, 0});
    }
    return textView_;
}

const std::shared_ptr<plat::EnlargedTouchButton>& TNInputView::emojiBtn() {
    if (!emojiBtn_) {
        emojiBtn_ = std::make_shared<plat::EnlargedTouchButton>();
        emojiBtn_->setImage(UIImageTNColor::sdkImageNamed("tn_tab_emoji0.png"));
        emojiBtn_->setTouchInsets({12, 20, 12, 20});
        emojiBtn_->setAccessibilityIdentifier("TNInputView.emoji");
        emojiBtn_->addTarget(plat::control_event::TouchUpInside,
                             plat::weakly(this, &TNInputView::toggleKeyboardDidClick));
    }
    return emojiBtn_;
}

const std::shared_ptr<plat::Button>& TNInputView::sendBtn() {
    if (!sendBtn_) {
        sendBtn_ = std::make_shared<plat::Button>();
        sendBtn_->setTitle(std::string("发送"));
        sendBtn_->setTitleColor(hex("#6137E7"));
        sendBtn_->titleLabel().setFont(plat::Font::systemFont(17, plat::FontWeight::Medium));
        sendBtn_->addTarget(plat::control_event::TouchUpInside, plat::weakly(this, &TNInputView::doSendBtnClick));
    }
    return sendBtn_;
}

// Not built until the user first asks for stickers. The width given here is provisional, as
// changeKeyboardTo sets it to the screen's width each time it shows the keyboard.
const std::shared_ptr<plat::StickerKeyboard>& TNInputView::stickerKeyboard() {
    if (!stickerKeyboard_) {
        stickerKeyboard_ = std::make_shared<plat::StickerKeyboard>(
            plat::Rect{0, 0, bounds().width(), plat::StickerKeyboard::preferredHeight()});
        stickerKeyboard_->setDelegate(std::dynamic_pointer_cast<plat::StickerKeyboardDelegate>(shared_from_this()));
    }
    return stickerKeyboard_;
}

// A white strip from the bar's bottom edge to the bottom of the screen. setFrame keeps it in
// place, and it is in the superview only between the keyboard's show and hide notifications.
const std::shared_ptr<plat::View>& TNInputView::bottomBGView() {
    if (!bottomBGView_) {
        bottomBGView_ = std::make_shared<plat::View>();
        bottomBGView_->setBackgroundColor(plat::Color::whiteColor());
    }
    return bottomBGView_;
}

// ---- Drawing and layout ----

void TNInputView::draw(plat::GraphicsContext& context, const plat::Rect& rect) const {
    plat::View::draw(context, rect);
    // One device pixel. At scale 3 the line is 1/3 thick and centred at y 1/6, so it fills exactly
    // the top pixel row.
    const double line = 1 / std::max(1.0, plat::Screen::main().scale());
    context.strokeLine({0, line / 2}, {bounds().maxX(), line / 2}, line, hex("#D2D2D2"));
}

// The frames are worked out from the right: send, then emoji, then the text takes the rest. For a
// bar at x 0 and 375 wide, send starts at 320, emoji at 291, and the text runs from 10 to 281.
// Both buttons hang from the bottom edge, so they stay by the last line as the bar grows.
plat::Rect TNInputView::frameSendBtn() const {
    const double H = bounds().height();
    return {frame().maxX() - 5 - 50, H - kMargin - 24, 50, 24};
}

plat::Rect TNInputView::frameEmojiBtn() const {
    const plat::Rect send = frameSendBtn();
    return {send.minX() - 5 - 24, send.minY(), 24, 24};
}

plat::Rect TNInputView::frameTextView() const {
    const double H = bounds().height();
    const double h = H - 2 * kMargin;
    // When the bar is lower than its two margins the difference is negative, and the full height
    // is used instead.
    return {10, kMargin, frameEmojiBtn().minX() - 20, h < 0 ? H : h};
}

plat::Rect TNInputView::frameBgView() const { return {10, 5, frameTextView().width(), bounds().height() - 10}; }

void TNInputView::layoutSubviews() {
    plat::View::layoutSubviews();
    sendBtn()->setFrame(frameSendBtn());
    emojiBtn()->setFrame(frameEmojiBtn());
    textView()->setFrame(frameTextView());
    bgView()->setFrame(frameBgView());
    refreshTextUI();
}

double TNInputView::heightWithLine(int lines) {
    // One line as the text view lays it out (an empty text measures as one character).
    static const double line = NSStringURLEncode::getHeightWithText(std::nullopt, 1000, kFontSize);
    // Spacing lies between lines only, so four lines take 4 line heights and 3 spacings. The line
    // height is measured once, on the first call.
    return lines * line + (lines - 1) * kLineSpacing;
}

// Outside editing the bar has its collapsed height whatever the text. While editing, the text's
// height is held between one line and four, then the margins are added; longer text no longer
// raises the bar.
double TNInputView::heightThatFits() const {
    if (keepsPreMode_) return kCollapsedHeight;
    const double used = textView_ ? textView_->usedTextHeight(textView_->bounds().width()) : 0;
    return std::min(heightWithLine(4), std::max(heightWithLine(1), used)) + 2 * kMargin;
}

// ---- Following the keyboard ----

void TNInputView::keyboardWillShow(const plat::Notification& note) {
    auto super = superview();
    if (!super) return;
    // Goes under the bar but above the page's content, which it hides below the bar.
    if (!bottomBGView()->superview()) super->insertSubviewBelow(bottomBGView(), this);
    const double K =
        plat::doubleAt(note.userInfo, std::string(plat::kKeyboardFrameEndUserInfoKey) + ".height").value_or(0);
    const double h = heightThatFits();
    const double S = super->bounds().height();
    // A page shorter than the screen ends above the tab bar, which the keyboard covers.
    const double gap =
        S == plat::Screen::main().bounds().height() ? 0 : (TNStampedListVC::keyWindowHasBottomInset() ? 83 : 49);
    const plat::Rect f = frame();
    // The bar's bottom lands at S - K + gap. With a screen of 812, a keyboard of 336 and a bar of
    // 50, a full-height page puts the top at 426. A page of 729 with a gap of 83 gives the same
    // 426.
    plat::animateWithDuration(durationOf(note), [this, f, S, K, h, gap] {
        setFrame({f.minX(), S - K - h + gap, f.width(), h});
    });
}

// Undoes keyboardWillShow: the strip leaves the superview and the bar rests on the page's bottom
// safe area. The height is collapsed if keepsPreMode_ is already true again.
void TNInputView::keyboardWillHide(const plat::Notification& note) {
    auto super = superview();
    if (!super) return;
    if (bottomBGView_ && bottomBGView_->superview()) bottomBGView_->removeFromSuperview();
    const double h = heightThatFits();
    const double B = super->bounds().height();
    const double i = bottomInsetOf(super.get());
    const plat::Rect f = frame();
    plat::animateWithDuration(durationOf(note), [this, f, B, h, i] { setFrame({f.minX(), B - h - i, f.width(), h}); });
}

// Every move of the bar passes here, so the strip follows it: a bar ending at 476 on a screen 812
// high gets a strip of 336.
void TNInputView::setFrame(const plat::Rect& f) {
    plat::View::setFrame(f);
    const double bottom = f.maxY();
    bottomBGView()->setFrame({0, bottom, f.width(), plat::Screen::main().bounds().height() - bottom});
}

// Does nothing if the frame is unchanged, as when typing adds no line. Otherwise the caret is
// scrolled into view first.
void TNInputView::setFrameAnimated(const plat::Rect& f, bool animated) {
    if (f == frame()) return;
    auto tv = textView();
    tv->scrollRangeToVisible(tv->selectedRange());
    auto apply = [this, f] {
        setFrame(f);
        // Laying out inside the animated block makes the sub-views move together with the bar
        // instead of jumping later.
        layoutIfNeeded();
    };
    if (animated) {
        plat::animateWithDuration(0.25, 0, plat::animation_option::BeginFromCurrentState, apply);
    } else {
        apply();
    }
}

// ---- Keyboard modes ----

void TNInputView::changeKeyboardTo(unsigned mode) {
    PLAT_REQUIRE_MAIN_THREAD();
    // Asking for the present mode again must not reload the input views.
    if (mode == keyboardType_) return;
    if (mode == kKeyboardSticker) {
        emojiBtn()->setImage(UIImageTNColor::sdkImageNamed("tn_tab_emoji1.png"));
        auto keyboard = stickerKeyboard();
        keyboard->setFrame({0, 0, plat::Screen::main().bounds().width(), plat::StickerKeyboard::preferredHeight()});
        textView()->setCustomInputView(keyboard);
        textView()->reloadInputViews();
    } else if (mode == kKeyboardSystem) {
        emojiBtn()->setImage(UIImageTNColor::sdkImageNamed("tn_tab_emoji0.png"));
        textView()->setCustomInputView(nullptr);
        textView()->reloadInputViews();
    } else if (mode == kKeyboardNone) {
        // No reload here, unlike the other two modes: resignFirstResponder picks this mode just
        // before the text view gives up the focus.
        emojiBtn()->setImage(UIImageTNColor::sdkImageNamed("tn_tab_emoji0.png"));
        textView()->setCustomInputView(nullptr);
    }
    keyboardType_ = mode;
}

void TNInputView::toggleKeyboardDidClick() {
    PLAT_REQUIRE_MAIN_THREAD();
    // Starting to edit sets the mode to kKeyboardSystem through textViewShouldBeginEditing, so a
    // tap on the emoji button with the keyboard closed goes on to open the stickers.
    if (!isFirstResponder()) textView()->becomeFirstResponder();
    changeKeyboardTo(keyboardType_ == kKeyboardSystem ? kKeyboardSticker : kKeyboardSystem);
}

// ---- Editing ----

bool TNInputView::textViewShouldBeginEditing(plat::TextView&) {
    // From here on heightThatFits measures the text, which keyboardWillShow relies on. Each
    // editing session also starts on the system keyboard, whichever was used last.
    keepsPreMode_ = false;
    changeKeyboardTo(kKeyboardSystem);
    auto d = delegate();
    return d ? d->inputViewShouldBeginEditing(*this) : true;
}

void TNInputView::textViewDidEndEditing(plat::TextView&) {
    keepsPreMode_ = true;
    const plat::Rect f = frame();
    auto super = superview();
    // Without a superview the bar's own bottom edge stands in for the page's and the inset is 0,
    // so the bar collapses in place.
    const double B = super ? super->bounds().height() : f.maxY();
    setFrame({f.minX(), B - heightThatFits() - bottomInsetOf(super.get()), f.width(), heightThatFits()});
    if (auto d = delegate()) d->inputViewDidEndEditing(*this);
}

bool TNInputView::resignFirstResponder() {
    plat::View::resignFirstResponder();
    // Set before the text view resigns, so that a hide notification raised by it finds the
    // collapsed height.
    keepsPreMode_ = true;
    changeKeyboardTo(kKeyboardNone);
    setNeedsLayout();
    return textView()->resignFirstResponder();
}

// The bar counts as focused while its text view is; pointInside and touchesBegan depend on this.
bool TNInputView::isFirstResponder() const { return textView_ && textView_->isFirstResponder(); }

void TNInputView::refreshTextUI() {
    auto tv = textView();
    // Restyling while an input method composes would break its composition.
    if (tv->text().empty() || tv->hasMarkedText()) return;
    // Setting the attributed text can move the caret, so its place is noted first and restored
    // from the end of the text: caret 5 with a length going from 10 to 8 becomes 3. A selection
    // collapses to a caret.
    const plat::TextRange old = tv->selectedRange();
    const std::size_t oldLength = tv->attributedText().length();
    plat::TextAttributes attrs;
    attrs.font = plat::Font::systemFont(kFontSize);
    attrs.foregroundColor = hex("#3B3B3B");
    plat::ParagraphStyle paragraph;
    paragraph.lineSpacing = kLineSpacing;
    attrs.paragraphStyle = paragraph;
    plat::AttributedString styled(plainText(), attrs);
    const std::size_t newLength = styled.length();
    tv->setAttributedText(std::move(styled));
    // Signed arithmetic, since the new length may be the smaller one; a result below 0 is clamped
    // to the start.
    const auto moved =
        static_cast<long long>(old.location) + static_cast<long long>(newLength) - static_cast<long long>(oldLength);
    tv->setSelectedRange({static_cast<std::size_t>(std::max(0LL, moved)), 0});
}

bool TNInputView::textViewShouldChangeTextInRange(plat::TextView&, plat::TextRange, const std::string& text) {
    // The return key acts as send, and false keeps the newline out of the text. Only a lone
    // newline counts, so pasted text with line breaks in it goes in.
    if (text != "\n") return true;
    if (auto d = delegate()) d->inputViewDidClickSendButton(*this);
    return false;
}

void TNInputView::textViewDidChange(plat::TextView&) {
    // Restyled before measuring, because line spacing is part of the height. The bottom edge stays
    // put and the bar grows upwards: from y 400 and height 50 to height 72, the top moves to 378.
    refreshTextUI();
    const double h = heightThatFits();
    const plat::Rect f = frame();
    setFrameAnimated({f.minX(), f.maxY() - h, f.width(), h}, true);
    if (!keepsPreMode_) textView()->setFrame(frameTextView());
    if (auto d = delegate()) d->inputViewDidChange(*this);
}

// While editing, the bar claims points outside its bounds too, so that touchesBegan receives such
// a tap and can close the keyboard.
bool TNInputView::pointInside(plat::Point p, const plat::Event* event) const {
    if (isFirstResponder()) return true;
    return plat::View::pointInside(p, event);
}

void TNInputView::touchesBegan(const plat::TouchSet& touches, const plat::Event& event) {
    if (!touches.empty() && !bounds().contains(touches.front()->locationInView(this))) {
        if (isFirstResponder()) resignFirstResponder();
        return;
    }
    plat::View::touchesBegan(touches, event);
}

// ---- The sticker keyboard ----

void TNInputView::stickerKeyboardDidClickEmoji(plat::StickerKeyboard&, const plat::StickerEmoji& emoji) {
    if (emoji.displayText.empty()) return;
    auto tv = textView();
    plat::AttributedString text = tv->attributedText();
    const plat::TextRange at = tv->selectedRange();
    // Replaces the selection, or inserts at the caret if nothing is selected. The caret then moves
    // on by the text's UTF-16 length, which is 2 for one surrogate pair.
    text.replaceCharacters(at, emoji.displayText);
    tv->setAttributedText(std::move(text));
    tv->setSelectedRange({at.location + plat::utf16Length(emoji.displayText), 0});
    // Called directly so that a sticker key is followed by the same restyle, resize and delegate
    // call as typing.
    textViewDidChange(*tv);
}

// Finds what one press of delete removes, in UTF-16 units. It walks from the start because flags
// pair up from the front: with two flags of 4 units each and the caret at 8, it returns {4, 4}. A
// thumb with a skin tone after "a", caret at 5, gives {1, 4}.
plat::TextRange TNInputView::deletionRangeBefore(const std::string& text, std::size_t caret) {
    const std::u16string u = plat::toUtf16(text);
    caret = std::min(caret, u.size());
    if (caret == 0) return {0, 0};
    const auto cps = codePoints(u);
    for (std::size_t i = 0; i < cps.size() && cps[i].at < caret;) {
        std::size_t n = 0;
        const char32_t c = cps[i].value;
        const char32_t next = i + 1 < cps.size() ? cps[i + 1].value : 0;
        if (isRegional(c) && isRegional(next))
            n = 2;
        else if (isEmoji(c) && isSkinTone(next))
            n = 2;
        else if (isEmoji(c) && next == 0xFE0F)
            n = 2;
        else if (isEmoji(c))
            n = 1;
        if (n == 0) {
            ++i;
            continue;
        }
        const std::size_t start = cps[i].at;
        const std::size_t end = cps[i + n - 1].at + cps[i + n - 1].units;
        // Only a sequence ending exactly at the caret is removed whole. With the caret inside one,
        // the walk passes it and the fallback below decides.
        if (end == caret) return {start, end - start};
        i += n;
    }
    // Not an emoji: the character before the caret, both halves of a surrogate pair together.
    const bool pair = caret >= 2 && u[caret - 1] >= 0xDC00 && u[caret - 1] <= 0xDFFF && u[caret - 2] >= 0xD800 &&
                      u[caret - 2] <= 0xDBFF;
    return pair ? plat::TextRange{caret - 2, 2} : plat::TextRange{caret - 1, 1};
}

void TNInputView::stickerKeyboardDidClickDeleteButton(plat::StickerKeyboard&) {
    auto tv = textView();
    const plat::TextRange sel = tv->selectedRange();
    // Nothing stands before the caret, so the delegate is not told of a change. A selection is cut
    // whole, even one that starts at 0.
    if (sel.location == 0 && sel.length == 0) return;
    const plat::TextRange cut = sel.length > 0 ? sel : deletionRangeBefore(tv->text(), sel.location);
    plat::AttributedString text = tv->attributedText();
    text.deleteCharacters(cut);
    tv->setAttributedText(std::move(text));
    tv->setSelectedRange({cut.location, 0});
    textViewDidChange(*tv);
}

void TNInputView::stickerKeyboardDidClickSendButton(plat::StickerKeyboard&) {
    if (auto d = delegate()) d->inputViewDidClickSendButton(*this);
}

// The button, the return key and the sticker keyboard's send key all make the same delegate call,
// with no check for empty text.
void TNInputView::doSendBtnClick() {
    if (auto d = delegate()) d->inputViewDidClickSendButton(*this);
}

void TNInputView::clearText() {
    PLAT_REQUIRE_MAIN_THREAD();
    textView()->setText("");
    // refreshTextUI skips an empty text, so the font is set again here for what is typed next.
    textView()->setFont(plat::Font::systemFont(kFontSize));
    if (isFirstResponder()) resignFirstResponder();
}

std::string TNInputView::plainText() const {
    // An emoji run stands for its own text, so the plain text is the text as shown.
    return textView_ ? textView_->text() : std::string();
}
