/*
 * Gives single-line fields and scrolling text views their editing, and runs the on-screen keyboard
 * the two share. Focus comes first: taking it asks the delegate, moves the first responder, then
 * shows the keyboard or the view's own input view and posts its notifications. Typing then passes
 * through a private replace step that asks the delegate, changes the text and announces the edit.
 * A field keeps its string and derives a label from it, while a text view uses its label as the
 * store. Ranges count UTF-16 units although strings are UTF-8, so edits convert offsets first.
 */
#include "platform/ui/text_input.h"

#include <algorithm>

#include "platform/foundation/notification_center.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace plat {

namespace {

// One keyboard state serves every input, so it must change through showKeyboard and hideKeyboard,
// which keep it in step with the notifications.
bool gKeyboardShown = false;
bool gHandoff = false;  // focus moves from one input to another: the keyboard stays
constexpr double kKeyboardDuration = 0.25;
// Placeholders: lighter than any typed text, yet 3:1 on the white and pale fields they sit in.
const Color kPlaceholderGrey = Color::white(0.52);
std::weak_ptr<View> gShownInputView;  // a text view's own input view, while it shows

// Null for a field, for a text view without a view of its own and when nothing is focused; callers
// take null to mean the standard keyboard.
std::shared_ptr<View> focusedCustomInputView() {
    auto* view = dynamic_cast<TextView*>(Responder::currentFirstResponder());
    return view ? view->customInputView() : nullptr;
}

// The height includes the bottom safe area. A 320 by 480 screen with no inset gives 216 points
// from y = 264; turned to 480 by 320 it gives 162 from y = 158. A custom view that is showing
// supplies its own height instead.
Rect keyboardRect() {
    const Rect s = Screen::main().bounds();
    const double inset = Screen::main().safeAreaInsets().bottom;
    if (auto custom = gShownInputView.lock()) {
        const double h = custom->bounds().height() + inset;
        return {0, s.height() - h, s.width(), h};
    }
    const bool landscape = s.width() > s.height();
    const double h = (landscape ? 162 : 216) + inset;
    return {0, s.height() - h, s.width(), h};
}

Json keyboardInfo() {
    const Rect r = keyboardRect();
    Json frame = Json::object();
    frame["x"] = r.origin.x;
    frame["y"] = r.origin.y;
    frame["width"] = r.size.width;
    frame["height"] = r.size.height;
    Json info = Json::object();
    info[kKeyboardFrameEndUserInfoKey] = frame;
    info[kKeyboardAnimationDurationUserInfoKey] = kKeyboardDuration;
    return info;
}

// Puts the focused view's own input view (if any) at the bottom of the key window, in place of
// the one shown before. Answers whether what shows changed.
bool placeInputView() {
    auto wanted = focusedCustomInputView();
    auto shown = gShownInputView.lock();
    // Two nulls also compare equal: moving between inputs that both use the standard keyboard
    // changes nothing here.
    if (wanted == shown) return false;
    if (shown) shown->removeFromSuperview();
    gShownInputView = wanted;
    if (wanted) {
        const Rect s = Screen::main().bounds();
        const double h = wanted->bounds().height();
        // Stretched to the screen's width but kept at its own height, and raised above the bottom
        // safe area. keyboardRect adds that inset back, so the reported frame reaches the screen's
        // edge.
        wanted->setFrame({0, s.height() - h - Screen::main().safeAreaInsets().bottom, s.width(), h});
        if (auto key = Application::shared().keyWindow()) key->addSubview(wanted);
    }
    return true;
}

void showKeyboard() {
    // Runs before the early return, since a keyboard already up may still need its input view
    // swapped. The notifications go out again in that case, with the new frame.
    const bool changed = placeInputView();
    if (gKeyboardShown && !changed) return;
    gKeyboardShown = true;
    auto& nc = NotificationCenter::defaultCenter();
    nc.post(kKeyboardWillShowNotification, nullptr, keyboardInfo());
    nc.post(kKeyboardDidShowNotification, nullptr, keyboardInfo());
}

void hideKeyboard() {
    // During a handoff the input losing focus also gets here; returning early keeps the keyboard
    // up and posts no hide.
    if (!gKeyboardShown || gHandoff) return;
    gKeyboardShown = false;
    auto& nc = NotificationCenter::defaultCenter();
    // Posted while the custom view is still in place, so the frame sent is that view's and not the
    // standard keyboard's.
    nc.post(kKeyboardWillHideNotification, nullptr, keyboardInfo());
    if (auto shown = gShownInputView.lock()) shown->removeFromSuperview();
    gShownInputView.reset();
    nc.post(kKeyboardDidHideNotification, nullptr, keyboardInfo());
}

// Focus moving into an input: the one losing it keeps the keyboard up.
template <class F>
bool withHandoff(F&& f) {
    // The earlier value is put back rather than false, so a focus change nested inside another
    // doesn't end the outer handoff early.
    const bool was = gHandoff;
    gHandoff = true;
    const bool ok = f();
    gHandoff = was;
    return ok;
}

// The UTF-16 range of the last code point of a text.
TextRange lastCharacter(const std::string& text) {
    const std::size_t n = utf16Length(text);
    if (n == 0) return {0, 0};
    const std::u16string u = toUtf16(text);
    // A low surrogate after a high one is one code point in two units, and cutting between them
    // would leave broken text. "a😀" has 3 units and gives {1, 2}; "ab" gives {1, 1}. The n >= 2
    // test comes first because it guards the read of u[n - 2].
    const bool pair = n >= 2 && u[n - 1] >= 0xDC00 && u[n - 1] <= 0xDFFF && u[n - 2] >= 0xD800 && u[n - 2] <= 0xDBFF;
    return pair ? TextRange{n - 2, 2} : TextRange{n - 1, 1};
}

// Turns the UTF-16 range into byte offsets of the unchanged text, then joins the pieces around it.
// In "é!" the range {1, 1} is bytes 2 to 3, because "é" takes two bytes.
std::string replaced(const std::string& text, TextRange range, const std::string& with) {
    const std::size_t a = utf8OffsetOfUtf16(text, range.location);
    const std::size_t b = utf8OffsetOfUtf16(text, range.end());
    return text.substr(0, a) + with + text.substr(b);
}

}  // namespace

// The cast goes sideways from the responder to the TextInput interface, so a focused view that
// takes no text gives null.
TextInput* TextInput::focused() { return dynamic_cast<TextInput*>(Responder::currentFirstResponder()); }
bool TextInput::keyboardShown() { return gKeyboardShown; }
Rect TextInput::keyboardFrame() { return gKeyboardShown ? keyboardRect() : Rect{}; }

// ---- TextField ----

TextField::TextField() : TextField(Rect{}) {}

TextField::TextField(const Rect& frame) : Control(frame) {
    label_ = std::make_shared<Label>();
    // Touches must land on the field itself, whose touchesEnded takes the focus.
    label_->setUserInteractionEnabled(false);
    addSubview(label_);
    setContentVerticalAlignment(ContentVerticalAlignment::Center);
    refresh();
}

void TextField::setText(std::string text) {
    text_ = std::move(text);
    refresh();
}

void TextField::setPlaceholder(std::string p) {
    placeholder_ = std::move(p);
    // refresh prefers the attributed placeholder, so an old one left here would hide the new plain
    // text.
    attributedPlaceholder_.reset();
    refresh();
}

void TextField::setAttributedPlaceholder(AttributedString p) {
    // Copy the plain string before the move below empties the argument.
    placeholder_ = p.string();
    attributedPlaceholder_ = std::move(p);
    refresh();
}

void TextField::setFont(const Font& f) {
    font_ = f;
    refresh();
}

void TextField::setTextColor(const Color& c) {
    textColor_ = c;
    refresh();
}

void TextField::setTextAlignment(TextAlignment a) {
    alignment_ = a;
    refresh();
}

void TextField::setSecureTextEntry(bool s) {
    secure_ = s;
    refresh();
}

void TextField::setBorderStyle(TextBorderStyle s) {
    borderStyle_ = s;
    if (s == TextBorderStyle::RoundedRect || s == TextBorderStyle::Line) {
        layer().setBorderWidth(s == TextBorderStyle::Line ? 1 : 0.5);
        layer().setBorderColor(s == TextBorderStyle::Line ? Color::black() : Color::white(0.8));
        layer().setCornerRadius(s == TextBorderStyle::RoundedRect ? 5 : 0);
        // The white fill is a default: a background colour set earlier stays.
        if (s == TextBorderStyle::RoundedRect && !backgroundColor()) setBackgroundColor(Color::whiteColor());
    }
    setNeedsLayout();
}

void TextField::setLeftView(std::shared_ptr<View> v) {
    if (leftView_) leftView_->removeFromSuperview();
    leftView_ = std::move(v);
    if (leftView_) addSubview(leftView_);
    setNeedsLayout();
}

std::string TextField::displayedText() const {
    if (!secure_) return text_;
    std::string out;
    // Bullets are counted in UTF-16 units, so "a😀" shows three.
    for (std::size_t i = 0, n = utf16Length(text_); i < n; ++i)
        out += "•";
    return out;
}

// Rebuilds the label from the field's state, so setters that affect the text's look end here. The
// attributed placeholder brings its own colour and font, so that branch sets neither; alignment
// applies in all three cases.
void TextField::refresh() {
    if (text_.empty() && attributedPlaceholder_) {
        label_->setAttributedText(*attributedPlaceholder_);
    } else if (text_.empty()) {
        label_->setText(placeholder_);
        label_->setTextColor(kPlaceholderGrey);
        label_->setFont(font_);
    } else {
        label_->setText(displayedText());
        label_->setTextColor(textColor_);
        label_->setFont(font_);
    }
    label_->setTextAlignment(alignment_);
    setNeedsLayout();
}

void TextField::layoutSubviews() {
    const Rect b = bounds();
    double x = borderStyle_ == TextBorderStyle::None ? 0 : 7;
    if (leftView_) {
        const Size s = leftView_->bounds().size;
        leftView_->setFrame({0, (b.height() - s.height) / 2, s.width, s.height});
        // The left view's width replaces the 7-point margin instead of adding to it. In a bordered
        // field 200 wide, the label is 186 wide without a left view and 163 with one 30 wide.
        x = s.width;
    }
    label_->setFrame(
        {x, 0, std::max(0.0, b.width() - x - (borderStyle_ == TextBorderStyle::None ? 0 : 7)), b.height()});
}

bool TextField::canBecomeFirstResponder() const { return isEnabled(); }

bool TextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    // The delegate is held weakly and locked anew for each call, since the steps between may
    // release it.
    if (auto d = delegate_.lock(); d && !d->textFieldShouldBeginEditing(*this)) return false;
    if (!withHandoff([this] { return Control::becomeFirstResponder(); })) return false;
    // Must follow the focus change: the input view is looked up from the current first responder.
    // Coming before the begin events, it lets their handlers read the keyboard's frame.
    showKeyboard();
    sendActionsForControlEvents(control_event::EditingDidBegin);
    if (auto d = delegate_.lock()) d->textFieldDidBeginEditing(*this);
    return true;
}

// The delegate can refuse, and then focus and keyboard stay as they are. When focus moves to
// another input the keyboard stays, but the end events are still sent.
bool TextField::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    if (auto d = delegate_.lock(); d && !d->textFieldShouldEndEditing(*this)) return false;
    if (!Control::resignFirstResponder()) return false;
    hideKeyboard();
    sendActionsForControlEvents(control_event::EditingDidEnd);
    if (auto d = delegate_.lock()) d->textFieldDidEndEditing(*this);
    return true;
}

void TextField::replace(TextRange range, const std::string& with) {
    // Asked while the old text is in place, because the range refers to it. A refusal leaves the
    // text alone and sends nothing.
    if (auto d = delegate_.lock(); d && !d->textFieldShouldChangeCharactersInRange(*this, range, with)) return;
    text_ = replaced(text_, range, with);
    // The label is updated before the events, so their handlers see text and display agree.
    refresh();
    sendActionsForControlEvents(control_event::EditingChanged);
    NotificationCenter::defaultCenter().post(kTextFieldTextDidChangeNotification, this);
}

void TextField::insertText(const std::string& text) {
    if (!isFirstResponder() || text.empty()) return;
    // A field has no caret position: typed text goes at the end, so "ab" is edited at {2, 0}.
    replace({utf16Length(text_), 0}, text);
}

void TextField::paste(const std::string& text) {
    std::string line;
    line.reserve(text.size());
    for (char c : text) {
        // Testing single bytes is enough, as these two values don't occur inside a multi-byte
        // UTF-8 character. "one\r\ntwo" becomes "onetwo"; a paste of line breaks alone becomes
        // empty and insertText drops it.
        if (c != '\n' && c != '\r') line.push_back(c);
    }
    insertText(line);
}

void TextField::deleteBackward() {
    if (!isFirstResponder() || text_.empty()) return;
    replace(lastCharacter(text_), "");
}

// Neither changes the text nor gives up focus; a handler of the action or the delegate has to do
// that.
void TextField::returnKey() {
    if (!isFirstResponder()) return;
    auto d = delegate_.lock();
    if (d && !d->textFieldShouldReturn(*this)) return;
    sendActionsForControlEvents(control_event::EditingDidEndOnExit);
}

void TextField::touchesEnded(const TouchSet& touches, const Event& event) {
    // Worked out before the base class handles the touch, so nothing that handling sets off can
    // change the answer.
    const bool inside = !touches.empty() && bounds().contains(touches.front()->locationInView(this));
    Control::touchesEnded(touches, event);
    if (inside && isEnabled()) becomeFirstResponder();
}

// ---- TextView ----

TextView::TextView() : TextView(Rect{}) {}

TextView::TextView(const Rect& frame) : ScrollView(frame) {
    label_ = std::make_shared<Label>();
    label_->setNumberOfLines(0);
    label_->setFont(Font::systemFont(12));
    label_->setUserInteractionEnabled(false);
    placeholderLabel_ = std::make_shared<Label>();
    placeholderLabel_->setNumberOfLines(0);
    placeholderLabel_->setTextColor(kPlaceholderGrey);
    placeholderLabel_->setUserInteractionEnabled(false);
    // Hidden until layoutSubviews compares it with the text.
    placeholderLabel_->setHidden(true);
    addSubview(placeholderLabel_);
    addSubview(label_);
    setBackgroundColor(Color::whiteColor());
    // The text's own margins are the text container's insets; the safe area adds none.
    setContentInsetAdjustmentBehavior(ContentInsetAdjustmentBehavior::Never);
}

void TextView::setText(std::string text) {
    label_->setText(std::move(text));
    marked_.reset();
    // The length is read back from the label because the argument has been moved from. The
    // composition is dropped above because its range belonged to the old text.
    selection_ = {label_->attributedText().length(), 0};
    setNeedsLayout();
}

void TextView::setAttributedText(AttributedString text) {
    label_->setAttributedText(std::move(text));
    marked_.reset();
    selection_ = {label_->attributedText().length(), 0};
    setNeedsLayout();
}

void TextView::setSelectedRange(TextRange range) {
    const std::size_t n = label_->attributedText().length();
    const std::size_t at = std::min(range.location, n);
    // Clamping against n - at keeps the end inside the text: with 5 units, {3, 10} becomes {3, 2}
    // and {9, 1} becomes {5, 0}.
    selection_ = {at, std::min(range.length, n - at)};
}

void TextView::setPlaceholder(std::string text) {
    placeholderLabel_->setText(std::move(text));
    setNeedsLayout();
}

void TextView::setTextContainerInset(const EdgeInsets& e) {
    inset_ = e;
    setNeedsLayout();
}

double TextView::usedTextHeight(double width) const {
    // The 10 is the 5-point margin on both sides that textBox also takes off; the two must agree
    // or the measured height won't match the layout. The top and bottom insets aren't part of the
    // result.
    const double w = std::max(0.0, width - inset_.left - inset_.right - 10);
    return label_->attributedText().empty() ? 0 : label_->sizeThatFits({w, 1e9}).height;
}

Rect TextView::textBox() const {
    // Built from the size with a zero origin, so scrolling doesn't shift the text. With the
    // default insets, a 320 by 100 view gives a box at (5, 8) of 310 by 84.
    return Rect{{0, 0}, bounds().size}.inset({inset_.top, inset_.left + 5, inset_.bottom, inset_.right + 5});
}

void TextView::layoutSubviews() {
    const Rect inner = textBox();
    const Size fit = label_->sizeThatFits({inner.width(), 1e9});
    // Text starts at the top, as in the platform's text container; a taller text scrolls.
    label_->setFrame({inner.origin.x, inner.origin.y, inner.width(), fit.height});
    const Size content{bounds().width(), inset_.top + fit.height + inset_.bottom};
    if (!(contentSize() == content)) setContentSize(content);
    // A shorter text or a taller view leaves no offset past the end.
    const Point offset = contentOffset();
    const double most = maximumContentOffset().y;
    if (offset.y > most) setContentOffset({offset.x, most});
    const double h = std::max(0.0, inner.height());
    const Size hint = placeholderLabel_->sizeThatFits({inner.width(), 1e9});
    placeholderLabel_->setFont(label_->font());
    placeholderLabel_->setFrame({inner.origin.x, inner.origin.y, inner.width(), std::min(hint.height, h)});
    // Visibility is settled here alone after construction, so code that changes the text must ask
    // for layout, as setText and textDidChange do.
    placeholderLabel_->setHidden(!label_->attributedText().empty());
    setClipsToBounds(true);
}

// Reads the label's current frame and layout, so pending layout has to be done first, as
// scrollRangeToVisible does. Before a character the caret takes its left edge; at the end, the
// last one's right edge. In "ab", index 0 is left of "a" and 2 is right of "b".
Rect TextView::caretRect(std::size_t at) const {
    const std::size_t n = label_->attributedText().length();
    at = std::min(at, n);
    const Rect box = label_->frame();
    const double line = label_->font().lineHeight();
    // Empty text leaves here, since n - 1 below would wrap around.
    if (n == 0) return {box.minX(), box.minY(), 1, line};
    const Rect text = label_->textRect();
    const auto layout = label_->currentLayout();
    if (at < n) {
        const Rect c = layout->characterRect(at);
        return {box.minX() + text.minX() + c.minX(), box.minY() + text.minY() + c.minY(), 1, c.height()};
    }
    // After the last character: beside it, or on the empty line a final line break opens.
    const Rect c = layout->characterRect(n - 1);
    const std::string& all = label_->text();
    if (!all.empty() && all.back() == '\n') return {box.minX(), box.maxY() - line, 1, line};
    return {box.minX() + text.minX() + c.maxX(), box.minY() + text.minY() + c.minY(), 1, c.height()};
}

void TextView::scrollRangeToVisible(TextRange range) {
    layoutIfNeeded();
    scrollRectToVisible(caretRect(range.location + range.length), false);
}

std::optional<std::pair<std::string, TextRange>> TextView::linkAt(Point p) const {
    const Point local = label_->convertPointFrom(p, this);
    if (!label_->bounds().contains(local)) return std::nullopt;
    const std::size_t index = label_->characterIndexAtPoint(local);
    const auto& text = label_->resolvedText();
    // A point beyond the last character has no attributes to read.
    if (index >= utf16Length(text.string())) return std::nullopt;
    TextRange range;
    const auto attrs = text.attributesAt(index, &range);
    if (!attrs.link) return std::nullopt;
    return std::make_pair(*attrs.link, range);
}

void TextView::touchesBegan(const TouchSet& touches, const Event& event) {
    // A selectable or editable view keeps the touch to itself; otherwise the scroll view gets it.
    if (!selectable_ && !editable_) ScrollView::touchesBegan(touches, event);
}

void TextView::touchesEnded(const TouchSet& touches, const Event& event) {
    if (touches.empty()) return;
    const Point p = touches.front()->locationInView(this);
    // Links open only in a view that can't be edited; in an editable one the same tap takes the
    // focus. No delegate counts as consent.
    if (!editable_ && selectable_) {
        if (auto link = linkAt(p)) {
            auto d = delegate_.lock();
            if (!d || d->textViewShouldInteractWithURL(*this, link->first, link->second)) {
                Application::shared().openURL(link->first);
            }
        }
        return;
    }
    if (editable_ && bounds().contains(p)) {
        becomeFirstResponder();
        return;
    }
    ScrollView::touchesEnded(touches, event);
}

bool TextView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    if (auto d = delegate_.lock(); d && !d->textViewShouldBeginEditing(*this)) return false;
    if (!withHandoff([this] { return ScrollView::becomeFirstResponder(); })) return false;
    showKeyboard();
    if (auto d = delegate_.lock()) d->textViewDidBeginEditing(*this);
    return true;
}

// Unlike a field, a text view doesn't ask its delegate before giving up focus.
bool TextView::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    if (!ScrollView::resignFirstResponder()) return false;
    // A composition left open is kept as typed.
    marked_.reset();
    hideKeyboard();
    if (auto d = delegate_.lock()) d->textViewDidEndEditing(*this);
    return true;
}

void TextView::reloadInputViews() {
    // showKeyboard posts only if the input view differs from the one showing. Without focus there
    // is nothing to swap, and the next focus picks up the new view.
    if (isFirstResponder()) showKeyboard();
}

// Callers set selection_ first, as the last step scrolls to it. It is read after the delegate has
// run, so a delegate that sets new text gets its new caret scrolled to.
void TextView::textDidChange() {
    setNeedsLayout();
    NotificationCenter::defaultCenter().post(kTextViewTextDidChangeNotification, this);
    if (auto d = delegate_.lock()) d->textViewDidChange(*this);
    // The line being typed on stays in view, in the size the delegate gave the view.
    scrollRangeToVisible(selection_);
}

void TextView::replace(TextRange range, const std::string& with) {
    if (auto d = delegate_.lock(); d && !d->textViewShouldChangeTextInRange(*this, range, with)) return;
    AttributedString text = label_->attributedText();
    text.replaceCharacters(range, with);
    label_->setAttributedText(std::move(text));
    // The caret lands after the new text: replacing {1, 3} of "hello" with "i" gives "hio" and a
    // caret at 2.
    selection_ = {range.location + utf16Length(with), 0};
    textDidChange();
}

void TextView::insertText(const std::string& text) {
    if (!isFirstResponder()) return;
    // The commit takes the composition's place.
    const TextRange at = marked_.value_or(selection_);
    // Noted before the reset, because an empty commit must still go through while composing: it
    // removes the composed text. With composed text at {3, 2}, committing one unit replaces both
    // and leaves the caret at 4.
    const bool composing = marked_.has_value();
    marked_.reset();
    if (text.empty() && !composing) return;
    replace(at, text);
}

// Edits the label directly, so the delegate's should-change hook isn't asked until the commit,
// though the change is announced. Successive calls replace one another: "n" at {3, 1}, then "ni",
// gives {3, 2} and a caret at 5.
void TextView::setMarkedText(const std::string& text) {
    if (!isFirstResponder()) return;
    const TextRange at = marked_.value_or(selection_);
    // Without a composition, an empty string would otherwise delete the selected text.
    if (text.empty() && !marked_) return;
    AttributedString all = label_->attributedText();
    all.replaceCharacters(at, text);
    label_->setAttributedText(std::move(all));
    const std::size_t n = utf16Length(text);
    marked_ = n == 0 ? std::nullopt : std::optional<TextRange>(TextRange{at.location, n});
    selection_ = {at.location + n, 0};
    textDidChange();
}

void TextView::deleteBackward() {
    if (!isFirstResponder()) return;
    if (selection_.length > 0) {
        replace(selection_, "");
        return;
    }
    if (selection_.location == 0) return;
    // Taking the text from its start up to the caret lets the range lastCharacter finds apply
    // unchanged to the whole text.
    const std::string before = utf16Substring(label_->text(), {0, selection_.location});
    replace(lastCharacter(before), "");
}

void TextView::returnKey() {
    if (!isFirstResponder()) return;
    if (returnNeedsText_ && label_->attributedText().empty()) return;
    // Goes through insertText, so a line break also takes the place of an open composition or
    // selection and the delegate can refuse it.
    insertText("\n");
}

}  // namespace plat
