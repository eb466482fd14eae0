// A navigation controller with a table and an alert over it, painted headless: the picture is
// written for people to look at, and a few pixels show the dimming and the alert box.
#include <gtest/gtest.h>

#include "platform/render/render.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/animation.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"
#include "support/test_env.h"
#include "support/ui_driver.h"

namespace navigation_picture_test {

using namespace plat;

// Shows a twelve-row table inside a navigation controller, puts an alert over it and saves the
// result as a PNG. The controller is its own data source and delegate, but it is connected from
// outside through wire(), once its view has loaded and the table exists. The test then runs the
// animated presentation to its end on the test clock before it looks up texts, checks that the
// alert is centred and measures where the first row lies.
class Servers : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    // Null until viewDidLoad has run.
    std::shared_ptr<TableView> table;
    void viewDidLoad() override {
        setTitle("开服信息");
        view()->setBackgroundColor(Color::whiteColor());
        table = std::make_shared<TableView>(view()->bounds());
        // The inset leaves 64 points for the bar, and automatic adjustment is turned off so that
        // nothing is added to it. The offset of -64 scrolls the content to its start, which puts
        // row 0 at y = 0 - (-64) = 64.
        table->setContentInset({64, 0, 0, 0});
        table->setContentInsetAdjustmentBehavior(ContentInsetAdjustmentBehavior::Never);
        table->setContentOffset({0, -64});
        table->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
        table->registerClass<TableViewCell>("server");
        view()->addSubview(table);
    }
    // Takes the shared pointer from the caller and uses the table at once, so the view must be
    // loaded first. In the test, setRootViewController comes before it.
    void wire(const std::shared_ptr<Servers>& self) {
        table->setDataSource(self);
        table->setDelegate(self);
    }
    long numberOfRowsInSection(TableView&, long) override { return 12; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, IndexPath p) override {
        auto cell = t.dequeueReusableCell("server", p);
        // Rows count from zero and names from one, so row 2 is the 双线3服 that the alert asks about.
        // Text and accessory are set on every call because a dequeued cell may have shown another
        // row.
        cell->textLabel()->setText("双线" + std::to_string(p.row + 1) + "服 · 10:00 开服");
        cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
};

TEST(NavigationPicture, TableUnderAnAlert) {
    test::TestEnv env;
    // There is no fixture here, so the shared objects are reset by hand at both ends. A failed
    // ASSERT leaves the test before the resets at its end.
    Application::shared().resetForTesting();
    Animator::shared().resetForTesting();
    test::UiDriver ui;
    test::UiDriver::setScreen({375, 667}, 2, InterfaceOrientation::Portrait);
    auto window = std::make_shared<Window>(Screen::main().bounds());
    window->setBackgroundColor(Color::whiteColor());
    window->makeKeyAndVisible();
    auto page = std::make_shared<Servers>();
    auto nav = std::make_shared<NavigationController>(page);
    window->setRootViewController(nav);
    page->wire(page);
    page->navigationItem().rightBarButtonItems.push_back({"刷新", nullptr, {}});
    // The button was pushed straight into the item's list, so the navigation controller is told
    // about the change explicitly.
    nav->navigationItemDidChange(*page);
    auto alert =
        AlertController::alertControllerWithTitle("提示", "确定要进入双线3服吗？", AlertControllerStyle::Alert);
    alert->addAction(AlertAction::actionWithTitle("取消", AlertActionStyle::Cancel));
    alert->addAction(AlertAction::actionWithTitle("进入", AlertActionStyle::Default));
    nav->presentViewController(alert, true);
    // The presentation is animated, so time is moved on by a second and the layout run before
    // positions are read.
    env.advance(seconds(1));
    ui.layout();

    EXPECT_TRUE(ui.findByText("开服信息"));
    EXPECT_TRUE(ui.findByText("双线1服 · 10:00 开服"));
    auto box = ui.findByAccessibilityId("alert.box");
    ASSERT_TRUE(box);
    EXPECT_NEAR(test::UiDriver::screenFrame(*box).midX(), 375.0 / 2, 0.5);
    const std::string path = ui.writeScreenPng("navigation-table-alert");
    ASSERT_FALSE(path.empty());

    // The first row shows under the bar (content inset 64), and the alert dims what is behind.
    auto row = page->table->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(row);
    EXPECT_DOUBLE_EQ(test::UiDriver::screenFrame(*row).origin.y, 64);
    Animator::shared().resetForTesting();
    Application::shared().resetForTesting();
}

}  // namespace navigation_picture_test
