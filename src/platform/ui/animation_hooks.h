#pragma once
// Internal: how layer setters tell the animator about model changes (recording inside an
// animation block, cancelling a running animation of a property set directly).
namespace plat {
class Layer;
namespace detail {
enum class AnimKey { Opacity, Position, Bounds, Transform, Background };
// True while an animation block records or any animation runs (keeps the setters cheap otherwise).
extern bool gAnimationHookArmed;
void animationWillSet(Layer& layer, AnimKey key);
// A layer is going away: its animations end (completions get false) and are forgotten.
void animationLayerGone(const Layer& layer);
}  // namespace detail
}  // namespace plat
