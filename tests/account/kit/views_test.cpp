// The account screens' view kit on the virtual clock with the real text engine: frame accessors
// (and the props names for them), button inset layouts, the toast's geometry and timing, the base
// page's title, back item and keyboard handling, the dot loader and the scene and nib registry.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "account/kit/bar_button_item_extension.h"
#include "account/kit/derir_scenes.h"
#include "account/kit/dwo_message.h"
#include "account/kit/image_title_spacing.h"
#include "account/kit/tn_base_vc.h"
#include "account/kit/tn_color.h"
#include "account/kit/tn_progress_dp.h"
#include "account/kit/view_extension.h"
#include "account/kit/view_frame.h"
#include "kit_window.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_engine.h"
#include "platform/ui/text_input.h"
#include "platform/ui/window.h"
#include "support/test_env.h"
#include "support/ui_driver.h"

namespace views_test {

using plat::Rect;

// The screen is 375 by 812 points, portrait, at scale 2, and the tests below use those numbers
// directly in their expected positions, so changing the profile here means changing them too.
class KitTest : public test::EnvTest {
protected:
    void SetUp() override {
        // The screen is set inside the callback because freshStage resets the application first
        // and reads the screen's bounds for the window afterwards. Set any later, it would leave
        // the window at the earlier size.
        window = kit_test::freshStage([] {
            test::UiDriver::setScreen({375, 812}, 2, plat::InterfaceOrientation::Portrait);
        });
    }
    // The animator and the application are shared objects, so a toast still fading or a window
    // still key would otherwise carry over into the next test.
    void TearDown() override { kit_test::resetStage(); }
    test::UiDriver ui;
    std::shared_ptr<plat::Window> window;
};

// ---- Frame accessors -----------------------------------------------------------------------------

TEST(ViewFrame, AccessorsKeepTheOtherValues) {
    using namespace UIViewExtension;
    // A change is given with the frame it must leave behind, starting from {10, 20, 30, 40}. The
    // edge and centre setters move the view without resizing it: setRight 100 gives x = 100 - 30 =
    // 70, setBottom 50 gives y = 50 - 40 = 10, and setCenterX 100 gives x = 100 - 15 = 85.
    struct Row {
        const char* what;
        std::function<void(plat::View&)> change;
        Rect frame;
    } rows[] = {
        {"setX", [](auto& v) { setX(v, 5); }, {5, 20, 30, 40}},
        {"setY", [](auto& v) { setY(v, 6); }, {10, 6, 30, 40}},
        {"setLeft", [](auto& v) { setLeft(v, 7); }, {7, 20, 30, 40}},
        {"setTop", [](auto& v) { setTop(v, 8); }, {10, 8, 30, 40}},
        {"setRight 100", [](auto& v) { setRight(v, 100); }, {70, 20, 30, 40}},
        {"setBottom 50", [](auto& v) { setBottom(v, 50); }, {10, 10, 30, 40}},
        {"setWidth", [](auto& v) { setWidth(v, 12); }, {10, 20, 12, 40}},
        {"setHeight", [](auto& v) { setHeight(v, 13); }, {10, 20, 30, 13}},
        {"setSize",
         [](auto& v) {
             setSize(v, {1, 2});
         },
         {10, 20, 1, 2}},
        {"setOrigin",
         [](auto& v) {
             setOrigin(v, {3, 4});
         },
         {3, 4, 30, 40}},
        {"setCenterX", [](auto& v) { setCenterX(v, 100); }, {85, 20, 30, 40}},
        {"setCenterY", [](auto& v) { setCenterY(v, 100); }, {10, 80, 30, 40}},
        {"setFramePreservingHeight",
         [](auto& v) {
             // The height of 99 is ignored and the view's own 40 stays, while the origin and the
             // width are taken over.
             UIViewFrame::setFramePreservingHeight(v, {1, 2, 3, 99});
         },
         {1, 2, 3, 40}},
    };
    for (const auto& row : rows) {
        // The view is made anew for each row, so that one setter's result doesn't become the next
        // one's starting point.
        plat::View view(Rect{10, 20, 30, 40});
        row.change(view);
        EXPECT_EQ(view.frame(), row.frame) << row.what;
    }
    // The getters read the same starting frame: right is 10 + 30 = 40, bottom is 20 + 40 = 60, and
    // the centre is (10 + 15, 20 + 20) = (25, 40).
    plat::View view(Rect{10, 20, 30, 40});
    EXPECT_EQ(x(view), 10);
    EXPECT_EQ(left(view), 10);
    EXPECT_EQ(y(view), 20);
    EXPECT_EQ(top(view), 20);
    EXPECT_EQ(right(view), 40);
    EXPECT_EQ(bottom(view), 60);
    EXPECT_EQ(centerX(view), 25);
    EXPECT_EQ(centerY(view), 40);
    EXPECT_EQ(size(view), (plat::Size{30, 40}));
    EXPECT_EQ(origin(view), (plat::Point{10, 20}));
    EXPECT_EQ(UIViewFrame::sharpCenter(view), (plat::Point{25, 40}));
    // The props names are the same functions, not copies.
    EXPECT_EQ(&UIViewFrame::setRight, &UIViewExtension::setRight);
    EXPECT_EQ(&UIViewFrame::bottom, &UIViewExtension::bottom);
    EXPECT_EQ(&UIViewFrame::setCenterY, &UIViewExtension::setCenterY);
}

TEST(ViewFrame, LayerHelpers) {
    using namespace UIViewExtension;
    // One view goes through the whole sequence, so the order matters: later checks also show which
    // values a helper overwrites from the call before.
    plat::View view(Rect{0, 0, 100, 50});
    setLayerBorderWidth(view, 1, plat::Color::rgb255(0x61, 0x37, 0xE7));
    EXPECT_EQ(view.layer().borderWidth(), 1);
    EXPECT_EQ(view.layer().borderColor(), plat::Color::rgb255(0x61, 0x37, 0xE7));
    setLayerCornerRadius(view, 6);
    EXPECT_EQ(view.layer().cornerRadius(), 6);
    EXPECT_TRUE(view.clipsToBounds());
    // The shadow is drawn outside the bounds, so clipping, switched on by the corner radius
    // helper, has to go off again. The radius of 6 is replaced by 5 as well.
    setShadow(view);
    EXPECT_FALSE(view.clipsToBounds());
    EXPECT_EQ(view.layer().cornerRadius(), 5);
    EXPECT_EQ(view.layer().shadowRadius(), 3);
    EXPECT_EQ(view.layer().shadowOpacity(), 0.9);
    EXPECT_EQ(view.layer().shadowOffset(), (plat::Size{0, 0}));
    EXPECT_EQ(view.layer().shadowColor(), plat::Color::rgb255(230, 230, 230));
    setShadowWithCornerRadius(view, 8, 4, {1, 2});
    EXPECT_EQ(view.layer().cornerRadius(), 8);
    EXPECT_EQ(view.layer().shadowRadius(), 4);
    EXPECT_EQ(view.layer().shadowOffset(), (plat::Size{1, 2}));
    // The shadow radius returns from 4 to 3, so this helper applies its own shadow values and
    // doesn't keep those of the previous call.
    setShadowWithRadius(view, 9);
    EXPECT_EQ(view.layer().cornerRadius(), 9);
    EXPECT_EQ(view.layer().shadowRadius(), 3);
    // The mask takes the bounds at the time of the call, here 100 by 50. A caller that resizes the
    // view later has to call this again to get a mask of the new size.
    setCornerRadius(view, 10, plat::corner::TopLeft | plat::corner::TopRight);
    view.setFrame({0, 0, 200, 80});  // the mask stays as made
    EXPECT_EQ(view.layer().mask(),
              (plat::RoundedRectMask{{0, 0, 100, 50}, 10, plat::corner::TopLeft | plat::corner::TopRight}));
}

// A view drawn into an image at scales 1 and 2: the bounds' origin moves the content, the frame
// gives the size, the context is opaque (a half-white background shows grey over black), and the
// two scales agree pixel for pixel.
TEST(ViewFrame, ImageOfAViewAtTwoScales) {
    // The frame's origin of (100, 100) must not show in the picture. If it did, the content would
    // fall outside the 30 by 20 image.
    auto view = std::make_shared<plat::View>(Rect{100, 100, 30, 20});
    view->setBackgroundColor(plat::Color::white(1, 0.5));
    auto blue = std::make_shared<plat::View>(Rect{10, 0, 10, 20});
    blue->setBackgroundColor(plat::Color::rgb255(0, 0, 255));
    view->addSubview(blue);
    // Moving the bounds' origin to x = 10 shifts the content left by 10, so the blue child at x =
    // 10 to 20 lands in columns 0 to 9 and the background fills columns 10 to 29.
    view->setBounds({10, 0, 30, 20});
    const auto one = UIViewFrame::imageForViewWithScale(*view, 1);
    const auto two = UIViewFrame::imageForViewWithScale(*view, 2);
    ASSERT_TRUE(one && two);
    // The size is in points and stays 30 by 20 at both scales. Only the pixel counts grow, to 60
    // by 40 at scale 2.
    EXPECT_EQ(one->size(), (plat::Size{30, 20}));
    EXPECT_EQ(two->size(), (plat::Size{30, 20}));
    EXPECT_EQ(two->pixelWidth(), 60);
    EXPECT_EQ(two->pixelHeight(), 40);
    // The row offset is added before the cast to 32-bit words and x is applied after it, so stride
    // moves through the raw buffer while x counts whole pixels.
    auto pixel = [](const plat::Image& image, int x, int y) {
        const auto bitmap = image.bitmap();
        return reinterpret_cast<const std::uint32_t*>(bitmap->pixels.data() + y * bitmap->stride)[x];
    };
    for (int y = 0; y < 20; y += 3) {
        for (int x = 0; x < 30; ++x) {
            const std::uint32_t p = pixel(*one, x, y);
            // One pixel at scale 1 covers a 2 by 2 block at scale 2, and the block's two opposite
            // corners are compared with it: (3, 6) is checked against (6, 12) and (7, 13).
            EXPECT_EQ(p, pixel(*two, 2 * x, 2 * y)) << x << "," << y;
            EXPECT_EQ(p, pixel(*two, 2 * x + 1, 2 * y + 1)) << x << "," << y;
            EXPECT_EQ(p >> 24, 0xffu);
            // The word holds alpha, red, green and blue from the top byte down. Half-transparent
            // white over black gives 255 × 0.5 = 127.5 per channel, so the red byte may round
            // either way and is allowed 2 off 128.
            if (x < 10)
                EXPECT_EQ(p, 0xff0000ffu) << x;  // the blue child, moved left by the origin
            else
                EXPECT_NEAR(static_cast<int>((p >> 16) & 255), 128, 2) << x;
        }
    }
}

TEST(ViewFrame, BarButtonItemOfTwoImages) {
    int taps = 0;
    const auto image = plat::Image::named("ZIDUDIRE.bundle/age12");
    ASSERT_TRUE(image);
    // The second row has a width of 0, and the button then takes the image's own size for both
    // sides. The given height of 5 is dropped too.
    struct Row {
        plat::Size given, expected;
    } rows[] = {{{30, 20}, {30, 20}}, {{0, 5}, image->size()}};
    for (const auto& row : rows) {
        const auto item = UIBarButtonItemExtension::itemWithTarget([&] { ++taps; }, "ZIDUDIRE.bundle/age12",
                                                                   "ZIDUDIRE.bundle/age16", row.given);
        auto button = std::dynamic_pointer_cast<plat::Button>(item.customView);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->bounds().size, row.expected);
        EXPECT_EQ(button->backgroundImageForState(plat::control_state::Normal), image);
        EXPECT_EQ(button->backgroundImageForState(plat::control_state::Highlighted),
                  plat::Image::named("ZIDUDIRE.bundle/age16"));
        // The event is sent to the button itself, which shows that the item's action is wired to
        // the custom view.
        button->sendActionsForControlEvents(plat::control_event::TouchUpInside);
    }
    // Two rows with one tap each: a target attached twice, or not at all, would change the count.
    EXPECT_EQ(taps, 2);
}

// ---- Button insets -------------------------------------------------------------------------------

TEST_F(KitTest, ButtonInsetLayoutsAsFrames) {
    // h is half the spacing, the amount by which the side-by-side styles move the image and the
    // title away from each other.
    const double W = 200, H = 120, space = 10, h = space / 2;
    // Layout runs before the button is returned, so that the image view has its frame when the
    // sizes are read and when the insets are worked out.
    auto make = [&] {
        auto button = std::make_shared<plat::Button>(Rect{0, 0, W, H});
        button->setImage(UIImageTNColor::sdkImageNamed("tn_noPic.png"));  // 60 × 60
        button->setTitle("充值");
        button->titleLabel().setFont(plat::Font::systemFont(14));
        window->addSubview(button);
        button->layoutIfNeeded();
        return button;
    };
    // This button never gets insets. It supplies the natural image and title sizes from which the
    // expected centres are computed.
    auto probe = make();
    const plat::Size image = probe->imageView().frame().size;
    const plat::Size title = probe->titleLabel().intrinsicContentSize();
    ASSERT_EQ(image, (plat::Size{60, 60}));
    ASSERT_GT(title.width, 20);
    const double iw = image.width, ih = image.height, tw = title.width, th = title.height;
    // With a title 28 wide, for example, x0 is (200 - 60 - 28) / 2 = 56: the image spans 56 to 116
    // and the title 116 to 144.
    const double x0 = (W - iw - tw) / 2;  // the pair side by side, centred
    // The gap differs by direction. Side by side, both parts move by h, so they end up the full 10
    // apart: with x0 = 56 and a 28 wide title, style 1 puts the image's right edge at 111 and the
    // title's left edge at 121. Stacked, the centres are (ih + th) / 2 + h apart, which leaves a
    // gap of only h = 5.
    struct Row {
        unsigned style;
        plat::Point imageCentre, titleCentre;
    } rows[] = {
        {0, {W / 2, H / 2 - (th + h) / 2}, {W / 2, H / 2 + (ih + h) / 2}},  // image above
        {1, {x0 + iw / 2 - h, H / 2}, {x0 + iw + tw / 2 + h, H / 2}},       // image left
        {2, {W / 2, H / 2 + (th + h) / 2}, {W / 2, H / 2 - (ih + h) / 2}},  // image below
        {3, {x0 + iw / 2 + tw + h, H / 2}, {x0 + tw / 2 - h, H / 2}},       // image right
        {4, {x0 + iw / 2, H / 2}, {x0 + iw + tw / 2, H / 2}},               // cleared
        {99, {x0 + iw / 2, H / 2}, {x0 + iw + tw / 2, H / 2}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("style " + std::to_string(row.style));
        auto button = make();
        // Starting from style 2 also shows that a second call replaces the earlier insets. If it
        // added to them, the centres of the other styles would be off.
        UIButtonTNImageTitleSpacing::layoutButtonWithEdgeInsetsStyle(*button, 2, space);  // something to clear
        UIButtonTNImageTitleSpacing::layoutButtonWithEdgeInsetsStyle(*button, row.style, space);
        button->layoutIfNeeded();
        // The centres may differ by half a point, which is one pixel at scale 2. The image's size
        // must match exactly, because insets may move it but not shrink it.
        const Rect i = button->imageView().frame(), t = button->titleLabel().frame();
        EXPECT_EQ(i.size, image);
        EXPECT_NEAR(i.midX(), row.imageCentre.x, 0.5);
        EXPECT_NEAR(i.midY(), row.imageCentre.y, 0.5);
        EXPECT_NEAR(t.midX(), row.titleCentre.x, 0.5);
        EXPECT_NEAR(t.midY(), row.titleCentre.y, 0.5);
        // Centres alone could also match with insets that cancel out, so for the clearing styles
        // the insets themselves are checked to be zero. An unknown style such as 99 clears like 4.
        if (row.style >= 4) {
            EXPECT_TRUE(button->titleEdgeInsets().isZero());
            EXPECT_TRUE(button->imageEdgeInsets().isZero());
        }
    }
    // The nib button stacks image above title with 5 points between their insets.
    auto nibButton = UIViewExtension::ViewFromXib<DWOImageTitleBtn>();
    ASSERT_TRUE(nibButton);
    nibButton->setImage(UIImageTNColor::sdkImageNamed("tn_noPic.png"));
    nibButton->setTitle("充值");
    nibButton->titleLabel().setFont(plat::Font::systemFont(14));
    // awakeFromNib is called by hand once the image, title and font are in place, since the insets
    // depend on their sizes. The title moves left by the image's 60 and down by 60 + 5, and the
    // image moves up by the title's height + 5 and right by the title's width.
    nibButton->awakeFromNib();
    EXPECT_EQ(nibButton->titleEdgeInsets(), (plat::EdgeInsets{0, -iw, -(ih + 5), 0}));
    EXPECT_EQ(nibButton->imageEdgeInsets(), (plat::EdgeInsets{-(th + 5), 0, 0, -tw}));
}

// ---- Toast ---------------------------------------------------------------------------------------

TEST_F(KitTest, ToastGeometry) {
    const double lineHeight = plat::Font::boldSystemFont(16).lineHeight();
    struct Row {
        std::string text;
        bool wraps;
    } rows[] = {{"请输入手机号", false},
                {"x", false},
                {"验证码已发送，请注意查收短信，五分钟内有效，如未收到请稍后重新获取验证码", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        auto box = DWOMessage::showMessage(row.text, window);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->superview(), window);
        // The label is expected as the box's first subview, so anything inserted beneath it would
        // break this lookup.
        auto label = std::dynamic_pointer_cast<plat::Label>(box->subviews().at(0));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), row.text);
        EXPECT_EQ(label->font(), plat::Font::boldSystemFont(16));
        EXPECT_EQ(label->textColor(), plat::Color::whiteColor());
        EXPECT_EQ(label->textAlignment(), plat::TextAlignment::Center);
        const Rect l = label->frame(), b = box->frame();
        EXPECT_EQ(l.origin, (plat::Point{10, 10}));
        // The box is the label with a margin of 10 on each side, hence 20 more in both directions.
        EXPECT_EQ(b.size, (plat::Size{l.size.width + 20, l.size.height + 20}));
        EXPECT_DOUBLE_EQ(b.origin.x, (375 - l.size.width - 20) / 2);
        // Two thirds of the free height go above the box and one third below. A label 20 high
        // makes a box of 40, so y is (812 - 40) / 3 × 2, about 514.7.
        EXPECT_DOUBLE_EQ(b.origin.y, (812 - l.size.height - 20) / 3 * 2);
        EXPECT_EQ(box->backgroundColor(), plat::Color::black());
        EXPECT_EQ(box->layer().cornerRadius(), 5);
        EXPECT_TRUE(box->clipsToBounds());
        if (row.wraps) {
            EXPECT_EQ(label->numberOfLines(), 0);
            // The label may take the screen's width less 40, here 335. The long text is 36
            // characters at 16 points, about 576 wide, so it needs a second line, and 1.5 line
            // heights tells two lines from one.
            EXPECT_LE(l.size.width, 375 - 40);
            EXPECT_GT(l.size.height, 1.5 * lineHeight);
        } else {
            EXPECT_EQ(label->numberOfLines(), 1);
            EXPECT_NEAR(l.size.height, std::ceil(lineHeight), 1);
            // A label narrower than its measured text would cut the text off, so the measured
            // width is the lower limit.
            EXPECT_GE(l.size.width, DWOMessage::getWidthWithText(row.text, lineHeight, 16));
        }
        // The clock stands still in this test, so a box would never fade away by itself. It is
        // removed by hand to keep the window empty for the check after the loop.
        box->removeFromSuperview();
    }
    // Without a text, with an empty one or without a window, there is no toast and the result is
    // null, so callers have to test it before use. The empty window below shows that no half-built
    // box stays behind.
    EXPECT_FALSE(DWOMessage::showMessage(std::nullopt, window));
    EXPECT_FALSE(DWOMessage::showMessage("", window));
    EXPECT_FALSE(DWOMessage::showMessage("x", nullptr));
    EXPECT_TRUE(window->subviews().empty());

    // Width measurement: one line, "无" for nothing, 13 pt for sizes that are not positive.
    EXPECT_GT(DWOMessage::getWidthWithText("无", 0, 13), 0);
    EXPECT_EQ(DWOMessage::getWidthWithText("", 20, 13), DWOMessage::getWidthWithText("无", 20, 13));
    // A missing text counts as "无" and a size of 0 as 13. The height of -1 makes no difference to
    // the measured width.
    EXPECT_EQ(DWOMessage::getWidthWithText(std::nullopt, -1, 0), DWOMessage::getWidthWithText("无", 0, 13));
    // These are full-width characters, so six of them should measure six times one, give or take a
    // point of rounding.
    EXPECT_NEAR(DWOMessage::getWidthWithText("请输入手机号", 0, 16), 6 * DWOMessage::getWidthWithText("无", 0, 16), 1);
}

TEST_F(KitTest, ToastFadesOnTheClockAndToastsOverlap) {
    auto first = DWOMessage::showMessage("密码错误", window);
    env.advance(plat::seconds(1.0));
    auto second = DWOMessage::showMessage("请输入账号", window);  // not queued: shown at once
    ASSERT_TRUE(first && second);
    EXPECT_EQ(window->subviews().size(), 2u);
    // Both boxes are placed by the same rule in the same window, so they cover the same area
    // instead of stacking.
    EXPECT_TRUE(first->frame().intersects(second->frame()));
    EXPECT_DOUBLE_EQ(second->alpha(), 1);

    // first: shown at 0, fades from 0.3 to 2.3; second: shown at 1.0, fades from 1.3 to 3.3.
    struct Step {
        // Seconds since the first toast, in rising order. At 1.2 it is 0.9 s into its 2 s fade,
        // where a straight line would give 0.55, within the 0.06 allowed around 0.6. At exactly
        // 2.3 the box is invisible but still in the window, and by 2.31 it has been removed.
        double at;
        double firstAlpha, secondAlpha;  // negative: removed
    } steps[] = {{1.2, 0.6, 1}, {1.3, 0.5, 1}, {2.3, 0, 0.5}, {2.31, -1, 0.5}, {3.3, -1, 0}, {3.31, -1, -1}};
    double now = 1.0;
    for (const auto& step : steps) {
        // The steps hold absolute times while advance takes a distance, so the time already passed
        // is subtracted. It starts at 1.0 because of the advance between the two toasts.
        env.advance(plat::seconds(step.at - now));
        now = step.at;
        SCOPED_TRACE(step.at);
        // The shared pointers keep the boxes alive after they leave the window, so their missing
        // superview can still be read.
        for (auto [box, alpha] : {std::pair{first, step.firstAlpha}, std::pair{second, step.secondAlpha}}) {
            if (alpha < 0) {
                EXPECT_EQ(box->superview(), nullptr);
            } else {
                EXPECT_EQ(box->superview(), window);
                EXPECT_NEAR(box->alpha(), alpha, 0.06);
            }
        }
    }
    EXPECT_TRUE(window->subviews().empty());
}

TEST_F(KitTest, ToastStaysPutBeforeItsDelayAndTakesTouchesOnItsBox) {
    // The button fills the screen, so a tap that passed through the toast would be counted.
    auto button = std::make_shared<plat::Button>(Rect{0, 0, 375, 812});
    int taps = 0;
    button->addTarget(plat::control_event::TouchUpInside, [&](plat::Control&) { ++taps; });
    window->addSubview(button);
    auto box = DWOMessage::showMessage("网络异常", window);
    env.advance(plat::seconds(0.29));
    EXPECT_DOUBLE_EQ(box->alpha(), 1);
    // The fade is registered as soon as the toast is shown, with its start in the future. At 0.29
    // s the alpha is still 1 and the start lies 0.3 - 0.29 = 0.01 s ahead.
    const auto running = plat::Animator::shared().runningAnimations();
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0].property, "alpha");
    EXPECT_NEAR(plat::toSeconds(running[0].duration), 2.0, 1e-9);
    EXPECT_NEAR(plat::toSeconds(running[0].start - env.now()), 0.01, 1e-6);
    // The box takes the touch while it shows (it is a plain view over the button).
    ui.tap(test::UiDriver::screenPoint(*box));
    env.runUntilIdle();
    EXPECT_EQ(taps, 0);
}

TEST_F(KitTest, ToastGoesOnTheFrontMostFullScreenWindow) {
    auto full = std::make_shared<plat::Window>(plat::Screen::main().bounds());
    full->makeKeyAndVisible();
    auto small = std::make_shared<plat::Window>(Rect{0, 0, 200, 200});
    // The higher level puts this window in front, and it is key as well, so only its size of 200
    // by 200 can rule it out.
    small->setWindowLevel(1);
    small->makeKeyAndVisible();  // key, but not screen-sized
    EXPECT_EQ(DWOWindowManager::topWindow(), full);
    // Called without a window, showMessage picks the one that topWindow finds.
    auto box = DWOMessage::showMessage("已复制");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->superview(), full);
    full->makeKeyWindow();
    window->makeKeyWindow();  // a full-screen key window wins, even behind another
    EXPECT_EQ(DWOWindowManager::topWindow(), window);
    // Hidden windows don't count even when they fill the screen. With both of them hidden no
    // candidate is left, which leads to the fallback below.
    full->setHidden(true);
    window->setHidden(true);
    small->makeKeyWindow();
    EXPECT_EQ(DWOWindowManager::topWindow(), small);  // none qualifies: the key window
}

// ---- Base page -----------------------------------------------------------------------------------

class Page : public TNBaseVC {
public:
    PLAT_CLASS_NAME("TestPage")
};

TEST_F(KitTest, BasePageTitleBackItemAndPop) {
    auto root = std::make_shared<Page>();
    root->setTitle("早");  // before it ever appeared: no label, empty title view
    EXPECT_FALSE(root->titlelable());
    EXPECT_FALSE(root->navigationItem().titleView);
    auto nav = std::make_shared<plat::NavigationController>(root);
    // The navigation controller is presented from another controller so that going back from its
    // only page has something to dismiss.
    auto presenter = std::make_shared<plat::ViewController>();
    window->setRootViewController(presenter);
    presenter->presentViewController(nav, false);
    // The title label is made only once the page appears, so the pending work has to run before
    // the label is asked for.
    env.runUntilIdle();
    ASSERT_TRUE(root->titlelable());
    root->setTitle("小号管理");
    EXPECT_EQ(root->titlelable()->text(), "小号管理");
    EXPECT_EQ(root->titlelable()->frame(), (Rect{0, 0, 95, 30}));
    EXPECT_EQ(root->titlelable()->font(), plat::Font::boldSystemFont(20));
    EXPECT_EQ(root->navigationItem().titleView, root->titlelable());
    // The text goes into the label alone. The item's own title stays empty.
    EXPECT_TRUE(root->navigationItem().title.empty());

    // The back item: a 70 × 30 holder with the bundle's back image in a 30 × 25 button.
    ASSERT_EQ(root->navigationItem().leftBarButtonItems.size(), 1u);
    auto holder = root->navigationItem().leftBarButtonItems[0].customView;
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->frame().size, (plat::Size{70, 30}));
    auto back = std::dynamic_pointer_cast<plat::Button>(holder->subviews().at(0));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->frame(), (Rect{0, 2, 30, 25}));
    ASSERT_TRUE(back->currentImage());
    EXPECT_NE(back->currentImage()->source().find("DERIR.bundle/TN_nav_back"), std::string::npos);

    // A deeper page pops one level, with its title view taken off the bar.
    auto deeper = std::make_shared<Page>();
    nav->pushViewController(deeper, false);
    env.runUntilIdle();
    // This comes after the push has settled, so the deeper page already has its navigation item on
    // the bar.
    deeper->SetBarTitleViewWithTitle("充值中心", UIImageTNColor::sdkImageNamed("dor_pay_titleIcon"));
    auto titleView = deeper->navigationItem().titleView;
    ASSERT_TRUE(titleView);
    EXPECT_EQ(titleView->tag(), TNBaseVC::kTitleViewTag);
    EXPECT_EQ(titleView->frame().size, (plat::Size{120, 30}));
    // The 20 wide icon and a gap of 5 put the label at x = 25, and 25 + 95 fills the holder's 120.
    // The icon's y of 5 centres it in the height of 30.
    EXPECT_EQ(titleView->subviews().at(0)->frame(), (Rect{25, 0, 95, 30}));
    EXPECT_EQ(titleView->subviews().at(1)->frame(), (Rect{0, 5, 20, 20}));
    ui.layout();
    EXPECT_TRUE(nav->navigationBar()->viewWithTag(TNBaseVC::kTitleViewTag));
    // With two pages on the stack this must pop one page and leave the presentation alone. The
    // second of clock time afterwards lets the transition finish before the stack and the bar are
    // checked.
    deeper->popAction();
    env.advance(plat::seconds(1));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(nav->presentingViewController(), presenter.get());
    EXPECT_FALSE(nav->navigationBar()->viewWithTag(TNBaseVC::kTitleViewTag));

    // The only page dismisses the whole navigation controller, through its back button.
    ui.layout();
    auto rootBack = std::dynamic_pointer_cast<plat::Button>(
        root->navigationItem().leftBarButtonItems[0].customView->subviews().at(0));
    // The press goes through the button's event and not straight to popAction, so the wiring of
    // the back item is covered too. Dismissing leaves the page on the navigation controller's own
    // stack.
    rootBack->sendActionsForControlEvents(plat::control_event::TouchUpInside);
    env.advance(plat::seconds(1));
    EXPECT_FALSE(presenter->presentedViewController());
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_TRUE(root->navigationItem().leftBarButtonItems.at(0).customView->subviews().empty());  // hidden
}

TEST_F(KitTest, BasePageClosesTheKeyboardOnReturn) {
    auto page = std::make_shared<Page>();
    window->setRootViewController(page);
    env.runUntilIdle();
    auto field = std::make_shared<plat::TextField>(Rect{20, 100, 200, 40});
    // The page has to be the field's delegate, since it is the page that closes the keyboard on
    // return.
    field->setDelegate(page);
    page->view()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_TRUE(test::UiDriver::type("abc"));
    EXPECT_TRUE(field->isFirstResponder());
    // Typing reports success although the text stays "abc": the line break is consumed as a return
    // and not inserted.
    ASSERT_TRUE(test::UiDriver::type("\n"));  // a typed line break
    EXPECT_EQ(field->text(), "abc");
    EXPECT_FALSE(field->isFirstResponder());
    // Every way of closing the keyboard ends with the field out of focus, so it is focused again
    // before the next one is tried.
    ASSERT_TRUE(field->becomeFirstResponder());
    test::UiDriver::pressReturn();  // the return key
    EXPECT_EQ(field->text(), "abc");
    EXPECT_FALSE(field->isFirstResponder());
    // A touch on the page ends editing.
    ASSERT_TRUE(field->becomeFirstResponder());
    // The point lies well outside the field, which covers x from 20 to 220 and y from 100 to 140,
    // so the touch reaches the page.
    ui.tap(plat::Point{300, 600});
    env.runUntilIdle();
    EXPECT_FALSE(field->isFirstResponder());
}

// ---- Dot loader ----------------------------------------------------------------------------------

TEST_F(KitTest, DotLoaderPulsesNineCopiesAndCyclesItsTitle) {
    auto loader = UIViewExtension::ViewFromXib<TNProgressDP>();
    ASSERT_TRUE(loader);
    EXPECT_EQ(loader->frame().size, (plat::Size{80, 80}));
    loader->setCenter({187.5, 400});
    window->addSubview(loader);
    EXPECT_FALSE(loader->imageView());
    auto replicator = loader->replayer();
    ASSERT_TRUE(replicator);
    EXPECT_EQ(replicator->frame(), loader->bounds());
    const auto copies = loader->instances();
    ASSERT_EQ(copies.size(), 9u);
    EXPECT_EQ(copies[0], loader->dotLayer());
    for (std::size_t i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE(i);
        // The ring has a radius of 30 around the middle of the 80 by 80 view. Copy 0 sits at (40,
        // 10), and copy 3, at 120 degrees, at about (66, 55).
        const double angle = 2 * std::numbers::pi * static_cast<double>(i) / 9;  // clockwise from the top
        EXPECT_NEAR(copies[i]->center().x, 40 + 30 * std::sin(angle), 1e-9);
        EXPECT_NEAR(copies[i]->center().y, 40 - 30 * std::cos(angle), 1e-9);
        EXPECT_EQ(copies[i]->bounds().size, (plat::Size{13, 13}));
        EXPECT_EQ(copies[i]->layer().cornerRadius(), 6.5);
        // The resting scale is 0, so a dot can be seen only while its pulse runs.
        EXPECT_EQ(copies[i]->transform(), plat::AffineTransform::scale(0, 0));  // hidden until shown
        EXPECT_TRUE(copies[i]->layer().animationKeys().empty());
    }

    loader->showWithTitle("加载中");
    for (std::size_t i = 0; i < copies.size(); ++i) {
        auto pulse = copies[i]->layer().animationForKey(TNProgressDP::kPulseKey);
        ASSERT_TRUE(pulse);
        EXPECT_EQ(pulse->keyPath, "transform.scale");
        EXPECT_EQ(std::get<double>(*pulse->fromValue), 1.0);
        EXPECT_EQ(std::get<double>(*pulse->toValue), 0.0);
        EXPECT_EQ(pulse->duration, 0.7);
        EXPECT_TRUE(pulse->isEndless());
        EXPECT_EQ(pulse->timing, plat::TimingFunction::EaseInEaseOut);
        // The starts are spread over one cycle: a copy begins 0.7 / 9, about 0.078 s, after the
        // one before it. Copy 8 starts at about 0.622, so the wave runs on into copy 0's next
        // cycle at 0.7 without a jump.
        EXPECT_NEAR(pulse->beginTime, 0.7 / 9 * static_cast<double>(i), 1e-12);
    }
    auto label = loader->label();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "加载中...");
    EXPECT_EQ(label->font(), plat::Font::systemFont(15));
    // The label hangs 8 points below the loader, outside its 80 point height, so a parent needs
    // room for it there.
    EXPECT_NEAR(label->frame().origin.y, 80 + 8, 1e-9);
    EXPECT_NEAR(label->center().x, 40, 1e-9);
    // Every 0.2 s the trailing dots change: "..." (tag 0 -> 1), "..", ".", "...".
    const char* expected[] = {"加载中...", "加载中..", "加载中.", "加载中..."};
    for (const char* text : expected) {
        env.advance(plat::seconds(0.2));
        EXPECT_EQ(label->text(), text);
    }
    // The timer is held here because dismiss clears the loader's own pointer, and the test still
    // has to see that the timer was stopped and not merely let go.
    auto timer = loader->timer();
    ASSERT_TRUE(timer);
    loader->dismiss();
    EXPECT_FALSE(timer->isValid());
    EXPECT_FALSE(loader->timer());
    EXPECT_FALSE(label->superview());
    EXPECT_FALSE(replicator->superview());
    EXPECT_TRUE(copies[3]->layer().animationKeys().empty());

    // A loader dropped while its title runs leaves no timer behind.
    auto other = TNProgressDP::create({0, 0, 60, 60});
    other->showWithTitle("请稍候");
    auto otherTimer = other->timer();
    // This was the last reference, and the loader can only be destroyed if its running timer holds
    // no strong reference back to it. With one, the loader would live on and the timer would stay
    // valid.
    other.reset();
    EXPECT_FALSE(otherTimer->isValid());
}

// ---- Registry ------------------------------------------------------------------------------------

class SceneProbe : public TNBaseVC {
public:
    PLAT_CLASS_NAME("SceneProbe")
};

// Its nib name is registered below with a maker that returns a plain View, so the lookup succeeds
// and only the type is wrong.
struct WrongNib : plat::View {
    static constexpr const char* kNibName = "TNProbeNib";
};

TEST(DERIRRegistry, MakesRegisteredScenesAndNibsByName) {
    // The registry is shared by the whole process and nothing here unregisters, so the test uses
    // probe names that don't clash with real scenes and nibs.
    auto& scenes = DERIRScenes::sharedInstance();
    EXPECT_TRUE(scenes.hasNib("TNProgressDP"));
    EXPECT_TRUE(scenes.hasNib("DWOImageTitleBtn"));
    EXPECT_FALSE(scenes.hasScene("TNUserShow", "TNLoginVC"));  // its screen registers it
    EXPECT_FALSE(scenes.instantiate("TNUserShow", "TNLoginVC"));
    EXPECT_FALSE(scenes.loadNib("TNLoginRzView"));

    // What is registered is a maker and not a controller, which is why two calls to instantiate
    // give two separate objects.
    scenes.registerScene("TNProbeBoard", "SceneProbe", [] { return std::make_shared<SceneProbe>(); });
    auto a = scenes.instantiate("TNProbeBoard", "SceneProbe");
    auto b = scenes.instantiate("TNProbeBoard", "SceneProbe");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);  // a new controller each time
    EXPECT_EQ(a->className(), "SceneProbe");
    // The key is the storyboard together with the scene, listed as "TNProbeBoard/SceneProbe", so
    // the same scene name under another storyboard finds nothing.
    EXPECT_FALSE(scenes.instantiate("TNOtherBoard", "SceneProbe"));  // scenes belong to their storyboard
    EXPECT_NE(std::find(scenes.sceneNames().begin(), scenes.sceneNames().end(), "TNProbeBoard/SceneProbe"),
              scenes.sceneNames().end());
    // A nib of the wrong class gives nothing rather than a wrong view.
    scenes.registerNib(WrongNib::kNibName, [] { return std::make_shared<plat::View>(); });
    // loadNib doesn't know the wanted class and returns the plain view. The type is checked in
    // ViewFromXib, which gives null on a mismatch, so its callers have to test the result.
    EXPECT_TRUE(scenes.loadNib(WrongNib::kNibName));
    EXPECT_FALSE(UIViewExtension::ViewFromXib<WrongNib>());
}

}  // namespace views_test
