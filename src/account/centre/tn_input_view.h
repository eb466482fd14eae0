#pragma once
// TNInputView: the comment bar of the review pages: a text field of one to four lines, an emoji
// button switching between the system keyboard and the sticker keyboard, and a send button. It
// rises with the keyboard (a white backing fills the room below it), grows upwards with its
// text, ends editing on a touch anywhere outside it and reports to its delegate. The page adds
// it as its front-most subview and sets its first frame; the bar then moves itself. It listens
// to the keyboard only while it exists. Main thread.
#include <cstddef>
#include <memory>
#include <string>

#include "platform/foundation/notification_center.h"
#include "platform/ui/button.h"
#include "platform/ui/sticker_keyboard.h"
#include "platform/ui/text_input.h"
#include "platform/ui/view.h"

class TNInputView;

class TNInputViewDelegate {
public:
    virtual ~TNInputViewDelegate() = default;
    virtual bool inputViewShouldBeginEditing(TNInputView&) { return true; }
    virtual void inputViewDidEndEditing(TNInputView&) {}
    virtual void inputViewDidChange(TNInputView&) {}
    virtual void inputViewDidClickSendButton(TNInputView&) {}
};

class TNInputView : public plat::View, public plat::TextViewDelegate, public plat::StickerKeyboardDelegate {
public:
    static constexpr const char* kPlaceholder = "请输入评论内容";
    static constexpr double kCollapsedHeight = 44;
    static constexpr double kMargin = 12.5;
    static constexpr double kLineSpacing = 5;
    static constexpr unsigned kKeyboardNone = 0;
    static constexpr unsigned kKeyboardSystem = 1;
    static constexpr unsigned kKeyboardSticker = 2;

    // The plain initialiser leads here with a zero rectangle.
    static std::shared_ptr<TNInputView> create(const plat::Rect& frame = {});
    explicit TNInputView(const plat::Rect& frame);
    PLAT_CLASS_NAME("TNInputView")

    void setDelegate(std::weak_ptr<TNInputViewDelegate> d) { delegate_ = std::move(d); }

    void draw(plat::GraphicsContext& context, const plat::Rect& rect) const override;
    bool drawsContent() const override { return true; }
    void layoutSubviews() override;
    plat::Rect frameSendBtn() const;
    plat::Rect frameEmojiBtn() const;
    plat::Rect frameTextView() const;
    plat::Rect frameBgView() const;

    // 44 while collapsed; else the text's height between one and four lines plus the margins.
    double heightThatFits() const;
    static double heightWithLine(int lines);

    void keyboardWillShow(const plat::Notification& note);
    void keyboardWillHide(const plat::Notification& note);
    // The inherited frame change, then the backing below the bar (hides View::setFrame).
    void setFrame(const plat::Rect& frame);
    void setFrameAnimated(const plat::Rect& frame, bool animated);

    void toggleKeyboardDidClick();
    void changeKeyboardTo(unsigned mode);
    unsigned keyboardType() const { return keyboardType_; }
    bool keepsPreModeTextViewWillEdited() const { return keepsPreMode_; }

    bool textViewShouldBeginEditing(plat::TextView&) override;
    void textViewDidEndEditing(plat::TextView&) override;
    void textViewDidChange(plat::TextView&) override;
    bool textViewShouldChangeTextInRange(plat::TextView&, plat::TextRange, const std::string& text) override;

    bool isFirstResponder() const;
    bool resignFirstResponder() override;
    bool pointInside(plat::Point p, const plat::Event* event) const override;
    void touchesBegan(const plat::TouchSet& touches, const plat::Event& event) override;
    void refreshTextUI();

    void stickerKeyboardDidClickEmoji(plat::StickerKeyboard&, const plat::StickerEmoji& emoji) override;
    void stickerKeyboardDidClickDeleteButton(plat::StickerKeyboard&) override;
    void stickerKeyboardDidClickSendButton(plat::StickerKeyboard&) override;
    void doSendBtnClick();

    // Empties the bar and, while editing, ends editing (the bar collapses).
    void clearText();
    std::string plainText() const;

    // What the sticker keyboard's delete key removes from `text` with the caret at `caret` (UTF-16
    // units, nothing selected): a whole emoji sequence ending at the caret, else the character
    // before it. Empty at the start.
    static plat::TextRange deletionRangeBefore(const std::string& text, std::size_t caret);

    const std::shared_ptr<plat::TextView>& textView();
    const std::shared_ptr<plat::View>& bottomBGView();
    const std::shared_ptr<plat::EnlargedTouchButton>& emojiBtn();
    const std::shared_ptr<plat::Button>& sendBtn();
    const std::shared_ptr<plat::View>& bgView();
    const std::shared_ptr<plat::StickerKeyboard>& stickerKeyboard();

private:
    void init();
    std::shared_ptr<TNInputViewDelegate> delegate() const { return delegate_.lock(); }
    std::shared_ptr<plat::TextView> textView_;
    bool keepsPreMode_ = true;
    std::shared_ptr<plat::View> bottomBGView_;
    unsigned keyboardType_ = kKeyboardSystem;
    std::shared_ptr<plat::EnlargedTouchButton> emojiBtn_;
    std::shared_ptr<plat::Button> sendBtn_;
    std::shared_ptr<plat::View> bgView_;
    std::shared_ptr<plat::StickerKeyboard> stickerKeyboard_;
    std::weak_ptr<TNInputViewDelegate> delegate_;
    plat::NotificationObserver willShow_;
    plat::NotificationObserver willHide_;
};
