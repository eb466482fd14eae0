// Text input: focus and return-key moves between fields, should-change with UTF-16 ranges
// (CJK committed by the input method, emoji deleted whole), secure entry, keyboard
// notifications only when text input starts and ends, and link taps in text views.
#include <gtest/gtest.h>

#include "platform/foundation/notification_center.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_input.h"
#include "platform/ui/window.h"
#include "support/test_env.h"
#include "support/ui_driver.h"

namespace text_input_test {

using namespace plat;

// Delegate shared by all fields. It writes each call to one log, so tests can check the order of
// events across fields. A field's tag must be its index in the list, since the return key uses it
// to find the next field.
class Form : public TextFieldDelegate {
public:
    std::vector<std::shared_ptr<TextField>> fields;
    std::vector<std::string> log;
    std::size_t maxLength = 100;
    bool textFieldShouldReturn(TextField& f) override {
        log.push_back("return:" + std::to_string(f.tag()));
        const auto i = static_cast<std::size_t>(f.tag());
        // Focusing the next field ends editing in this one, so the log reads return:0, end:0,
        // begin:1. The last field has no next one and gives up the focus.
        if (i + 1 < fields.size())
            fields[i + 1]->becomeFirstResponder();
        else
            f.resignFirstResponder();
        return false;
    }
    bool textFieldShouldChangeCharactersInRange(TextField& f, TextRange r, const std::string& s) override {
        log.push_back("change:" + std::to_string(r.location) + "," + std::to_string(r.length) + ":" + s);
        // The length after the edit is the old one less the replaced part plus the new text, in
        // UTF-16 units. Four units plus "xyz" make 7, which a limit of 6 refuses.
        return utf16Length(f.text()) - r.length + utf16Length(s) <= maxLength;
    }
    void textFieldDidBeginEditing(TextField& f) override { log.push_back("begin:" + std::to_string(f.tag())); }
    void textFieldDidEndEditing(TextField& f) override { log.push_back("end:" + std::to_string(f.tag())); }
};

// Builds its own window with three fields, tagged 0 to 2, and records the names of the keyboard
// notifications in order.
class TextInputs : public ::testing::Test {
protected:
    void SetUp() override {
        // The application object is shared between tests, so its state is cleared before and after
        // each one.
        Application::shared().resetForTesting();
        // The screen size is set first because the window takes its bounds from the screen.
        test::UiDriver::setScreen({375, 667}, 2, InterfaceOrientation::Portrait);
        window = std::make_shared<Window>(Screen::main().bounds());
        window->makeKeyAndVisible();
        form = std::make_shared<Form>();
        for (int i = 0; i < 3; ++i) {
            auto f = std::make_shared<TextField>(Rect{20, 100.0 + 50 * i, 300, 40});
            f->setTag(i);
            f->setDelegate(form);
            window->addSubview(f);
            form->fields.push_back(f);
        }
        for (const char* n : {kKeyboardWillShowNotification, kKeyboardWillHideNotification}) {
            observers.push_back(NotificationCenter::defaultCenter().addObserver(
                n, [this](const Notification& note) { keyboard.push_back(note.name); }));
        }
    }
    void TearDown() override {
        // Editing ends while the observers are still there. They are dropped next, because their
        // callbacks hold a pointer to this fixture.
        window->endEditing(true);
        observers.clear();
        Application::shared().resetForTesting();
    }
    // Declared first, so it is made before the other members and destroyed after them.
    test::TestEnv env;
    test::UiDriver ui;
    std::shared_ptr<Window> window;
    std::shared_ptr<Form> form;
    std::vector<NotificationObserver> observers;
    std::vector<std::string> keyboard;
};

TEST_F(TextInputs, ReturnKeyMovesFocusAndTheKeyboardStaysUpBetweenFields) {
    ui.tap(*form->fields[0]);
    EXPECT_TRUE(form->fields[0]->isFirstResponder());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(test::UiDriver::pressReturn());
    EXPECT_EQ(TextInput::focused(), nullptr);
    // With no field focused there is nowhere for typed text to go, and the driver says so by
    // returning false.
    EXPECT_FALSE(test::UiDriver::type("x"));
    EXPECT_EQ(form->log, (std::vector<std::string>{"begin:0", "return:0", "end:0", "begin:1", "return:1", "end:1",
                                                   "begin:2", "return:2", "end:2"}));
    // Focus changed hands twice in between, yet there is one show and one hide: moving from field
    // to field is not an end of text input.
    EXPECT_EQ(keyboard, (std::vector<std::string>{kKeyboardWillShowNotification, kKeyboardWillHideNotification}));
}

TEST_F(TextInputs, EditsAskWithUtf16RangesAndRespectTheAnswer) {
    auto& f = *form->fields[0];
    f.setText("ab");  // code sets text silently
    EXPECT_TRUE(form->log.empty());
    f.becomeFirstResponder();
    // Focusing wrote "begin:0"; clearing leaves only the edits in the log.
    form->log.clear();
    int changed = 0;
    f.addTarget(control_event::EditingChanged, [&](Control&) { ++changed; });
    struct Case {
        std::function<void()> act;
        std::string expectLog;
        std::string expectText;
    };
    // Room for exactly "ab中文😀": the emoji takes two UTF-16 units, so 4 + 2 = 6 is still allowed.
    form->maxLength = 6;
    // The cases run in order on the same text. Deleting the emoji asks for the range 4,2, both
    // units at once, while deleting one CJK character asks for a single unit.
    const std::vector<Case> cases = {
        {[&] { f.insertText("中文"); }, "change:2,0:中文", "ab中文"},
        {[&] { f.insertText("😀"); }, "change:4,0:😀", "ab中文😀"},
        {[&] { f.deleteBackward(); }, "change:4,2:", "ab中文"},
        {[&] { f.insertText("xyz"); }, "change:4,0:xyz", "ab中文"},  // refused: 7 units
        {[&] { f.deleteBackward(); }, "change:3,1:", "ab中"},
    };
    for (const auto& c : cases) {
        c.act();
        EXPECT_EQ(form->log.back(), c.expectLog);
        EXPECT_EQ(f.text(), c.expectText);
    }
    // Five edits were tried and one was refused, and the refused one sends no change event.
    EXPECT_EQ(changed, 4);
    // Secure entry changes only what is shown, one dot per character. The text itself is kept, so
    // switching it off brings "ab中" back.
    f.setSecureTextEntry(true);
    EXPECT_EQ(f.displayedText(), "•••");
    EXPECT_EQ(f.displayLabel()->text(), "•••");
    f.setSecureTextEntry(false);
    EXPECT_EQ(f.displayLabel()->text(), "ab中");
    // A field that is not focused takes no typing.
    form->fields[1]->insertText("x");
    EXPECT_EQ(form->fields[1]->text(), "");
}

TEST_F(TextInputs, PlaceholderShowsWhenEmpty) {
    auto& f = *form->fields[0];
    f.setPlaceholder("请输入手机号");
    // One label shows both the placeholder and the text, so the placeholder must give way as soon
    // as there is text.
    EXPECT_EQ(f.displayLabel()->text(), "请输入手机号");
    f.setText("138");
    EXPECT_EQ(f.displayLabel()->text(), "138");
}

// Notes each link the text view asks about and answers with a switch that the test can flip.
class LinkCatcher : public TextViewDelegate {
public:
    std::vector<std::string> urls;
    bool allow = false;
    bool textViewShouldInteractWithURL(TextView&, const std::string& url, TextRange) override {
        urls.push_back(url);
        return allow;
    }
};

TEST_F(TextInputs, TextViewLinkTapsAskTheDelegateAndOpenCustomSchemes) {
    auto tv = std::make_shared<TextView>(Rect{20, 400, 335, 100});
    tv->setEditable(false);
    AttributedString s("请阅读《用户协议》");
    TextAttributes link;
    link.link = "agreement://user";
    // Three characters come before the link, and the link with its brackets is six long, so it
    // covers positions 3 to 8.
    s.addAttributes(link, {3, 6});
    tv->setAttributedText(s);
    auto catcher = std::make_shared<LinkCatcher>();
    tv->setDelegate(catcher);
    window->addSubview(tv);
    int opened = 0;
    Application::shared().registerURLHandler("agreement", URLHandler{[&](const std::string&) {
                                                 ++opened;
                                                 return true;
                                             }});
    // The label needs a layout pass before its glyph positions can be read.
    ui.layout();
    auto* label = tv->textLabel().get();
    // Position 5 lies inside the link. The glyph's rectangle is relative to the text, so the
    // origin of the text area is added before the point is converted out of the label.
    const Rect glyph = label->currentLayout()->characterRect(5);
    const Point inLink = label->convertPointTo(
        {label->textRect().origin.x + glyph.midX(), label->textRect().origin.y + glyph.midY()}, nullptr);
    ui.tap(window->convertPointTo(inLink, nullptr));
    EXPECT_EQ(catcher->urls, std::vector<std::string>{"agreement://user"});
    // The delegate was asked but said no, so nothing was opened.
    EXPECT_TRUE(Application::shared().openedURLs().empty());
    catcher->allow = true;
    ui.tap(window->convertPointTo(inLink, nullptr));
    // Queued work runs first, so that the opened link and the handler's count are both in place
    // when they are checked.
    env.runUntilIdle();
    EXPECT_EQ(Application::shared().openedURLs(), std::vector<std::string>{"agreement://user"});
    EXPECT_EQ(opened, 1);
    // Plain text is no link.
    const Rect plain = label->currentLayout()->characterRect(0);
    ui.tap(label->convertPointTo({label->textRect().origin.x + plain.midX(), label->textRect().origin.y + plain.midY()},
                                 nullptr));
    // Still the two link taps from before: a tap on position 0 does not ask the delegate.
    EXPECT_EQ(catcher->urls.size(), 2u);
}

TEST_F(TextInputs, TextViewEditsAtTheCaretHoldsACompositionAndCarriesItsOwnInputView) {
    auto view = std::make_shared<TextView>(Rect{20, 300, 300, 80});
    window->addSubview(view);
    view->setText("ac");
    ASSERT_TRUE(view->becomeFirstResponder());
    // A range of length 0 is a caret, here between "a" and "c". The insert goes there and moves
    // the caret on to 2.
    view->setSelectedRange({1, 0});
    view->insertText("b");
    EXPECT_EQ(view->text(), "abc");
    EXPECT_EQ(view->selectedRange().location, 2u);
    // A composition shows in place and the commit takes its place.
    view->setMarkedText("z");
    view->setMarkedText("zh");
    EXPECT_EQ(view->text(), "abzhc");
    view->insertText("中");
    EXPECT_FALSE(view->hasMarkedText());
    EXPECT_EQ(view->text(), "ab中c");
    // After the commit the caret stands behind the new character, so this deletes that one and not
    // the "c" at the end.
    view->deleteBackward();
    EXPECT_EQ(view->text(), "abc");
    // With a selection, one delete removes the whole selected range instead of a single character.
    view->setSelectedRange({0, 2});
    view->deleteBackward();
    EXPECT_EQ(view->text(), "c");
    // The return key can wait for text.
    view->setText("");
    view->setEnablesReturnKeyAutomatically(true);
    view->returnKey();
    EXPECT_EQ(view->text(), "");

    // Its own input view replaces the keyboard while focused, with a new will-show.
    keyboard.clear();
    auto pad = std::make_shared<View>(Rect{0, 0, 375, 180});
    // Setting the view does not count as showing it; reloadInputViews is the call after which the
    // pad must be on screen, while the text view keeps its focus.
    view->setCustomInputView(pad);
    view->reloadInputViews();
    EXPECT_EQ(keyboard, std::vector<std::string>{kKeyboardWillShowNotification});
    ASSERT_TRUE(pad->window());
    // The keyboard area is the pad's height plus the screen's bottom safe area.
    EXPECT_DOUBLE_EQ(TextInput::keyboardFrame().height(), 180 + Screen::main().safeAreaInsets().bottom);
    // Passing nullptr and reloading takes the pad out of its window again.
    view->setCustomInputView(nullptr);
    view->reloadInputViews();
    EXPECT_FALSE(pad->window());
    EXPECT_TRUE(view->resignFirstResponder());
    ASSERT_FALSE(keyboard.empty());
    // Only the last entry is checked, since going back from the pad may add notifications of its
    // own.
    EXPECT_EQ(keyboard.back(), kKeyboardWillHideNotification);
}

}  // namespace text_input_test
