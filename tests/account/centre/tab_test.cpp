// The centre's second segment bar and its label measure: buttons, colours and dividers of the
// bar, a tap against a recolouring in code, and label heights at two widths.
#include <gtest/gtest.h>

#include "account/centre/tn_tab.h"
#include "platform/render/render.h"
#include "platform/ui/application.h"
#include "support/test_env.h"

namespace tab_test {

using plat::Color;

// Keeps the reported indices in order, so a test can tell a selection that reached the delegate
// from one that only recoloured the buttons.
struct Picks : TNTabDelegate {
    std::vector<long> picked;
    void tabDidSelectedItemNumber(TNTab&, long index) override { picked.push_back(index); }
};

TEST(TNTabTest, ButtonsColoursAndDividers) {
    test::TestEnv env;
    const Color normalItem = Color::whiteColor(), selectItem = Color::rgb255(73, 136, 253);
    const Color normalTitle = Color::gray(), selectTitle = Color::whiteColor();
    auto tab = std::make_shared<TNTab>(plat::Rect{0, 0, 300, 40}, 1, Color::rgb255(73, 136, 253));
    EXPECT_TRUE(tab->clipsToBounds());
    EXPECT_EQ(tab->layer().borderWidth(), 1);
    // The last argument is the index selected at the start: 1 here, which selectedIs(1) checks
    // below, and 0 for the bar with a single title.
    tab->setItemsWithTitle({"全部", "收入", "支出"}, normalItem, selectItem, normalTitle, selectTitle, 14, 1);
    auto picks = std::make_shared<Picks>();
    tab->setDelegate(picks);

    auto button = [&](long i) {
        return std::dynamic_pointer_cast<plat::Button>(tab->viewWithTag(TNTab::kFirstTag + i));
    };
    auto selectedIs = [&](long selected) {
        for (long i = 0; i < 3; ++i) {
            const bool on = i == selected;
            EXPECT_EQ(button(i)->titleColorForState(plat::control_state::Normal), on ? selectTitle : normalTitle) << i;
            EXPECT_EQ(button(i)->backgroundColor(), on ? selectItem : normalItem) << i;
        }
    };
    for (long i = 0; i < 3; ++i) {
        ASSERT_TRUE(button(i));
        EXPECT_EQ(button(i)->frame(), (plat::Rect{100.0 * i, 0, 100, 40}));
    }
    std::vector<plat::Rect> dividers;
    for (const auto& sub : tab->subviews()) {
        // Dividers are recognised only by not being buttons, so another kind of subview added to
        // the bar would be counted as one here.
        if (!dynamic_cast<plat::Button*>(sub.get())) dividers.push_back(sub->frame());
    }
    // Each divider is 1 wide and centred on a button boundary: 300 / 3 puts the boundaries at 100
    // and 200, so the dividers start at 99.5 and 199.5.
    EXPECT_EQ(dividers, (std::vector<plat::Rect>{{99.5, 0, 1, 40}, {199.5, 0, 1, 40}}));
    selectedIs(1);

    struct Step {
        const char* name;
        std::function<void()> act;
        long selected;
        std::vector<long> told;
    };
    // The steps share one bar, and the last value is the whole history of reports. Setting index 0
    // in code recolours but leaves {2}; tapping the first button then still reports 0, although it
    // is already selected.
    const std::vector<Step> steps = {
        {"tap the third", [&] { button(2)->sendActionsForControlEvents(plat::control_event::TouchUpInside); }, 2, {2}},
        {"set in code", [&] { tab->setTabStateIndex(0); }, 0, {2}},
        {"tap the first",
         [&] { button(0)->sendActionsForControlEvents(plat::control_event::TouchUpInside); },
         0,
         {2, 0}},
    };
    for (const auto& step : steps) {
        step.act();
        selectedIs(step.selected);
        EXPECT_EQ(picks->picked, step.told) << step.name;
    }
    // One title: no divider.
    auto single = std::make_shared<TNTab>(plat::Rect{0, 0, 100, 30}, 1, Color::black());
    single->setItemsWithTitle({"全部"}, normalItem, selectItem, normalTitle, selectTitle, 14, 0);
    EXPECT_EQ(single->subviews().size(), 1u);
}

TEST(LabelHeightTest, WrapsAtTheWidth) {
    test::TestEnv env;
    plat::render::install();
    const plat::Font font = plat::Font::systemFont(14);
    const std::string text = "一段需要换行的说明文字，一段需要换行的说明文字，一段需要换行的说明文字";
    const double line = UIViewLabelHeight::getLabelHeightByWidth(1000, "短", font);
    EXPECT_GT(line, 10);
    EXPECT_EQ(UIViewLabelHeight::getLabelHeightByWidth(1000, text, font), line);
    // The text has 35 full-width characters, about 490 wide at size 14, so it fits on one line of
    // 1000. A width of 100 takes about seven to a line, hence five lines; the check asks for four.
    EXPECT_GE(UIViewLabelHeight::getLabelHeightByWidth(100, text, font), 4 * line);
    EXPECT_EQ(UIViewLabelHeight::getLabelHeightByWidth(100, "", font), 0);
}

}  // namespace tab_test
