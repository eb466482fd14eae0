// The comment bar: what the emoji keyboard's delete key takes (a table of texts), emoji put in at
// the caret, the input method's composition left unstyled, growth from one to four lines, the
// keyboard toggle, the bar following the keyboard (and no longer once it is gone), sends and
// clearing. The page is a plain view in a window; no server.
#include <gtest/gtest.h>

#include "account/centre/tn_input_view.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "support/test_env.h"
#include "support/ui_driver.h"

namespace input_bar_test {

using plat::TextRange;

struct Sends : TNInputViewDelegate {
    int sends = 0;
    int changes = 0;
    void inputViewDidClickSendButton(TNInputView&) override { ++sends; }
    void inputViewDidChange(TNInputView&) override { ++changes; }
};

class InputBar : public ::testing::Test {
protected:
    void SetUp() override {
        plat::Application::shared().resetForTesting();
        test::UiDriver::setScreen({375, 667}, 2, plat::InterfaceOrientation::Portrait);
        plat::Animator::setCompletesImmediately(true);
        window = std::make_shared<plat::Window>(plat::Screen::main().bounds());
        window->makeKeyAndVisible();
        page = std::make_shared<plat::View>(window->bounds());
        window->addSubview(page);
        observersBefore = plat::NotificationCenter::defaultCenter().observerCount();
        bar = TNInputView::create();
        sends = std::make_shared<Sends>();
        bar->setDelegate(sends);
        page->addSubview(bar);
        bar->setFrame({0, page->bounds().height() - 44, page->bounds().width(), 44});
        ui.layout();
    }
    void TearDown() override {
        window->endEditing(true);
        bar.reset();
        plat::Animator::setCompletesImmediately(false);
        plat::Application::shared().resetForTesting();
    }
    void type(const std::string& text) {
        bar->textView()->insertText(text);
        ui.layout();
    }
    test::TestEnv env;
    test::UiDriver ui;
    std::shared_ptr<plat::Window> window;
    std::shared_ptr<plat::View> page;
    std::shared_ptr<TNInputView> bar;
    std::shared_ptr<Sends> sends;
    std::size_t observersBefore = 0;
};

TEST(InputBarDelete, OneDeleteTakesAWholeEmojiOrOneCharacter) {
    struct Case {
        const char* text;
        std::size_t caret;  // UTF-16 units; npos: the end
        const char* after;
    };
    const Case cases[] = {
        {"abc", std::string::npos, "ab"},
        {"好评如潮", std::string::npos, "好评如"},
        {"a😀", std::string::npos, "a"},                   // one emoji: a surrogate pair
        {"赞👍🏻", std::string::npos, "赞"},         // skin tone: both code points
        {"❤️x❤️", std::string::npos, "❤️x"},  // U+2764 U+FE0F
        {"go🇨🇳", std::string::npos, "go"},                // a flag: two regional indicators
        {"🇨🇳🇯🇵", std::string::npos, "🇨🇳"},
        {"☕", std::string::npos, ""},
        {"😀a", 2, "a"},  // caret just after the emoji, mid-text
        {"a😀b", 1, "😀b"},
        {"𠀋", std::string::npos, ""},              // a non-emoji pair is not split either
        {"a\xEF\xB8\x8F", std::string::npos, "a"},  // a lone U+FE0F: one unit
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        const std::size_t caret = c.caret == std::string::npos ? plat::utf16Length(c.text) : c.caret;
        const TextRange cut = TNInputView::deletionRangeBefore(c.text, caret);
        std::u16string u = plat::toUtf16(c.text);
        u.erase(cut.location, cut.length);
        EXPECT_EQ(plat::fromUtf16(u), c.after) << c.text << " caret " << caret;
    }
}

TEST_F(InputBar, StickerKeysEditAtTheCaretAndSelectionsAreDeletedWhole) {
    ui.tap(*bar->emojiBtn());
    ASSERT_EQ(bar->keyboardType(), TNInputView::kKeyboardSticker);
    auto keyboard = bar->stickerKeyboard();
    // The sticker keyboard stands in for the system keyboard, at the bottom of the window.
    ASSERT_TRUE(keyboard->window());
    EXPECT_DOUBLE_EQ(ui.screenFrame(*keyboard).maxY(), plat::Screen::main().bounds().height());
    EXPECT_DOUBLE_EQ(bar->frame().maxY(), ui.screenFrame(*keyboard).minY());

    type("你好");
    ui.tap(*keyboard->emojiButtons().at(0));
    EXPECT_EQ(bar->plainText(), "你好😀");
    bar->textView()->setSelectedRange({1, 0});
    ui.tap(*keyboard->emojiButtons().at(1));
    EXPECT_EQ(bar->plainText(), "你😁好😀");
    EXPECT_EQ(bar->textView()->selectedRange().location, 3u);
    ui.tap(*keyboard->deleteButton());
    EXPECT_EQ(bar->plainText(), "你好😀");
    bar->textView()->setSelectedRange({1, 3});
    ui.tap(*keyboard->deleteButton());
    EXPECT_EQ(bar->plainText(), "你");
    bar->textView()->setSelectedRange({0, 0});
    ui.tap(*keyboard->deleteButton());
    EXPECT_EQ(bar->plainText(), "你");
    EXPECT_GE(sends->changes, 4);

    // The emoji button switches back to the system keyboard, and again.
    ui.tap(*bar->emojiBtn());
    EXPECT_EQ(bar->keyboardType(), TNInputView::kKeyboardSystem);
    EXPECT_FALSE(keyboard->window());
    ui.tap(*bar->emojiBtn());
    EXPECT_EQ(bar->keyboardType(), TNInputView::kKeyboardSticker);
}

TEST_F(InputBar, CompositionIsLeftUnstyledUntilCommitted) {
    ui.tap(*bar->textView());
    type("ab");
    const auto styled = bar->textView()->attributedText().attributesAt(0);
    ASSERT_TRUE(styled.paragraphStyle);
    EXPECT_DOUBLE_EQ(styled.paragraphStyle->lineSpacing, TNInputView::kLineSpacing);
    bar->textView()->setMarkedText("ni");
    EXPECT_TRUE(bar->textView()->hasMarkedText());
    // Not restyled while composing (a restyle would end the composition).
    bar->textView()->setMarkedText("nih");
    ASSERT_TRUE(bar->textView()->markedTextRange());
    EXPECT_EQ(bar->textView()->markedTextRange()->location, 2u);
    EXPECT_EQ(bar->textView()->markedTextRange()->length, 3u);
    EXPECT_EQ(bar->plainText(), "abnih");
    bar->textView()->insertText("你");
    EXPECT_FALSE(bar->textView()->hasMarkedText());
    EXPECT_EQ(bar->plainText(), "ab你");
    EXPECT_TRUE(bar->textView()->attributedText().attributesAt(2).paragraphStyle);
    EXPECT_EQ(bar->textView()->selectedRange().location, 3u);
}

TEST_F(InputBar, GrowsFromOneToFourLinesWithItsBottomFixed) {
    EXPECT_DOUBLE_EQ(bar->heightThatFits(), 44);
    ui.tap(*bar->textView());
    const double bottom = bar->frame().maxY();
    type("一");
    EXPECT_DOUBLE_EQ(bar->frame().height(), TNInputView::heightWithLine(1) + 25);
    double last = bar->frame().height();
    for (int lines = 2; lines <= 6; ++lines) {
        type("很长的一段评论文字，会自动换行，很长的一段评论文字。");
        EXPECT_GE(bar->frame().height(), last);
        last = bar->frame().height();
        EXPECT_DOUBLE_EQ(bar->frame().maxY(), bottom);
    }
    EXPECT_DOUBLE_EQ(bar->frame().height(), TNInputView::heightWithLine(4) + 25);
    EXPECT_DOUBLE_EQ(TNInputView::heightWithLine(4), 4 * TNInputView::heightWithLine(1) + 15);
}

TEST_F(InputBar, ALongCommentKeepsTheCaretLineInViewAndScrollsBackToItsFirstLine) {
    ui.tap(*bar->textView());
    auto tv = bar->textView();
    // The caret's line lies inside what the text view shows (its bounds are the visible part).
    auto caretShown = [&] {
        const plat::Rect caret = tv->caretRect(tv->selectedRange().location);
        return caret.minY() >= tv->bounds().minY() - 0.5 && caret.maxY() <= tv->bounds().maxY() + 0.5;
    };
    auto firstLineShown = [&] { return tv->bounds().minY() <= tv->caretRect(0).minY() + 0.5; };
    const char* lines[] = {"第一行：这个版本", "第二行：帮派战", "第三行：很好玩", "第四行：画面也好",
                           "第五行：就是太肝"};
    for (const char* line : lines) {
        if (line != lines[0]) type("，");
        type(line);
        EXPECT_TRUE(caretShown()) << line;
    }
    // Long enough to wrap past four lines at this width.
    type("，还有更多想说的话，还有更多想说的话，还有更多想说的话。");
    EXPECT_DOUBLE_EQ(bar->frame().height(), TNInputView::heightWithLine(4) + 25) << "the bar stops at four lines";
    EXPECT_GT(tv->contentSize().height, tv->bounds().height() + 1);
    EXPECT_TRUE(caretShown());
    EXPECT_FALSE(firstLineShown());

    // The wheel takes the text back to its first line and the caret's line down again.
    for (int i = 0; i < 20 && !firstLineShown(); ++i)
        ASSERT_TRUE(test::UiDriver::scrollWheel(*tv, {0, -40}));
    EXPECT_TRUE(firstLineShown());
    EXPECT_DOUBLE_EQ(tv->contentOffset().y, 0);
    test::UiDriver::scrollWheel(*tv, {0, 400});
    EXPECT_DOUBLE_EQ(tv->contentOffset().y, tv->maximumContentOffset().y) << "no further than the end";

    // A drag down on the text does the same, and the next key brings the caret's line back.
    ui.dragBy(*tv, {0, 200});
    env.advance(plat::seconds(1));
    EXPECT_TRUE(firstLineShown());
    EXPECT_FALSE(caretShown());
    EXPECT_TRUE(bar->isFirstResponder()) << "a drag on the text keeps the typing on";
    type("！");
    EXPECT_TRUE(caretShown());

    // Shorter again, nothing is left scrolled past the end.
    bar->clearText();
    ui.tap(*bar->textView());
    type("短");
    EXPECT_DOUBLE_EQ(tv->contentOffset().y, 0);
}

TEST_F(InputBar, FollowsTheKeyboardAndStopsListeningWhenGone) {
    ui.tap(*bar->textView());
    const plat::Rect keyboard = plat::TextInput::keyboardFrame();
    // A page as tall as the screen: the bar sits on the keyboard, the white backing below it.
    EXPECT_DOUBLE_EQ(bar->frame().maxY(), keyboard.minY());
    EXPECT_TRUE(bar->bottomBGView()->superview());
    EXPECT_DOUBLE_EQ(bar->bottomBGView()->frame().minY(), bar->frame().maxY());
    // A touch on the page outside the bar only closes the keyboard.
    ui.tap({100, 100});
    EXPECT_FALSE(bar->isFirstResponder());
    EXPECT_DOUBLE_EQ(bar->frame().maxY(), page->bounds().height());
    EXPECT_DOUBLE_EQ(bar->frame().height(), 44);
    EXPECT_FALSE(bar->bottomBGView()->superview());

    // Once the bar is gone, another field's keyboard reaches nothing of it.
    auto field = std::make_shared<plat::TextField>(plat::Rect{20, 100, 200, 40});
    page->addSubview(field);
    std::weak_ptr<TNInputView> weak = bar;
    bar->removeFromSuperview();
    bar.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(plat::NotificationCenter::defaultCenter().observerCount(), observersBefore);
    EXPECT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(field->resignFirstResponder());
}

TEST_F(InputBar, ReturnSendsWithoutALineBreakAndClearTextCollapses) {
    ui.tap(*bar->textView());
    // The return key is off while the field is empty; the send button is not.
    bar->textView()->returnKey();
    EXPECT_EQ(sends->sends, 0);
    ui.tap(*bar->sendBtn());
    EXPECT_EQ(sends->sends, 1);
    type("好玩");
    bar->textView()->returnKey();
    EXPECT_EQ(sends->sends, 2);
    EXPECT_EQ(bar->plainText(), "好玩");
    bar->clearText();
    EXPECT_EQ(bar->plainText(), "");
    EXPECT_FALSE(bar->isFirstResponder());
    EXPECT_DOUBLE_EQ(bar->frame().height(), 44);
    EXPECT_EQ(bar->keyboardType(), TNInputView::kKeyboardNone);
}

}  // namespace input_bar_test
