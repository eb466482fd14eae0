/*
 * Animates layer properties by writing in-between values into the layers themselves from one 60 Hz
 * timer. A block passed to animate runs inside a transaction: willSet notes each property's old
 * value before it changes, and the differences become tracks that share one completion. Keyed
 * animations are added to a layer by name and show over a remembered base value, which comes back
 * when they end. Both lists live in the shared Animator's Impl, and ensureTimer has to run after
 * they change so that the timer and the hook flag match them. Completions are posted to the main
 * queue, never called from inside the loops.
 */
#include "platform/ui/animation.h"

#include <algorithm>
#include <numbers>
#include <vector>

#include "platform/dispatch/queue.h"
#include "platform/dispatch/timer.h"
#include "platform/ui/animation_hooks.h"
#include "platform/ui/animation_probe.h"
#include "platform/ui/view.h"

namespace plat {

namespace detail {
// Kept by Impl::arm: true just while a transaction is open or a track or keyed animation is
// listed, which is when willSet has something to do.
bool gAnimationHookArmed = false;
}  // namespace detail

using detail::AnimKey;

namespace {

using Value = std::variant<double, Point, Rect, AffineTransform, std::optional<Color>>;

bool gCompletesImmediately = false;
bool gApplying = false;  // the animator itself writes a model value
constexpr double kFrame = 1.0 / 60;

// The alternative returned for each key is the one writeValue and interpolate expect for it; a
// mismatch would make std::get throw.
Value readValue(const Layer& l, AnimKey k) {
    switch (k) {
        case AnimKey::Opacity:
            return l.opacity();
        case AnimKey::Position:
            return l.position();
        case AnimKey::Bounds:
            return l.bounds();
        case AnimKey::Transform:
            return l.affineTransform();
        case AnimKey::Background:
            return l.backgroundColor();
    }
    return 0.0;
}

void writeValue(Layer& l, AnimKey k, const Value& v) {
    // The old flag is put back rather than cleared, so a write nested in another animator write
    // leaves the outer one marked. willSet ignores marked writes; without that, each tick would
    // cancel its own track.
    const bool was = gApplying;
    gApplying = true;
    switch (k) {
        case AnimKey::Opacity:
            l.setOpacity(std::get<double>(v));
            break;
        case AnimKey::Position:
            l.setPosition(std::get<Point>(v));
            break;
        case AnimKey::Bounds:
            l.setBounds(std::get<Rect>(v));
            break;
        case AnimKey::Transform:
            l.setAffineTransform(std::get<AffineTransform>(v));
            break;
        case AnimKey::Background:
            l.setBackgroundColor(std::get<std::optional<Color>>(v));
            break;
    }
    gApplying = was;
}

double lerp(double a, double b, double p) { return a + (b - a) * p; }
Point lerp(Point a, Point b, double p) { return {lerp(a.x, b.x, p), lerp(a.y, b.y, p)}; }

// Both ends must hold the same alternative. Progress may pass 1 with a spring, and numbers,
// points, rects and transforms then overshoot the target; colours stop at it.
Value interpolate(const Value& from, const Value& to, double p) {
    if (auto* a = std::get_if<double>(&from)) return lerp(*a, std::get<double>(to), p);
    if (auto* a = std::get_if<Point>(&from)) return lerp(*a, std::get<Point>(to), p);
    if (auto* a = std::get_if<Rect>(&from)) {
        const Rect& b = std::get<Rect>(to);
        return Rect{lerp(a->origin, b.origin, p),
                    Size{lerp(a->size.width, b.size.width, p), lerp(a->size.height, b.size.height, p)}};
    }
    if (auto* a = std::get_if<AffineTransform>(&from)) {
        const auto& b = std::get<AffineTransform>(to);
        return AffineTransform{lerp(a->a, b.a, p), lerp(a->b, b.b, p),   lerp(a->c, b.c, p),
                               lerp(a->d, b.d, p), lerp(a->tx, b.tx, p), lerp(a->ty, b.ty, p)};
    }
    const auto& a = std::get<std::optional<Color>>(from);
    const auto& b = std::get<std::optional<Color>>(to);
    // No colour animates as clear of the other's hue.
    const Color ca = a ? *a : (b ? Color(b->r(), b->g(), b->b(), 0) : Color::clear());
    const Color cb = b ? *b : Color(ca.r(), ca.g(), ca.b(), 0);
    // Ends on the target itself, so that a layer going to no colour really ends with none and not
    // with a fully transparent one.
    if (p >= 1) return b;
    return std::optional<Color>(
        Color(lerp(ca.r(), cb.r(), p), lerp(ca.g(), cb.g(), p), lerp(ca.b(), cb.b(), p), lerp(ca.a(), cb.a(), p)));
}

const char* keyName(AnimKey k) {
    switch (k) {
        case AnimKey::Opacity:
            return "alpha";
        case AnimKey::Position:
            return "position";
        case AnimKey::Bounds:
            return "bounds";
        case AnimKey::Transform:
            return "transform";
        case AnimKey::Background:
            return "backgroundColor";
    }
    return "";
}

// Bits 16 to 19 of the options choose the curve: 3 << 16 is linear, while 0 and unlisted values
// give ease-in-ease-out.
TimingFunction curveOf(unsigned options) {
    switch ((options >> 16) & 0xF) {
        case 1:
            return TimingFunction::EaseIn;
        case 2:
            return TimingFunction::EaseOut;
        case 3:
            return TimingFunction::Linear;
        default:
            return TimingFunction::EaseInEaseOut;
    }
}

// Shared by the tracks of one animate call. The completion is due when pending falls to zero, and
// a single track cut short makes its argument false.
struct Group {
    std::function<void(bool)> completion;
    int pending = 0;
    bool finished = true;
};

// Always deferred to the main queue, because a completion may start or remove animations and so
// change the lists the caller is still walking.
void postCompletion(std::function<void(bool)> completion, bool finished) {
    if (!completion) return;
    DispatchQueue::main().async([c = std::move(completion), finished] { c(finished); });
}

void trackDone(const std::shared_ptr<Group>& g, bool finished) {
    if (!g) return;
    if (!finished) g->finished = false;
    if (--g->pending == 0) postCompletion(std::move(g->completion), g->finished);
}

// One property of one layer on its way between two values. The layer pointer is bare: it is used
// only while the weak view can be locked, and animationLayerGone drops the track when the layer
// goes.
struct Track {
    std::weak_ptr<View> view;
    Layer* layer = nullptr;
    AnimKey key{};
    Value from, to;
    TimePoint start;
    Duration duration{};
    TimingFunction curve = TimingFunction::EaseInEaseOut;
    std::optional<std::pair<double, double>> spring;
    bool repeat = false;
    bool autoreverse = false;
    std::shared_ptr<Group> group;
};

// A property's value before its first change within a transaction.
struct Recorded {
    std::weak_ptr<View> view;
    Layer* layer;
    AnimKey key;
    Value from;
};

// A named animation on a layer. The base is the model's own value without the animation; baseDirty
// says that someone has set the property since, so the base must be read again.
struct Keyed {
    std::weak_ptr<View> view;
    Layer* layer = nullptr;
    std::string name;
    LayerAnimation anim;
    TimePoint added;
    std::optional<AnimKey> key;  // the model property it shows over (none for transitions)
    Value base;
    bool baseDirty = false;
    bool done = false;    // finished and kept (fill forwards)
    bool frozen = false;  // endless under the test switch
};

// A path not listed gives no key: such an animation runs for its time and reports its stop but
// writes nothing to the layer. The transform paths share one key, and keyedValue looks at the path
// again to tell scale from rotation.
std::optional<AnimKey> keyOfPath(const std::string& path) {
    if (path == "opacity") return AnimKey::Opacity;
    if (path == "position") return AnimKey::Position;
    if (path == "transform.rotation.z" || path == "transform.rotation" || path == "transform.scale" ||
        path == "transform") {
        return AnimKey::Transform;
    }
    return std::nullopt;
}

}  // namespace

double LayerAnimation::totalDuration() const {
    if (isEndless()) return std::numeric_limits<double>::infinity();
    // With a duration of 0.5, autoreverse and a repeat count of 3 this is 0.5 * 2 * 3 = 3 seconds.
    // A repeat count below 1 still plays one full cycle.
    const double cycle = duration * (autoreverses ? 2 : 1);
    return cycle * std::max(1.0, repeatCount);
}

double timingProgress(TimingFunction f, double t) {
    t = std::clamp(t, 0.0, 1.0);
    // Cubic Bézier curves with the platform's control points, solved for x by Newton steps.
    double x1 = 0, y1 = 0, x2 = 1, y2 = 1;
    switch (f) {
        case TimingFunction::Linear:
            return t;
        case TimingFunction::EaseIn:
            x1 = 0.42, y1 = 0, x2 = 1, y2 = 1;
            break;
        case TimingFunction::EaseOut:
            x1 = 0, y1 = 0, x2 = 0.58, y2 = 1;
            break;
        case TimingFunction::EaseInEaseOut:
            x1 = 0.42, y1 = 0, x2 = 0.58, y2 = 1;
            break;
        case TimingFunction::Default:
            x1 = 0.25, y1 = 0.1, x2 = 0.25, y2 = 1;
            break;
    }
    auto bez = [](double p1, double p2, double s) {
        return 3 * (1 - s) * (1 - s) * s * p1 + 3 * (1 - s) * s * s * p2 + s * s * s;
    };
    // The curve gives time and progress as functions of a parameter s, so s is first found for the
    // given time, starting from s = t. For EaseIn at t = 0.5, s settles near 0.374 and the
    // progress is about 0.315. A nearly flat slope ends the search early, as dividing by it would
    // throw s far off.
    double s = t;
    for (int i = 0; i < 8; ++i) {
        const double x = bez(x1, x2, s) - t;
        const double dx = 3 * (1 - s) * (1 - s) * x1 + 6 * (1 - s) * s * (x2 - x1) + 3 * s * s * (1 - x2);
        if (std::fabs(dx) < 1e-9) break;
        s = std::clamp(s - x / dx, 0.0, 1.0);
    }
    return bez(y1, y2, s);
}

double springProgress(double damping, double velocity, double t) {
    // Time here is a fraction of the duration. The exact 1 at the end makes the motion land on its
    // target whatever remains of the swing.
    if (t >= 1) return 1;
    if (t <= 0) return 0;
    damping = std::clamp(damping, 0.01, 1.0);
    // Chosen so the motion settles (within 0.1 %) by the end of the duration.
    const double w = 7.0 / damping;
    if (damping >= 1) return 1 - std::exp(-w * t) * (1 + (w - velocity) * t);
    // Damping times w is 7 for any damping, so the swing always dies down as e^(-7t) and a lower
    // damping only makes it faster: 0.5 gives w = 14 and wd of about 12.1.
    const double wd = w * std::sqrt(1 - damping * damping);
    return 1 - std::exp(-damping * w * t) * (std::cos(wd * t) + ((damping * w - velocity) / wd) * std::sin(wd * t));
}

struct Animator::Impl {
    std::vector<Track> tracks;
    std::vector<Keyed> keyed;
    std::vector<std::vector<Recorded>> transactions;
    std::shared_ptr<RunLoopTimer> timer;

    void arm() { detail::gAnimationHookArmed = !transactions.empty() || !tracks.empty() || !keyed.empty(); }

    // Runs the timer only while something moves; finished animations that are kept, and frozen
    // ones, need no ticks. The bare this in the callback holds because the shared animator is
    // never destroyed.
    void ensureTimer() {
        arm();
        bool ticking = !tracks.empty();
        for (const auto& k : keyed)
            ticking = ticking || (!k.done && !k.frozen);
        if (ticking && !timer) {
            timer = RunLoopTimer::scheduled(seconds(kFrame), true,
                                            [this](const std::shared_ptr<RunLoopTimer>&) { tick(); });
        } else if (!ticking && timer) {
            timer->invalidate();
            timer.reset();
        }
    }

    void cancelTrack(const Layer& layer, AnimKey key) {
        for (auto it = tracks.begin(); it != tracks.end(); ++it) {
            if (it->layer == &layer && it->key == key) {
                // The group is copied out first, since erasing the track destroys its own
                // reference. The layer keeps the value it shows at this moment.
                auto g = it->group;
                tracks.erase(it);
                trackDone(g, false);
                return;
            }
        }
    }

    // Has to run before the property changes, as it reads the old value. A caller's write takes
    // over from a running track, which ends there with finished = false.
    void willSet(Layer& layer, AnimKey key) {
        if (gApplying) return;
        if (!transactions.empty()) {
            auto& rec = transactions.back();
            // Only the first change counts: a block that sets opacity from 1 to 0.5 and then to 0
            // animates from 1. If a track was running, the value read is the one on screen, so the
            // new animation carries on from there without a jump.
            const bool seen = std::any_of(rec.begin(), rec.end(),
                                          [&](const Recorded& r) { return r.layer == &layer && r.key == key; });
            if (!seen) rec.push_back({layer.view().weak_from_this(), &layer, key, readValue(layer, key)});
        }
        cancelTrack(layer, key);
        for (auto& k : keyed) {
            // The new value is not in the layer yet, so the base is only marked here and read at
            // the next tick.
            if (k.layer == &layer && k.key == key) k.baseDirty = true;
        }
        ensureTimer();
    }

    static double progressOf(const Track& t, TimePoint now) {
        const double d = toSeconds(t.duration);
        // Counts in passes of the duration. Repeating with autoreverse at 0.4 seconds, 0.7 seconds
        // in, p is 1.75 and folds back to 0.25. During the delay p is negative and the track stays
        // at its start; a duration of zero counts as done.
        double p = d <= 0 ? 1 : toSeconds(now - t.start) / d;
        if (p < 0) return 0;
        if (t.repeat)
            p = std::fmod(p, t.autoreverse ? 2.0 : 1.0);
        else if (t.autoreverse)
            p = std::min(p, 2.0);
        if (t.autoreverse && p > 1) p = 2 - p;
        p = std::clamp(p, 0.0, 1.0);
        return t.spring ? springProgress(t.spring->first, t.spring->second, p) : timingProgress(t.curve, p);
    }

    // The value a keyed animation shows at local time `local` (seconds since its begin time).
    Value keyedValue(Keyed& k, double local) {
        const auto& a = k.anim;
        double p = 0;
        if (a.duration > 0 && local > 0) {
            const double cycle = a.autoreverses ? 2 : 1;
            double c = local / a.duration;
            // Anything past the end is held at the last cycle; finishKeyed relies on this when it
            // passes 1e300 to get the final value.
            if (!a.isEndless()) c = std::min(c, cycle * std::max(1.0, a.repeatCount));
            double inCycle = std::fmod(c, cycle);
            // At the exact end of a cycle fmod gives 0, which would show the start again. Two
            // plays of 1 second at local time 2 must show the end, so p becomes 1; with
            // autoreverse the start is right, as the way back has just finished.
            if (c > 0 && inCycle == 0) inCycle = a.autoreverses ? 0 : 1;
            p = inCycle > 1 ? 2 - inCycle : inCycle;
        }
        // A keyed animation takes Default as linear, not as the Default curve that timingProgress
        // knows.
        p = timingProgress(a.timing == TimingFunction::Default ? TimingFunction::Linear : a.timing, p);
        const std::string& path = a.keyPath;
        auto num = [](const std::optional<AnimationValue>& v, double dflt) {
            return v && std::holds_alternative<double>(*v) ? std::get<double>(*v) : dflt;
        };
        auto pt = [](const std::optional<AnimationValue>& v, Point dflt) {
            return v && std::holds_alternative<Point>(*v) ? std::get<Point>(*v) : dflt;
        };
        if (path == "opacity") {
            const double from = num(a.fromValue, std::get<double>(k.base));
            // A target value wins over an offset: from 0.2 with a byValue of 0.5 goes to 0.7. With
            // neither, the value stays at its start.
            const double to = a.toValue ? num(a.toValue, from) : from + num(a.byValue, 0);
            return lerp(from, to, p);
        }
        if (path == "position") {
            const Point from = pt(a.fromValue, std::get<Point>(k.base));
            const Point by = pt(a.byValue, {});
            const Point to = a.toValue ? pt(a.toValue, from) : from + by;
            return lerp(from, to, p);
        }
        const auto& base = std::get<AffineTransform>(k.base);
        const double dflt = path == "transform.scale" ? 1 : 0;
        const double from = num(a.fromValue, dflt);
        const double to = a.toValue ? num(a.toValue, from) : from + num(a.byValue, 0);
        const double v = lerp(from, to, p);
        if (path == "transform.scale") {
            // The key path sets the transform's scale, as the layer's value functions do: a layer
            // whose model is scaled to nothing still pulses, and its turn and move are kept.
            const double angle = std::hypot(base.a, base.b) > 0 ? std::atan2(base.b, base.a) : 0;
            AffineTransform t = AffineTransform::scale(v, v).concat(AffineTransform::rotation(angle));
            t.tx = base.tx;
            t.ty = base.ty;
            return t;
        }
        // Unlike scale, which replaces the model's own, a rotation is combined with the model's
        // transform.
        return AffineTransform::rotation(v).concat(base);
    }

    // Ends one keyed animation. A completed one that is not removed on completion stays in the
    // list, marked done; otherwise it is erased and the layer gets its base back. Afterwards index
    // i may therefore name the next entry or none at all.
    void finishKeyed(std::size_t i, bool finished) {
        Keyed k = std::move(keyed[i]);
        auto view = k.view.lock();
        const bool keep = finished && !k.anim.removedOnCompletion;
        if (keep) {
            keyed[i] = std::move(k);
            keyed[i].done = true;
            if (view && keyed[i].key) {
                // Filling forwards leaves the last value on the layer; without it the entry stays
                // listed, but the layer goes back to its base.
                const Value end = keyed[i].anim.fillForwards ? keyedValue(keyed[i], 1e300) : keyed[i].base;
                writeValue(*keyed[i].layer, *keyed[i].key, end);
            }
            postCompletion(keyed[i].anim.didStop, true);
            return;
        }
        keyed.erase(keyed.begin() + static_cast<std::ptrdiff_t>(i));
        if (view && k.key && !k.done) writeValue(*k.layer, *k.key, k.base);
        postCompletion(std::move(k.anim.didStop), finished);
    }

    void tick() {
        const TimePoint now = Clock::now();
        for (std::size_t i = 0; i < tracks.size();) {
            Track& t = tracks[i];
            auto view = t.view.lock();
            // A repeating track is never over by time; it ends when a write, finishAnimations or
            // the end of its view stops it.
            const bool over = !t.repeat && (now - t.start) >= t.duration * (t.autoreverse ? 2 : 1);
            if (!view || over) {
                // The layer ends at the target even after autoreverse, where the last frames were
                // back near the start.
                if (view) writeValue(*t.layer, t.key, t.to);
                auto g = t.group;
                // Erasing moves the next track into slot i, so i is not advanced.
                tracks.erase(tracks.begin() + static_cast<std::ptrdiff_t>(i));
                trackDone(g, view != nullptr);
                continue;
            }
            writeValue(*t.layer, t.key, interpolate(t.from, t.to, progressOf(t, now)));
            ++i;
        }
        // Keyed animations are written after the tracks, so where both drive one property the
        // keyed value is what stays.
        for (std::size_t i = 0; i < keyed.size();) {
            Keyed& k = keyed[i];
            if (k.done || k.frozen) {
                ++i;
                continue;
            }
            auto view = k.view.lock();
            if (!view) {
                keyed.erase(keyed.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            if (k.baseDirty && k.key) {
                // The layer now holds what the caller set, so it is read before this tick writes
                // an animated value over it.
                k.base = readValue(*k.layer, *k.key);
                k.baseDirty = false;
            }
            const double local = toSeconds(now - k.added) - k.anim.beginTime;
            if (local >= k.anim.totalDuration()) {
                finishKeyed(i, true);
                // A kept animation is still in slot i and is stepped over; an erased one has let
                // the next move in, which is looked at on the following turn.
                if (i < keyed.size() && keyed[i].done) ++i;
                continue;
            }
            if (k.key) writeValue(*k.layer, *k.key, local < 0 ? k.base : keyedValue(k, local));
            ++i;
        }
        ensureTimer();
    }
};

namespace detail {
void animationWillSet(Layer& layer, AnimKey key) { Animator::shared().impl().willSet(layer, key); }

// Drops whatever points at a layer that is going away, since those pointers are bare. Nothing is
// written to the layer any more; the completions still come, with false, except for keyed
// animations that had already reported their end.
void animationLayerGone(const Layer& layer) {
    auto& I = Animator::shared().impl();
    for (std::size_t i = 0; i < I.tracks.size();) {
        if (I.tracks[i].layer != &layer) {
            ++i;
            continue;
        }
        auto g = I.tracks[i].group;
        I.tracks.erase(I.tracks.begin() + static_cast<std::ptrdiff_t>(i));
        trackDone(g, false);
    }
    for (std::size_t i = 0; i < I.keyed.size();) {
        if (I.keyed[i].layer != &layer) {
            ++i;
            continue;
        }
        auto k = std::move(I.keyed[i]);
        I.keyed.erase(I.keyed.begin() + static_cast<std::ptrdiff_t>(i));
        if (!k.done) postCompletion(std::move(k.anim.didStop), false);
    }
    I.ensureTimer();
}
}  // namespace detail

Animator::Animator() : impl_(std::make_unique<Impl>()) {}

Animator& Animator::shared() {
    static Animator* a = new Animator();  // lives for the process: views may outlive statics
    return *a;
}

void Animator::setCompletesImmediately(bool on) { gCompletesImmediately = on; }
bool Animator::completesImmediately() { return gCompletesImmediately; }

void Animator::animate(double duration, double delay, unsigned options, const std::function<void()>& animations,
                       std::function<void(bool)> completion, std::optional<std::pair<double, double>> spring) {
    auto& I = *impl_;
    // The transaction must be open and the hook armed before the block runs, or its changes would
    // go unrecorded. Nested calls each record into their own, innermost transaction.
    I.transactions.emplace_back();
    I.arm();
    if (animations) animations();
    std::vector<Recorded> rec = std::move(I.transactions.back());
    I.transactions.pop_back();
    auto group = std::make_shared<Group>();
    group->completion = std::move(completion);
    group->pending = 1;  // held until every track is in place
    const bool atOnce = gCompletesImmediately || duration <= 0;
    const TimePoint start = Clock::now() + seconds(std::max(0.0, delay));
    for (auto& r : rec) {
        auto view = r.view.lock();
        if (!view) continue;
        Value to = readValue(*r.layer, r.key);
        // When it all happens at once, the layer simply keeps the values the block set and no
        // track is made. The completion is then posted straight away, without waiting for the
        // delay.
        if (to == r.from || atOnce) continue;
        // Puts the old value back, so that the target does not flash up before the first tick or
        // during a delay. For opacity 1 to 0 the block has left 0, which is read as the target,
        // and the layer returns to 1.
        writeValue(*r.layer, r.key, r.from);
        Track t;
        t.view = r.view;
        t.layer = r.layer;
        t.key = r.key;
        t.from = r.from;
        t.to = std::move(to);
        t.start = start;
        t.duration = seconds(duration);
        t.curve = curveOf(options);
        t.spring = spring;
        t.repeat = (options & animation_option::Repeat) != 0;
        t.autoreverse = (options & animation_option::Autoreverse) != 0;
        t.group = group;
        ++group->pending;
        I.tracks.push_back(std::move(t));
    }
    // Gives up the extra hold. If no track was made, this is what posts the completion.
    trackDone(group, true);
    I.ensureTimer();
}

void Animator::performWithoutAnimation(const std::function<void()>& animations) {
    auto& I = *impl_;
    // Setting aside all open transactions means the block's changes are recorded by none of them,
    // even inside an animate call. Tracks already running on the changed properties are still
    // cancelled.
    auto saved = std::move(I.transactions);
    I.transactions.clear();
    I.arm();
    if (animations) animations();
    I.transactions = std::move(saved);
    I.arm();
}

void Animator::transition(View& view, double duration, unsigned options, const std::function<void()>& animations,
                          std::function<void(bool)> completion) {
    // The change itself is made at once; what runs for the duration is a keyed animation with a
    // type and no property, so it never writes to the layer.
    performWithoutAnimation(animations);
    LayerAnimation t;
    // Bits 20 to 23 of the options choose the flip, so 1 << 20 flips from the left; anything
    // unlisted fades.
    switch ((options >> 20) & 0xF) {
        case 1:
            t.type = "flip", t.subtype = "fromLeft";
            break;
        case 2:
            t.type = "flip", t.subtype = "fromRight";
            break;
        case 6:
            t.type = "flip", t.subtype = "fromTop";
            break;
        case 7:
            t.type = "flip", t.subtype = "fromBottom";
            break;
        default:
            t.type = "fade";
            break;
    }
    t.duration = duration;
    t.timing = curveOf(options);
    t.didStop = std::move(completion);
    // The fixed name means a new transition on the same view replaces the running one, whose
    // completion gets false.
    view.layer().addAnimation(t, "transition");
}

std::vector<RunningAnimation> Animator::runningAnimations() const {
    std::vector<RunningAnimation> out;
    for (const auto& t : impl_->tracks)
        out.push_back({keyName(t.key), t.view, t.start, t.duration});
    return out;
}

std::size_t Animator::activeCount() const {
    std::size_t n = impl_->tracks.size();
    for (const auto& k : impl_->keyed)
        n += k.done ? 0 : 1;
    return n;
}

// Leaves out repeating tracks and endless or finished keyed animations, which would otherwise keep
// the count from ever reaching zero.
std::size_t endingAnimationCount() {
    const auto& impl = Animator::shared().impl();
    std::size_t n = 0;
    for (const auto& t : impl.tracks)
        n += t.repeat ? 0 : 1;
    for (const auto& k : impl.keyed)
        n += k.done || k.anim.isEndless() ? 0 : 1;
    return n;
}

void Animator::finishAnimations(View& view) {
    auto& I = *impl_;
    for (std::size_t i = 0; i < I.tracks.size();) {
        if (I.tracks[i].layer != &view.layer()) {
            ++i;
            continue;
        }
        Track t = std::move(I.tracks[i]);
        I.tracks.erase(I.tracks.begin() + static_cast<std::ptrdiff_t>(i));
        // Jumps to the target instead of stopping midway, yet reports false. The keyed animations
        // removed below give the layer its base back. Only this view's own layer is touched, not
        // those of its subviews.
        writeValue(*t.layer, t.key, t.to);
        trackDone(t.group, false);
    }
    view.layer().removeAllAnimations();
    I.ensureTimer();
}

void Animator::resetForTesting() {
    auto& I = *impl_;
    // Dropping an animation can drop the last hold on a view (a completion that kept a
    // controller), whose end looks through these lists again: they are emptied first and what
    // they held goes after.
    auto tracks = std::move(I.tracks);
    auto keyed = std::move(I.keyed);
    auto transactions = std::move(I.transactions);
    I.tracks.clear();
    I.keyed.clear();
    I.transactions.clear();
    // The completions of the dropped animations are not called.
    if (I.timer) I.timer->invalidate();
    I.timer.reset();
    gCompletesImmediately = false;
    I.arm();
}

// ---- Layer's keyed animations ----

void Layer::addAnimation(const LayerAnimation& animation, const std::string& key) {
    auto& I = Animator::shared().impl();
    // An earlier animation of this name goes first, which also restores its base; otherwise the
    // base read below could be one of its in-between values.
    removeAnimationForKey(key);
    Keyed k;
    k.view = view().weak_from_this();
    k.layer = this;
    k.name = key;
    k.anim = animation;
    k.added = Clock::now();
    k.key = animation.type.empty() ? keyOfPath(animation.keyPath) : std::nullopt;
    if (k.key) k.base = readValue(*this, *k.key);
    I.keyed.push_back(std::move(k));
    if (gCompletesImmediately || I.keyed.back().view.expired()) {
        // An endless animation can't be completed, so it stays listed but frozen, without ticks.
        // Others finish here at once, also when no shared_ptr owns the view, since the tick would
        // drop them.
        if (animation.isEndless()) {
            I.keyed.back().frozen = true;
        } else {
            I.finishKeyed(I.keyed.size() - 1, true);
        }
    } else if (I.keyed.back().key && animation.beginTime <= 0) {
        // Shows the first value right away, so the bare model value is not seen until the next
        // tick. One with a later begin time leaves the layer alone for now.
        writeValue(*this, *I.keyed.back().key, I.keyedValue(I.keyed.back(), 0));
    }
    I.ensureTimer();
}

void Layer::removeAnimationForKey(const std::string& key) {
    auto& I = Animator::shared().impl();
    for (std::size_t i = 0; i < I.keyed.size(); ++i) {
        if (I.keyed[i].layer == this && I.keyed[i].name == key) {
            // A finished animation that was kept has already reported its stop, so only the base
            // is put back. A running one ends through finishKeyed, which reports false.
            if (I.keyed[i].done) {
                Keyed k = std::move(I.keyed[i]);
                I.keyed.erase(I.keyed.begin() + static_cast<std::ptrdiff_t>(i));
                if (k.key) writeValue(*this, *k.key, k.base);
            } else {
                I.finishKeyed(i, false);
            }
            break;
        }
    }
    I.ensureTimer();
}

void Layer::removeAllAnimations() {
    // The names come as a copied list, so entries can be erased while walking it.
    for (const auto& k : animationKeys())
        removeAnimationForKey(k);
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> out;
    for (const auto& k : Animator::shared().impl().keyed) {
        if (k.layer == this) out.push_back(k.name);
    }
    return out;
}

std::optional<LayerAnimation> Layer::animationForKey(const std::string& key) const {
    for (const auto& k : Animator::shared().impl().keyed) {
        if (k.layer == this && k.name == key) return k.anim;
    }
    return std::nullopt;
}

// ---- Free functions ----

void animateWithDuration(double duration, const std::function<void()>& animations,
                         std::function<void(bool)> completion) {
    Animator::shared().animate(duration, 0, 0, animations, std::move(completion));
}

void animateWithDuration(double duration, double delay, unsigned options, const std::function<void()>& animations,
                         std::function<void(bool)> completion) {
    Animator::shared().animate(duration, delay, options, animations, std::move(completion));
}

void animateWithSpring(double duration, double delay, double damping, double velocity, unsigned options,
                       const std::function<void()>& animations, std::function<void(bool)> completion) {
    // The velocity is scaled by the duration because springProgress counts time from 0 to 1: a
    // velocity of 2 over 0.5 seconds becomes 1.
    Animator::shared().animate(duration, delay, options, animations, std::move(completion),
                               std::make_pair(damping, velocity * std::max(duration, 0.0)));
}

void transitionWithView(View& view, double duration, unsigned options, const std::function<void()>& animations,
                        std::function<void(bool)> completion) {
    Animator::shared().transition(view, duration, options, animations, std::move(completion));
}

void performWithoutAnimation(const std::function<void()>& animations) {
    Animator::shared().performWithoutAnimation(animations);
}

}  // namespace plat
