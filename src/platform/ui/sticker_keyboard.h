#pragma once
// The sticker and emoji keyboard: pages of emoji, swiped sideways, each page ending in a delete
// key, and a bar below with the send key. It is meant as a text view's custom input view; it
// only reports taps (an emoji with its text, delete, send) to its delegate and edits nothing
// itself. Also the button whose touch area reaches beyond its frame. Main thread.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"

namespace plat {

class StickerKeyboard;

// One emoji of the keyboard: the text it puts into the field.
struct StickerEmoji {
    std::string displayText;
};

class StickerKeyboardDelegate {
public:
    virtual ~StickerKeyboardDelegate() = default;
    virtual void stickerKeyboardDidClickEmoji(StickerKeyboard&, const StickerEmoji&) {}
    virtual void stickerKeyboardDidClickDeleteButton(StickerKeyboard&) {}
    virtual void stickerKeyboardDidClickSendButton(StickerKeyboard&) {}
};

// A button that also takes touches within `touchInsets` around its frame (negative insets grow).
class EnlargedTouchButton : public Button {
public:
    using Button::Button;
    PLAT_CLASS_NAME("EnlargedTouchButton")
    const EdgeInsets& touchInsets() const { return touchInsets_; }
    void setTouchInsets(const EdgeInsets& e) { touchInsets_ = e; }
    bool pointInside(Point p, const Event* event) const override;

private:
    EdgeInsets touchInsets_;
};

class StickerKeyboard : public View {
public:
    static constexpr double kPreferredHeight = 216;
    static constexpr int kColumns = 8;
    static constexpr int kRows = 3;
    static constexpr const char* kDeleteAccessibilityId = "sticker_delete";
    static constexpr const char* kSendAccessibilityId = "sticker_send";

    StickerKeyboard();
    explicit StickerKeyboard(const Rect& frame);
    PLAT_CLASS_NAME("StickerKeyboard")

    static double preferredHeight() { return kPreferredHeight; }
    // The emoji on offer, in page order.
    static const std::vector<StickerEmoji>& emojis();

    void setDelegate(std::weak_ptr<StickerKeyboardDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<ScrollView> pagesView() const { return pages_; }
    std::shared_ptr<Button> sendButton() const { return send_; }
    // The emoji keys of the first page shown, and its delete key.
    std::vector<std::shared_ptr<Button>> emojiButtons() const;
    std::shared_ptr<Button> deleteButton() const;

    void layoutSubviews() override;

private:
    void build();
    std::weak_ptr<StickerKeyboardDelegate> delegate_;
    std::shared_ptr<ScrollView> pages_;
    std::shared_ptr<View> bar_;
    std::shared_ptr<Button> send_;
};

}  // namespace plat
