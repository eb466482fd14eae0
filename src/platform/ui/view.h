#pragma once
// Views and their layers: a retained tree with the platform's semantics.
//
// Geometry follows the platform's layer model. A view has bounds (its own coordinate space), a
// position (`center`) in its superview, an anchor point (unit coordinates of the bounds that sit on
// the position, (0.5, 0.5) by default) and a transform applied around the anchor point. A point p
// of the view maps to its superview as  position + T(p - bounds.origin - anchor × bounds.size).
// `frame` is the bounding box of the transformed bounds in the superview; setting it sets the
// position and the bounds size (with an identity transform, the frame comes back as set).
//
// Hit-testing skips hidden views, views with alpha under 0.01 and views with user interaction
// off (and everything inside them), so touches reach what lies behind; a point outside a view's
// bounds never reaches its subviews (whether or not it clips); subviews are tried front to back;
// transforms are followed, so a rotated view takes taps inside its rotated outline.
//
// Ownership: a view holds its subviews strongly; the link to its superview is weak (cleared when
// the superview goes away). Everything here runs on the main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/class_name.h"
#include "platform/ui/color.h"
#include "platform/ui/geometry.h"
#include "platform/ui/responder.h"

namespace plat {

class View;
class Window;
class GestureRecognizer;
class GraphicsContext;
struct LayerAnimation;

enum class ContentMode {
    ScaleToFill = 0,
    ScaleAspectFit = 1,
    ScaleAspectFill = 2,
    Redraw = 3,
    Center = 4,
    Top = 5,
    Bottom = 6,
    Left = 7,
    Right = 8,
    TopLeft = 9,
    TopRight = 10,
    BottomLeft = 11,
    BottomRight = 12,
};

// Where a piece of `content` size goes inside `bounds` for a content mode.
Rect contentModeRect(ContentMode mode, Rect bounds, Size content);

namespace autoresizing {
inline constexpr unsigned None = 0;
inline constexpr unsigned FlexibleLeftMargin = 1u << 0;
inline constexpr unsigned FlexibleWidth = 1u << 1;
inline constexpr unsigned FlexibleRightMargin = 1u << 2;
inline constexpr unsigned FlexibleTopMargin = 1u << 3;
inline constexpr unsigned FlexibleHeight = 1u << 4;
inline constexpr unsigned FlexibleBottomMargin = 1u << 5;
}  // namespace autoresizing

// Corners, as both the platform's rectangle corners and its layer corner mask number them.
namespace corner {
inline constexpr unsigned TopLeft = 1u << 0;
inline constexpr unsigned TopRight = 1u << 1;
inline constexpr unsigned BottomLeft = 1u << 2;
inline constexpr unsigned BottomRight = 1u << 3;
inline constexpr unsigned All = TopLeft | TopRight | BottomLeft | BottomRight;
}  // namespace corner

// A rounded-rectangle shape used as a layer mask (the product rounds chosen corners this way).
// It is fixed in the layer's coordinates: it does not follow later size changes.
struct RoundedRectMask {
    Rect rect;
    double radius = 0;
    unsigned corners = corner::All;
    friend bool operator==(const RoundedRectMask&, const RoundedRectMask&) = default;
};

// The layer of a view: geometry and look. It belongs to its view and lives inside it.
class Layer {
public:
    explicit Layer(View& view) : view_(view) {}
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    View& view() const { return view_; }

    Point position() const { return position_; }
    void setPosition(Point p);
    Rect bounds() const { return bounds_; }
    void setBounds(const Rect& b);
    Point anchorPoint() const { return anchor_; }
    // Keeps the position: the layer moves so that the new anchor sits on it.
    void setAnchorPoint(Point p);
    const AffineTransform& affineTransform() const { return transform_; }
    void setAffineTransform(const AffineTransform& t);
    Rect frame() const;
    void setFrame(const Rect& f);

    double opacity() const { return opacity_; }
    void setOpacity(double o);
    bool isHidden() const { return hidden_; }
    void setHidden(bool h);
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool m);
    const std::optional<Color>& backgroundColor() const { return background_; }
    void setBackgroundColor(std::optional<Color> c);

    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double r);
    unsigned maskedCorners() const { return maskedCorners_; }
    void setMaskedCorners(unsigned corners);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double w);
    const Color& borderColor() const { return borderColor_; }
    void setBorderColor(const Color& c);

    const Color& shadowColor() const { return shadowColor_; }
    void setShadowColor(const Color& c);
    double shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(double o);
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size s);
    double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double r);

    const std::optional<RoundedRectMask>& mask() const { return mask_; }
    void setMask(std::optional<RoundedRectMask> m);

    // Keyed animations (platform/ui/animation.h). Adding under a key in use replaces that one.
    void addAnimation(const LayerAnimation& animation, const std::string& key);
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();
    std::vector<std::string> animationKeys() const;
    std::optional<LayerAnimation> animationForKey(const std::string& key) const;

    // Maps a point of the layer's bounds space to its superlayer's space, and back.
    Point convertToSuperlayer(Point p) const;
    Point convertFromSuperlayer(Point p) const;
    // The transform from the layer's bounds space to its superlayer's space.
    AffineTransform transformToSuperlayer() const;

private:
    void changed();
    View& view_;
    Point position_;
    Rect bounds_;
    Point anchor_{0.5, 0.5};
    AffineTransform transform_;
    double opacity_ = 1;
    bool hidden_ = false;
    bool masksToBounds_ = false;
    std::optional<Color> background_;
    double cornerRadius_ = 0;
    unsigned maskedCorners_ = corner::All;
    double borderWidth_ = 0;
    Color borderColor_ = Color::black();
    Color shadowColor_ = Color::black();
    double shadowOpacity_ = 0;
    Size shadowOffset_{0, -3};
    double shadowRadius_ = 3;
    std::optional<RoundedRectMask> mask_;
};

class View : public Responder, public std::enable_shared_from_this<View> {
public:
    View();
    explicit View(const Rect& frame);
    ~View() override;

    // ---- Geometry ----
    Rect frame() const { return layer_.frame(); }
    void setFrame(const Rect& f) { layer_.setFrame(f); }
    Rect bounds() const { return layer_.bounds(); }
    void setBounds(const Rect& b) { layer_.setBounds(b); }
    Point center() const { return layer_.position(); }
    void setCenter(Point c) { layer_.setPosition(c); }
    const AffineTransform& transform() const { return layer_.affineTransform(); }
    void setTransform(const AffineTransform& t) { layer_.setAffineTransform(t); }
    Layer& layer() { return layer_; }
    const Layer& layer() const { return layer_; }

    // ---- Look ----
    double alpha() const { return layer_.opacity(); }
    void setAlpha(double a) { layer_.setOpacity(a); }
    bool isHidden() const { return layer_.isHidden(); }
    void setHidden(bool h) { layer_.setHidden(h); }
    bool clipsToBounds() const { return layer_.masksToBounds(); }
    void setClipsToBounds(bool c) { layer_.setMasksToBounds(c); }
    const std::optional<Color>& backgroundColor() const { return layer_.backgroundColor(); }
    void setBackgroundColor(std::optional<Color> c) { layer_.setBackgroundColor(std::move(c)); }
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool o) { opaque_ = o; }
    ContentMode contentMode() const { return contentMode_; }
    virtual void setContentMode(ContentMode m);
    const std::optional<Color>& tintColorOverride() const { return tint_; }
    // The tint colour: this view's, else the nearest ancestor's, else the platform's blue.
    Color tintColor() const;
    void setTintColor(std::optional<Color> c);
    // Asks the painter to paint again (the tree is painted whole; this only marks it changed).
    void setNeedsDisplay();

    // ---- Identity ----
    long tag() const { return tag_; }
    void setTag(long t) { tag_ = t; }
    const std::string& accessibilityIdentifier() const { return accessibilityIdentifier_; }
    void setAccessibilityIdentifier(std::string id) { accessibilityIdentifier_ = std::move(id); }
    const std::string& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::string l) { accessibilityLabel_ = std::move(l); }
    // A readable class name for logs and the test driver (the product's class names).
    virtual std::string className() const { return "UIView"; }

    // ---- Interaction ----
    bool isUserInteractionEnabled() const { return userInteraction_; }
    void setUserInteractionEnabled(bool e) { userInteraction_ = e; }
    bool isMultipleTouchEnabled() const { return multipleTouch_; }
    void setMultipleTouchEnabled(bool e) { multipleTouch_ = e; }
    // The platform's rules; see the header comment. `event` may be null.
    virtual std::shared_ptr<View> hitTest(Point p, const Event* event);
    virtual bool pointInside(Point p, const Event* event) const;
    // Asked of the touched view before a recogniser of it or an ancestor begins.
    virtual bool gestureRecognizerShouldBegin(const GestureRecognizer& recognizer);
    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }
    // Resigns the first responder if it is this view or inside it; true when none remains there.
    bool endEditing(bool force);

    // ---- Hierarchy ----
    std::shared_ptr<View> superview() const;
    View* superviewPtr() const { return superview_; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    // The window this view is in (null when none).
    Window* window() const;
    std::shared_ptr<Window> windowShared() const;
    // Adds at the front; a view that already has a superview leaves it first (a subview of this
    // view moves to the front).
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubview(const std::shared_ptr<View>& view, std::size_t index);
    void insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling);
    void insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling);
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    void exchangeSubviews(std::size_t a, std::size_t b);
    void removeFromSuperview();
    bool isDescendantOf(const View* view) const;
    // The first view with the tag, this view first, then depth-first through the subviews.
    std::shared_ptr<View> viewWithTag(long tag);

    // ---- Layout ----
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Lays this view out if it needs it, then its subviews, depth first.
    void layoutIfNeeded();
    virtual void layoutSubviews() {}
    virtual Size sizeThatFits(Size size) const;
    void sizeToFit();
    virtual Size intrinsicContentSize() const { return {-1, -1}; }
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned m) { autoresizingMask_ = m; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    // Moves and sizes this view by its autoresizing mask as if its superview had gone from
    // `oldSize` to `newSize` (for a view that was out of its superview meanwhile).
    void autoresize(Size oldSize, Size newSize);
    void setAutoresizesSubviews(bool a) { autoresizesSubviews_ = a; }
    // The window's safe-area insets where they overlap this view.
    EdgeInsets safeAreaInsets() const;

    // ---- Conversion ----
    // `view` null means this view's window (or its root view when it is in none). Views in
    // different windows convert through the screen.
    Point convertPointTo(Point p, const View* view) const;
    Point convertPointFrom(Point p, const View* view) const;
    Rect convertRectTo(const Rect& r, const View* view) const;
    Rect convertRectFrom(const Rect& r, const View* view) const;

    // ---- Drawing ----
    // Draws the view's own content in its bounds space (background, border and subviews are
    // painted around it). The default draws nothing.
    virtual void draw(GraphicsContext& context, const Rect& rect) const;
    // Whether `draw` paints anything (lets the painter skip empty views).
    virtual bool drawsContent() const { return false; }

    // ---- Subclass hooks ----
    virtual void willMoveToSuperview(View* newSuperview);
    virtual void didMoveToSuperview();
    virtual void willMoveToWindow(Window* newWindow);
    virtual void didMoveToWindow();
    virtual void didAddSubview(View* subview);
    virtual void willRemoveSubview(View* subview);

    // ---- Responder chain ----
    Responder* nextResponder() const override;
    // The controller whose view this is: it comes before the superview in the responder chain.
    void setViewDelegate(Responder* controller) { viewDelegate_ = controller; }
    Responder* viewDelegate() const { return viewDelegate_; }

    // Called by Layer when geometry changes.
    void boundsSizeDidChange(Size oldSize);
    // Called after any change of the bounds (scroll views follow their origin).
    virtual void boundsDidChange(const Rect& /*oldBounds*/) {}

protected:
    // Set by subclasses whose platform class takes no touches unless told (labels, image views).
    void setDefaultUserInteraction(bool e) { userInteraction_ = e; }

private:
    friend class Layer;
    void attach(const std::shared_ptr<View>& view, std::size_t index);
    void detachFromSuperview(bool notify);
    static void notifyWillMoveToWindow(View& v, Window* w);
    static void notifyDidMoveToWindow(View& v);
    void resizeSubviews(Size oldSize);
    // Transform from this view's bounds space to its root's bounds space (and the root).
    AffineTransform transformToRoot(const View** root) const;

    Layer layer_;
    View* superview_ = nullptr;
    std::vector<std::shared_ptr<View>> subviews_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    Responder* viewDelegate_ = nullptr;
    bool opaque_ = true;
    bool userInteraction_ = true;
    bool multipleTouch_ = false;
    bool needsLayout_ = true;
    bool autoresizesSubviews_ = true;
    unsigned autoresizingMask_ = autoresizing::None;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    std::optional<Color> tint_;
    long tag_ = 0;
    std::string accessibilityIdentifier_;
    std::string accessibilityLabel_;
};

// A counter that grows whenever anything visible in any view changes; the painter compares it to
// decide whether to paint again.
std::uint64_t displayGeneration();
void markDisplayChanged();
// Views that change by themselves as time passes (a spinning indicator, a playing image) ask for
// painting on every frame while they run; the painter's host repaints at its frame rate then.
void setContinuousRedraw(const void* owner, bool on);
bool needsContinuousRedraw();
// Heard on every change above (display generation or continuous redraw), on the changing thread,
// so a painter's host can schedule one repaint instead of checking on every frame. One observer;
// an empty function removes it.
void setDisplayChangeObserver(std::function<void()> observer);

// ---- Lookups by class (the last match wins, as the product's lookups do) -----------------------
template <class T>
std::vector<std::shared_ptr<T>> subviewsOfClass(const View& view) {
    std::vector<std::shared_ptr<T>> out;
    for (const auto& v : view.subviews()) {
        if (auto t = std::dynamic_pointer_cast<T>(v)) out.push_back(std::move(t));
    }
    return out;
}

template <class T>
std::shared_ptr<T> lastSubviewOfClass(const View& view) {
    std::shared_ptr<T> found;
    for (const auto& v : view.subviews()) {
        if (auto t = std::dynamic_pointer_cast<T>(v)) found = std::move(t);
    }
    return found;
}

// Every view of the subtree (the root included) in depth-first order, front-most last.
void forEachView(const std::shared_ptr<View>& root, const std::function<void(const std::shared_ptr<View>&)>& f);

}  // namespace plat
