#pragma once
// Text fields and text views.
//
// Focus: a field or view becomes first responder (`becomeFirstResponder`, or a tap on it); the
// keyboard then "shows" (keyboard will/did show notifications with the keyboard's end frame and
// duration in userInfo) and hides when focus leaves text input altogether (moving focus from one
// field to another posts no hide). Typing comes in through `insertText` (the shell's input-method
// commit: whole committed strings, Chinese included), `deleteBackward` and `returnKey`; each edit
// asks the delegate's should-change hook with the UTF-16 range it replaces, then sends
// editing-changed and posts the text-did-change notification. Setting `text` in code sends nothing.
// The return key asks should-return (default yes) and, when yes, sends editing-did-end-on-exit.
// Paste (the shell's Ctrl+V or Shift+Insert with the desktop clipboard's text) is one insertion;
// a field drops line breaks from it.
//
// The shell reaches the focused input through `TextInput::focused()` (null when none).
//
// Text views edit at their selection (a caret is an empty selection; new text puts it at the end),
// hold the input method's composition as marked text (replaced by the commit) and can carry a
// view of their own in place of the keyboard (`setCustomInputView`, shown at the bottom of the key
// window while they have the focus; `reloadInputViews` swaps it in or out while shown and posts
// will-show again with the new frame). A text view is a scroll view over its text, which starts at
// the top: a taller text scrolls (wheel and drag), and an edit brings the caret's line into view.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/control.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"

namespace plat {

class TextField;
class TextView;

inline constexpr const char* kKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* kKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* kKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
// userInfo keys: the end frame as {"x","y","width","height"} and the duration in seconds.
inline constexpr const char* kKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* kKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
inline constexpr const char* kTextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";
inline constexpr const char* kTextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";

enum class ReturnKeyType {
    Default = 0,
    Go = 1,
    Google = 2,
    Join = 3,
    Next = 4,
    Route = 5,
    Search = 6,
    Send = 7,
    Done = 9
};
enum class KeyboardType {
    Default = 0,
    ASCIICapable = 1,
    NumbersAndPunctuation = 2,
    URL = 3,
    NumberPad = 4,
    PhonePad = 5,
    EmailAddress = 7
};
enum class TextBorderStyle { None = 0, Line = 1, Bezel = 2, RoundedRect = 3 };

// What text inputs share: focus, the keyboard and the shell's entry points.
class TextInput {
public:
    virtual ~TextInput() = default;
    // The shell's entry points (the focused input's).
    virtual void insertText(const std::string& text) = 0;
    virtual void deleteBackward() = 0;
    virtual void returnKey() = 0;
    // Pasted text (the desktop clipboard's): typed as one edit.
    virtual void paste(const std::string& text) { insertText(text); }
    virtual View& inputView() = 0;
    // The input method's composition (shown in place, not yet committed); empty ends it.
    virtual void setMarkedText(const std::string& /*text*/) {}
    // The focused text input, if any.
    static TextInput* focused();
    // Whether the keyboard shows, and its frame in screen points.
    static bool keyboardShown();
    static Rect keyboardFrame();
};

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    // `range` is in UTF-16 units of the current text.
    virtual bool textFieldShouldChangeCharactersInRange(TextField&, TextRange, const std::string&) { return true; }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

class TextField : public Control, public TextInput {
public:
    TextField();
    explicit TextField(const Rect& frame);
    PLAT_CLASS_NAME("UITextField")

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string p);
    void setAttributedPlaceholder(AttributedString p);
    const Font& font() const { return font_; }
    void setFont(const Font& f);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& c);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a);
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool s);
    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType k) { keyboardType_ = k; }
    ReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType r) { returnKeyType_ = r; }
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle s);
    void setLeftView(std::shared_ptr<View> v);
    const std::shared_ptr<View>& leftView() const { return leftView_; }
    bool isEditing() const { return isFirstResponder(); }
    void setDelegate(std::weak_ptr<TextFieldDelegate> d) { delegate_ = std::move(d); }
    // What the field shows (bullets for secure entry, else the text; empty shows the placeholder).
    std::string displayedText() const;
    std::shared_ptr<Label> displayLabel() const { return label_; }

    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void returnKey() override;
    // One line: line breaks in the pasted text are left out.
    void paste(const std::string& text) override;
    View& inputView() override { return *this; }
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void layoutSubviews() override;

private:
    void replace(TextRange range, const std::string& with);
    void refresh();
    std::string text_;
    std::string placeholder_;
    std::optional<AttributedString> attributedPlaceholder_;
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Natural;
    bool secure_ = false;
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    std::shared_ptr<View> leftView_;
    std::weak_ptr<TextFieldDelegate> delegate_;
    std::shared_ptr<Label> label_;
};

class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual void textViewDidEndEditing(TextView&) {}
    virtual bool textViewShouldChangeTextInRange(TextView&, TextRange, const std::string&) { return true; }
    virtual void textViewDidChange(TextView&) {}
    // A tap on a link: true lets the platform open it (through the application's URL handlers).
    virtual bool textViewShouldInteractWithURL(TextView&, const std::string& /*url*/, TextRange) { return true; }
};

class TextView : public ScrollView, public TextInput {
public:
    TextView();
    explicit TextView(const Rect& frame);
    PLAT_CLASS_NAME("UITextView")

    const std::string& text() const { return label_->text(); }
    // New text, plain or attributed: the caret goes to its end and any composition ends.
    void setText(std::string text);
    const AttributedString& attributedText() const { return label_->attributedText(); }
    void setAttributedText(AttributedString text);
    const Font& font() const { return label_->font(); }
    void setFont(const Font& f) { label_->setFont(f); }
    void setTextColor(const Color& c) { label_->setTextColor(c); }
    void setTextAlignment(TextAlignment a) { label_->setTextAlignment(a); }
    bool isEditable() const { return editable_; }
    void setEditable(bool e) { editable_ = e; }
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool s) { selectable_ = s; }
    EdgeInsets textContainerInset() const { return inset_; }
    void setTextContainerInset(const EdgeInsets& e);
    void setDelegate(std::weak_ptr<TextViewDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<Label> textLabel() const { return label_; }
    // The link at a point of the view, if any (its address and UTF-16 range).
    std::optional<std::pair<std::string, TextRange>> linkAt(Point p) const;

    // Selection in UTF-16 units, clamped to the text.
    TextRange selectedRange() const { return selection_; }
    void setSelectedRange(TextRange range);
    std::optional<TextRange> markedTextRange() const { return marked_; }
    bool hasMarkedText() const { return marked_.has_value(); }
    // Shown while the text is empty.
    const std::string& placeholder() const { return placeholderLabel_->text(); }
    void setPlaceholder(std::string text);
    void setPlaceholderColor(const Color& c) { placeholderLabel_->setTextColor(c); }
    ReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType r) { returnKeyType_ = r; }
    // The return key does nothing while the text is empty.
    bool enablesReturnKeyAutomatically() const { return returnNeedsText_; }
    void setEnablesReturnKeyAutomatically(bool on) { returnNeedsText_ = on; }
    // A view shown instead of the keyboard (its frame's height is kept); null: the keyboard.
    const std::shared_ptr<View>& customInputView() const { return customInputView_; }
    void setCustomInputView(std::shared_ptr<View> view) { customInputView_ = std::move(view); }
    // While focused: shows the input view now set (the keyboard or the custom view).
    void reloadInputViews();
    // The height the text takes laid out at a width (the text container's used height).
    double usedTextHeight(double width) const;
    // Where the caret stands before the UTF-16 index `at` (one line high), in content coordinates.
    Rect caretRect(std::size_t at) const;
    // Scrolls the least needed to show the end of `range` (the caret's line for a caret).
    void scrollRangeToVisible(TextRange range);

    bool canBecomeFirstResponder() const override { return editable_; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void returnKey() override;
    void setMarkedText(const std::string& text) override;
    View& inputView() override { return *this; }
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void layoutSubviews() override;

private:
    void replace(TextRange range, const std::string& with);
    void textDidChange();
    // The box the text is laid out in, in content coordinates (the insets and the side margins off).
    Rect textBox() const;
    bool editable_ = true;
    bool selectable_ = true;
    bool returnNeedsText_ = false;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    EdgeInsets inset_{8, 0, 8, 0};
    TextRange selection_{0, 0};
    std::optional<TextRange> marked_;
    std::weak_ptr<TextViewDelegate> delegate_;
    std::shared_ptr<Label> label_;
    std::shared_ptr<Label> placeholderLabel_;
    std::shared_ptr<View> customInputView_;
};

}  // namespace plat
