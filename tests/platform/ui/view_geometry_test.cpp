// Geometry of the view tree: frames through transforms and anchor points, conversion between
// views and windows, hit-testing and its pass-through rules.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>

#include "platform/ui/application.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace view_geometry_test {

using namespace plat;
constexpr double kPi = std::numbers::pi;

std::shared_ptr<View> named(std::map<const View*, std::string>& names, std::string name, Rect frame) {
    auto v = std::make_shared<View>(frame);
    names[v.get()] = std::move(name);
    return v;
}

class ViewGeometry : public ::testing::Test {
protected:
    void SetUp() override { Application::shared().resetForTesting(); }
    void TearDown() override { Application::shared().resetForTesting(); }
};

TEST_F(ViewGeometry, FrameFollowsTransformAndAnchorPoint) {
    struct Case {
        const char* what;
        Rect frame;
        Point anchor;
        AffineTransform transform;
        Rect expectedFrame;
        Point expectedCenter;
    };
    const Case cases[] = {
        {"identity", {10, 20, 50, 40}, {0.5, 0.5}, {}, {10, 20, 50, 40}, {35, 40}},
        {"quarter turn swaps the box about the centre",
         {10, 20, 50, 40},
         {0.5, 0.5},
         AffineTransform::rotation(kPi / 2),
         {15, 15, 40, 50},
         {35, 40}},
        {"scale 2 grows about the centre",
         {10, 20, 50, 40},
         {0.5, 0.5},
         AffineTransform::scale(2, 2),
         {-15, 0, 100, 80},
         {35, 40}},
        // Anchor at the bottom middle keeps the position: the box moves up by half its height.
        {"anchor bottom middle", {10, 20, 50, 40}, {0.5, 1.0}, {}, {10, 0, 50, 40}, {35, 40}},
        // The turntable tile: anchor (0.5, 1), half a turn about its bottom middle.
        {"half turn about the bottom middle",
         {10, 20, 50, 40},
         {0.5, 1.0},
         AffineTransform::rotation(kPi),
         {10, 40, 50, 40},
         {35, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        View v(c.frame);
        v.layer().setAnchorPoint(c.anchor);
        v.setTransform(c.transform);
        EXPECT_TRUE(nearlyEqual(v.frame(), c.expectedFrame)) << toString(v.frame());
        EXPECT_TRUE(nearlyEqual(v.center(), c.expectedCenter)) << toString(v.center());
        EXPECT_EQ(v.bounds().size, c.frame.size);
    }
}

TEST_F(ViewGeometry, ProgressLabelTurnedAboutItsCornerCoversTheBar) {
    // A 146 × 14 label turned a quarter about its bottom-right corner, placed at (0, bar height),
    // lies exactly over a 14 × 146 bar.
    auto bar = std::make_shared<View>(Rect{0, 0, 14, 146});
    auto label = std::make_shared<Label>(Rect{0, 0, 146, 14});
    bar->addSubview(label);
    label->layer().setAnchorPoint({1, 1});
    label->layer().setPosition({0, 146});
    label->setTransform(AffineTransform::rotation(kPi / 2));
    EXPECT_TRUE(nearlyEqual(label->frame(), Rect{0, 0, 14, 146}, 1e-9)) << toString(label->frame());
}

TEST_F(ViewGeometry, ConvertsPointsThroughNestedTransforms) {
    auto root = std::make_shared<View>(Rect{0, 0, 400, 400});
    auto parent = std::make_shared<View>(Rect{100, 50, 200, 100});
    auto child = std::make_shared<View>(Rect{10, 20, 50, 40});
    root->addSubview(parent);
    parent->addSubview(child);
    child->setTransform(AffineTransform::rotation(kPi / 2));
    parent->setTransform(AffineTransform::scale(0.5, 0.5));  // parent centre (200, 100) stays

    struct Case {
        Point inChild;
        Point inParent;
    };
    // The child's corners land on the rotated box (15..55, 15..65) of the parent.
    const Case cases[] = {{{0, 0}, {55, 15}}, {{50, 0}, {55, 65}}, {{0, 40}, {15, 15}}, {{25, 20}, {35, 40}}};
    for (const Case& c : cases) {
        const Point p = child->convertPointTo(c.inChild, parent.get());
        EXPECT_TRUE(nearlyEqual(p, c.inParent, 1e-9)) << toString(c.inChild) << " -> " << toString(p);
        const Point back = child->convertPointFrom(p, parent.get());
        EXPECT_TRUE(nearlyEqual(back, c.inChild, 1e-9));
        // Into the root: the parent halves distances about its centre (200, 100).
        const Point inRoot = child->convertPointTo(c.inChild, root.get());
        const Point expected{200 + (c.inParent.x - 100) * 0.5, 100 + (c.inParent.y - 50) * 0.5};
        EXPECT_TRUE(nearlyEqual(inRoot, expected, 1e-9)) << toString(inRoot);
    }
    // Rectangles come back as the bounding box of the turned rectangle.
    EXPECT_TRUE(nearlyEqual(child->convertRectTo(child->bounds(), parent.get()), Rect{15, 15, 40, 50}, 1e-9));
    // Bounds origins shift the content (a scrolled container).
    parent->setTransform({});
    parent->setBounds({0, 30, 200, 100});
    EXPECT_TRUE(nearlyEqual(child->convertPointTo({25, 20}, root.get()), Point{135, 60}, 1e-9));
}

TEST_F(ViewGeometry, ConvertsBetweenWindowsThroughTheScreen) {
    auto a = std::make_shared<Window>(Rect{0, 0, 375, 667});
    auto b = std::make_shared<Window>(Rect{50, 100, 200, 200});
    auto va = std::make_shared<View>(Rect{10, 10, 20, 20});
    auto vb = std::make_shared<View>(Rect{5, 5, 20, 20});
    a->addSubview(va);
    b->addSubview(vb);
    // (0, 0) of vb is (55, 105) on the screen, which is (45, 95) in va.
    EXPECT_TRUE(nearlyEqual(vb->convertPointTo({0, 0}, va.get()), Point{45, 95}));
    EXPECT_TRUE(nearlyEqual(va->convertPointFrom({0, 0}, vb.get()), Point{45, 95}));
    // Null means the view's own window.
    EXPECT_TRUE(nearlyEqual(vb->convertPointTo({0, 0}, nullptr), Point{5, 5}));
}

TEST_F(ViewGeometry, HitTestingFollowsThePlatformsRules) {
    std::map<const View*, std::string> names;
    auto window = std::make_shared<Window>(Rect{0, 0, 375, 667});
    names[window.get()] = "window";
    EXPECT_EQ(window->hitTest({10, 10}, nullptr), nullptr);  // windows start hidden
    window->makeKeyAndVisible();
    auto back = named(names, "back", {0, 0, 375, 667});
    window->addSubview(back);

    auto hidden = named(names, "hidden", {0, 0, 100, 100});
    hidden->setHidden(true);
    auto faint = named(names, "faint", {0, 100, 100, 100});
    faint->setAlpha(0.009);
    auto barely = named(names, "barely", {0, 200, 100, 100});
    barely->setAlpha(0.01);
    auto locked = named(names, "locked", {100, 0, 100, 100});
    locked->setUserInteractionEnabled(false);
    auto lockedChild = named(names, "lockedChild", {0, 0, 50, 50});
    locked->addSubview(lockedChild);
    // A child sticking out of its parent is not reached outside the parent (clipping or not).
    auto small = named(names, "small", {100, 100, 50, 50});
    auto overhang = named(names, "overhang", {25, 25, 100, 100});
    small->addSubview(overhang);
    // A square turned 45° about its centre (250, 350): its frame is larger than its outline.
    auto turned = named(names, "turned", {200, 300, 100, 100});
    turned->setTransform(AffineTransform::rotation(kPi / 4));
    // Labels and image views take no touches unless told.
    auto label = std::make_shared<Label>(Rect{0, 400, 100, 50});
    names[label.get()] = "label";
    auto image = std::make_shared<ImageView>(Rect{100, 400, 100, 50});
    names[image.get()] = "image";
    auto tappableImage = std::make_shared<ImageView>(Rect{200, 400, 100, 50});
    tappableImage->setUserInteractionEnabled(true);
    names[tappableImage.get()] = "tappableImage";
    for (auto& v : std::vector<std::shared_ptr<View>>{hidden, faint, barely, locked, small, turned, label, image,
                                                      tappableImage}) {
        back->addSubview(v);
    }
    // Later subviews are in front.
    auto under = named(names, "under", {0, 500, 100, 100});
    auto over = named(names, "over", {50, 500, 100, 100});
    back->addSubview(under);
    back->addSubview(over);

    struct Case {
        Point p;
        const char* expect;
    };
    const Case cases[] = {
        {{50, 50}, "back"},             // hidden view: falls through
        {{50, 150}, "back"},            // alpha under 0.01: falls through
        {{50, 250}, "barely"},          // alpha 0.01 still takes touches
        {{110, 10}, "back"},            // interaction off: neither it nor its child
        {{130, 130}, "overhang"},       // inside the parent and the child
        {{110, 110}, "small"},          // inside the parent only
        {{170, 170}, "back"},           // the child's part outside its parent
        {{250, 350}, "turned"},         // centre of the turned square
        {{250, 290}, "turned"},         // top corner of the diamond, above the unturned square
        {{205, 305}, "back"},           // corner of the unturned square, outside the diamond
        {{50, 425}, "back"},            // label
        {{150, 425}, "back"},           // image view
        {{250, 425}, "tappableImage"},  // image view with interaction on
        {{75, 550}, "over"},            // overlap: the front view wins
        {{25, 550}, "under"},
        {{400, 10}, ""},  // outside the window
    };
    for (const Case& c : cases) {
        auto hit = window->hitTest(c.p, nullptr);
        const std::string got = hit ? names[hit.get()] : "";
        EXPECT_EQ(got, c.expect) << "at " << toString(c.p);
    }
}

TEST_F(ViewGeometry, SubviewOrderOperations) {
    auto parent = std::make_shared<View>();
    auto a = std::make_shared<View>(), b = std::make_shared<View>(), c = std::make_shared<View>();
    parent->addSubview(a);
    parent->addSubview(b);
    parent->addSubview(c);
    auto order = [&] {
        std::string s;
        for (auto& v : parent->subviews())
            s += v == a ? "a" : v == b ? "b" : v == c ? "c" : "?";
        return s;
    };
    EXPECT_EQ(order(), "abc");
    parent->bringSubviewToFront(a.get());
    EXPECT_EQ(order(), "bca");
    parent->sendSubviewToBack(c.get());
    EXPECT_EQ(order(), "cba");
    parent->addSubview(c);  // re-adding moves it to the front
    EXPECT_EQ(order(), "bac");
    parent->insertSubviewBelow(c, b.get());
    EXPECT_EQ(order(), "cba");
    parent->insertSubviewAbove(c, a.get());
    EXPECT_EQ(order(), "bac");
    parent->exchangeSubviews(0, 2);
    EXPECT_EQ(order(), "cab");
    // Moving to another parent takes it out of the first.
    auto other = std::make_shared<View>();
    other->addSubview(a);
    EXPECT_EQ(order(), "cb");
    EXPECT_EQ(a->superview(), other);
    a->removeFromSuperview();
    EXPECT_EQ(a->superview(), nullptr);
    // A view made its own ancestor's subview: invariants_test (it aborts in the checked builds).
}

TEST_F(ViewGeometry, SuperviewLinkIsWeak) {
    auto child = std::make_shared<View>();
    {
        auto parent = std::make_shared<View>();
        parent->addSubview(child);
        EXPECT_NE(child->superview(), nullptr);
    }
    EXPECT_EQ(child->superview(), nullptr);
    EXPECT_EQ(child->superviewPtr(), nullptr);
}

TEST_F(ViewGeometry, ViewWithTagSearchesDepthFirstFromTheView) {
    auto root = std::make_shared<View>();
    auto a = std::make_shared<View>(), a1 = std::make_shared<View>(), b = std::make_shared<View>();
    a->setTag(10);
    a1->setTag(11);
    b->setTag(11);
    root->addSubview(a);
    a->addSubview(a1);
    root->addSubview(b);
    EXPECT_EQ(root->viewWithTag(11), a1);   // depth first: a's subtree before b
    EXPECT_EQ(root->viewWithTag(0), root);  // the view itself counts
    EXPECT_EQ(root->viewWithTag(99), nullptr);
}

class Recorder : public View {
public:
    std::vector<std::string>* log;
    std::string name;
    Recorder(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    void layoutSubviews() override { log->push_back(name + ".layout"); }
    void willMoveToWindow(Window* w) override { log->push_back(name + (w ? ".willMoveToWindow" : ".willLeaveWindow")); }
    void didMoveToWindow() override { log->push_back(name + (window() ? ".didMoveToWindow" : ".didLeaveWindow")); }
    void didMoveToSuperview() override { log->push_back(name + ".didMoveToSuperview"); }
};

TEST_F(ViewGeometry, LayoutAndMoveHooks) {
    std::vector<std::string> log;
    auto window = std::make_shared<Window>(Rect{0, 0, 100, 100});
    auto parent = std::make_shared<Recorder>(&log, "p");
    auto child = std::make_shared<Recorder>(&log, "c");
    parent->addSubview(child);
    EXPECT_EQ(log, (std::vector<std::string>{"c.didMoveToSuperview"}));
    log.clear();
    window->addSubview(parent);
    EXPECT_EQ(log, (std::vector<std::string>{"p.willMoveToWindow", "c.willMoveToWindow", "p.didMoveToSuperview",
                                             "p.didMoveToWindow", "c.didMoveToWindow"}));
    log.clear();
    window->layoutIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string>{"p.layout", "c.layout"}));
    log.clear();
    window->layoutIfNeeded();
    EXPECT_TRUE(log.empty());
    // A size change asks for layout; a move does not.
    parent->setFrame({5, 5, 0, 0});
    window->layoutIfNeeded();
    EXPECT_TRUE(log.empty());
    parent->setFrame({5, 5, 10, 10});
    window->layoutIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string>{"p.layout"}));
    log.clear();
    parent->removeFromSuperview();
    EXPECT_EQ(log, (std::vector<std::string>{"p.willLeaveWindow", "c.willLeaveWindow", "p.didMoveToSuperview",
                                             "p.didLeaveWindow", "c.didLeaveWindow"}));
}

TEST_F(ViewGeometry, AutoresizingFollowsTheSuperviewsSize) {
    auto parent = std::make_shared<View>(Rect{0, 0, 100, 100});
    auto fill = std::make_shared<View>(Rect{10, 10, 80, 80});
    fill->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
    auto pinnedRight = std::make_shared<View>(Rect{70, 0, 20, 20});
    pinnedRight->setAutoresizingMask(autoresizing::FlexibleLeftMargin);
    auto fixed = std::make_shared<View>(Rect{0, 0, 20, 20});
    parent->addSubview(fill);
    parent->addSubview(pinnedRight);
    parent->addSubview(fixed);
    parent->setFrame({0, 0, 200, 150});
    EXPECT_EQ(fill->frame(), (Rect{10, 10, 180, 130}));
    EXPECT_EQ(pinnedRight->frame(), (Rect{170, 0, 20, 20}));
    EXPECT_EQ(fixed->frame(), (Rect{0, 0, 20, 20}));
}

TEST_F(ViewGeometry, ContentModeRectangles) {
    const Rect box{0, 0, 100, 50};
    const Size image{20, 20};
    EXPECT_EQ(contentModeRect(ContentMode::ScaleToFill, box, image), box);
    EXPECT_EQ(contentModeRect(ContentMode::ScaleAspectFit, box, image), (Rect{25, 0, 50, 50}));
    EXPECT_EQ(contentModeRect(ContentMode::ScaleAspectFill, box, image), (Rect{0, -25, 100, 100}));
    EXPECT_EQ(contentModeRect(ContentMode::Center, box, image), (Rect{40, 15, 20, 20}));
    EXPECT_EQ(contentModeRect(ContentMode::BottomRight, box, image), (Rect{80, 30, 20, 20}));
}

}  // namespace view_geometry_test
