/*
 * Builds a paged grid of emoji keys with a send bar below it and reports taps to a weakly held
 * delegate. build creates the keys once and stores each one's place in its tag, as page × 100 +
 * slot; layoutSubviews reads the tags back to set the frames, so a new size needs no new keys.
 * emojiButtons and deleteButton find the first page's keys by the same tags. A change to the
 * numbering must therefore be made in all four methods.
 */
#include "platform/ui/sticker_keyboard.h"

#include <algorithm>
#include "platform/dispatch/thread_check.h"

#include "platform/ui/font.h"
#include "platform/ui/text.h"

namespace plat {

namespace {
constexpr double kBarHeight = 40;
// One cell fewer than the grid holds. It must stay below 100, or a slot would run into the page
// part of a key's tag.
constexpr int kPerPage = StickerKeyboard::kColumns * StickerKeyboard::kRows - 1;  // the last key deletes
}  // namespace

// Negated insets grow the rectangle: with 10 on each side, a 40 × 40 button takes points from -10
// up to 50 on both axes, while its drawn size stays the same.
bool EnlargedTouchButton::pointInside(Point p, const Event*) const {
    return bounds()
        .inset({-touchInsets_.top, -touchInsets_.left, -touchInsets_.bottom, -touchInsets_.right})
        .contains(p);
}

// The list is built on the first call and shared afterwards. It holds 71 entries: 61 faces, 7
// symbols with the selector and 3 without.
const std::vector<StickerEmoji>& StickerKeyboard::emojis() {
    // Faces first, then symbols (some with U+FE0F, which a delete takes with them): the ones
    // the common system fonts draw, so no key shows an empty box.
    static const std::vector<StickerEmoji> all = [] {
        std::vector<StickerEmoji> out;
        auto add = [&out](char32_t cp, bool selector) {
            std::u16string u;
            if (cp >= 0x10000) {
                // Code points from 0x10000 up need a surrogate pair in UTF-16. 0x1F600 leaves
                // 0xF600 after the subtraction; its upper bits give 0xD83D and its lower ten give
                // 0xDE00.
                u.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
                u.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
            } else {
                u.push_back(static_cast<char16_t>(cp));
            }
            if (selector) u.push_back(0xFE0F);
            out.push_back({fromUtf16(u)});
        };
        for (char32_t cp = 0x1F600; cp <= 0x1F640; ++cp) {
            if (cp != 0x1F624 && cp != 0x1F62C && cp != 0x1F63E && cp != 0x1F63F) add(cp, false);
        }
        for (char32_t cp : {0x263AU, 0x2764U, 0x2600U, 0x270CU, 0x2601U, 0x2602U, 0x2603U})
            add(cp, true);
        for (char32_t cp : {0x2615U, 0x26A1U, 0x1F431U})
            add(cp, false);
        return out;
    }();
    return all;
}

StickerKeyboard::StickerKeyboard() : StickerKeyboard(Rect{0, 0, 375, kPreferredHeight}) {}

StickerKeyboard::StickerKeyboard(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::rgb255(0xF4, 0xF4, 0xF6));
    build();
}

void StickerKeyboard::build() {
    pages_ = std::make_shared<ScrollView>();
    pages_->setPagingEnabled(true);
    pages_->setShowsHorizontalScrollIndicator(false);
    pages_->setBounces(false);
    addSubview(pages_);
    const auto& list = emojis();
    // Rounds up, so a partly filled last page still counts: with 20 keys a page, 71 entries would
    // give (71 + 19) / 20 = 4 pages.
    const std::size_t pageCount = (list.size() + kPerPage - 1) / kPerPage;
    for (std::size_t page = 0; page < pageCount; ++page) {
        // The second condition ends the last page early when the list runs out.
        for (int slot = 0; slot < kPerPage && page * kPerPage + static_cast<std::size_t>(slot) < list.size(); ++slot) {
            const StickerEmoji emoji = list[page * kPerPage + static_cast<std::size_t>(slot)];
            auto key = std::make_shared<Button>();
            key->setTitle(emoji.displayText);
            key->titleLabel().setFont(Font::systemFont(26));
            // A deep amber: the faces are drawn in one colour, which must read on the keyboard's grey.
            key->setTitleColor(Color::rgb255(0xB8, 0x6E, 0x00));
            key->setTag(static_cast<long>(page * 100 + static_cast<std::size_t>(slot)));
            key->addTarget(control_event::TouchUpInside, [this, emoji](Control&) {
                if (auto d = delegate_.lock()) d->stickerKeyboardDidClickEmoji(*this, emoji);
            });
            pages_->addSubview(key);
        }
        auto del = std::make_shared<Button>();
        del->setTitle(std::string("⌫"));
        del->titleLabel().setFont(Font::systemFont(24));
        del->setTitleColor(Color::rgb255(0x55, 0x55, 0x55));
        del->setAccessibilityIdentifier(kDeleteAccessibilityId);
        // Takes the slot after the last emoji slot even on a partly filled page, so the delete key
        // sits in the same corner on every page.
        del->setTag(static_cast<long>(page * 100 + kPerPage));
        del->addTarget(control_event::TouchUpInside, [this](Control&) {
            if (auto d = delegate_.lock()) d->stickerKeyboardDidClickDeleteButton(*this);
        });
        pages_->addSubview(del);
    }
    bar_ = std::make_shared<View>();
    bar_->setBackgroundColor(Color::whiteColor());
    send_ = std::make_shared<Button>();
    send_->setTitle(std::string("发送"));
    send_->titleLabel().setFont(Font::systemFont(15, FontWeight::Medium));
    send_->setTitleColor(Color::whiteColor());
    send_->setBackgroundColor(Color::rgb255(0x61, 0x37, 0xE7));
    send_->setAccessibilityIdentifier(kSendAccessibilityId);
    send_->addTarget(control_event::TouchUpInside, [this](Control&) {
        if (auto d = delegate_.lock()) d->stickerKeyboardDidClickSendButton(*this);
    });
    bar_->addSubview(send_);
    addSubview(bar_);
}

// Returns the first page's emoji keys only: their tags run from 0 to kPerPage - 1, the delete key
// has kPerPage, and later pages start at 100.
std::vector<std::shared_ptr<Button>> StickerKeyboard::emojiButtons() const {
    std::vector<std::shared_ptr<Button>> out;
    for (const auto& v : pages_->subviews()) {
        auto b = std::dynamic_pointer_cast<Button>(v);
        if (b && b->tag() < kPerPage) out.push_back(b);
    }
    return out;
}

// kPerPage is the tag of page 0's delete key; those of later pages are higher by 100 each.
std::shared_ptr<Button> StickerKeyboard::deleteButton() const {
    return std::dynamic_pointer_cast<Button>(pages_->viewWithTag(kPerPage));
}

void StickerKeyboard::layoutSubviews() {
    const Rect b = bounds();
    const double gridH = b.height() - kBarHeight;
    pages_->setFrame({0, 0, b.width(), gridH});
    const double cellW = b.width() / kColumns;
    // The 12 points are the grid's margins, 6 above the first row and 6 below the last.
    const double cellH = (gridH - 12) / kRows;
    std::size_t pageCount = 0;
    for (const auto& v : pages_->subviews()) {
        auto key = std::dynamic_pointer_cast<Button>(v);
        if (!key) continue;
        // Undoes the numbering from build: tag 203 is page 2, slot 3, and at a width of 375 page 2
        // starts at x = 750.
        const long page = key->tag() / 100;
        const long slot = key->tag() % 100;
        const double x = static_cast<double>(page) * b.width() + static_cast<double>(slot % kColumns) * cellW;
        const double y = 6 + static_cast<double>(slot / kColumns) * cellH;
        key->setFrame({x, y, cellW, cellH});
        pageCount = std::max(pageCount, static_cast<std::size_t>(page + 1));
    }
    // A whole number of view widths, so the paging stops line up with the pages. The height equals
    // the frame's, which leaves nothing to scroll vertically.
    pages_->setContentSize({static_cast<double>(pageCount) * b.width(), gridH});
    bar_->setFrame({0, gridH, b.width(), kBarHeight});
    // Placed in the bar's coordinates, hence y = 0: the right-hand 70 points at full bar height.
    send_->setFrame({b.width() - 70, 0, 70, kBarHeight});
}

}  // namespace plat
