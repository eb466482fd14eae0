/*
 * Lays out styled text with Pango and paints the result through Cairo. A request goes to a cache
 * of layouts keyed by text hash and container; on a miss the text becomes a PangoLayout with
 * attributes per run, is cut to the lines that fit, and is flattened into plain lists of lines and
 * runs. Measuring, hit testing and painting then work from those lists, so they have to be
 * collected again whenever the PangoLayout changes. A finished layout paints its first upright
 * draw directly and may keep a bitmap for later draws at the same scale, within a byte budget
 * shared by all layouts. While a probe is set on the thread, drawing records the pixels under each
 * text run and the colour the text would give them, instead of painting letters.
 */
#include "platform/render/text_pango.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <utility>

#include "platform/foundation/log.h"
#include "platform/render/cairo_graphics.h"
#include "platform/ui/image.h"

namespace plat::render {

namespace {

// Bytes held by text bitmaps; past the budget new text is painted directly.
std::size_t gRasterBytes = 0;
// Counts layouts whose first upright draw on this thread went directly to the target; draw raises
// it and textsPaintedOnce reads it.
thread_local std::uint64_t tPaintedOnce = 0;
// 64 MiB of pixels. draw checks the sum before it makes a bitmap, and a layout gives its bytes
// back when it drops or replaces its bitmap.
constexpr std::size_t kRasterBudget = 64u << 20;

// Pango works in 1/1024 units in an int; keep sizes well inside that range.
constexpr double kUnlimited = 1e6;

// Rounds to the nearest unit instead of cutting off: 0.3 points is 307.2 units and becomes 307. At
// the 1e6 point limit the result is 1,024,000,000, still inside a 32-bit int.
int pu(double points) { return static_cast<int>(std::lround(points * PANGO_SCALE)); }
double pt(int units) { return static_cast<double>(units) / PANGO_SCALE; }

// The switch has no default, so a compiler that checks enum switches can point out a new weight
// that is not mapped; the return after it serves values outside the enumerators.
PangoWeight pangoWeight(FontWeight w) {
    switch (w) {
        case FontWeight::UltraLight:
            return PANGO_WEIGHT_ULTRALIGHT;
        case FontWeight::Thin:
            return PANGO_WEIGHT_THIN;
        case FontWeight::Light:
            return PANGO_WEIGHT_LIGHT;
        case FontWeight::Regular:
            return PANGO_WEIGHT_NORMAL;
        case FontWeight::Medium:
            return PANGO_WEIGHT_MEDIUM;
        case FontWeight::Semibold:
            return PANGO_WEIGHT_SEMIBOLD;
        case FontWeight::Bold:
            return PANGO_WEIGHT_BOLD;
        case FontWeight::Heavy:
            return PANGO_WEIGHT_HEAVY;
        case FontWeight::Black:
            return PANGO_WEIGHT_ULTRAHEAVY;
    }
    return PANGO_WEIGHT_NORMAL;
}

// Modes that wrap or clip give no ellipsis. For those, build drops the lines past the limit
// without marking the cut in the text.
PangoEllipsizeMode ellipsizeFor(LineBreakMode m) {
    switch (m) {
        case LineBreakMode::TruncatingHead:
            return PANGO_ELLIPSIZE_START;
        case LineBreakMode::TruncatingMiddle:
            return PANGO_ELLIPSIZE_MIDDLE;
        case LineBreakMode::TruncatingTail:
            return PANGO_ELLIPSIZE_END;
        default:
            return PANGO_ELLIPSIZE_NONE;
    }
}

// Pango keeps justification as a flag beside the alignment, so it is handed back separately.
// Justified and natural text both take the left alignment here.
PangoAlignment alignmentFor(TextAlignment a, bool* justify) {
    *justify = a == TextAlignment::Justified;
    switch (a) {
        case TextAlignment::Center:
            return PANGO_ALIGN_CENTER;
        case TextAlignment::Right:
            return PANGO_ALIGN_RIGHT;
        default:
            return PANGO_ALIGN_LEFT;
    }
}

// Borrowed, not owned: the probe has to stay alive until it is replaced or set back to null on
// this thread.
thread_local TextProbe* tProbe = nullptr;

// A premultiplied ARGB32 pixel as RGB over black, and its alpha.
std::array<float, 3> rgbOf(std::uint32_t p) {
    // The pixel is one native 32-bit number with alpha in the top byte, then red, green and blue.
    // Because the channels are already multiplied by alpha, they can be used as the colour over
    // black without further work: 0x80400000 gives a red of about 0.25 and an alpha of about 0.5.
    return {static_cast<float>((p >> 16) & 255) / 255.f, static_cast<float>((p >> 8) & 255) / 255.f,
            static_cast<float>(p & 255) / 255.f};
}
float alphaOf(std::uint32_t p) { return static_cast<float>(p >> 24) / 255.f; }

// A pattern colour stands for the average of its image.
Color plainColour(const Color& c) {
    // The average is weighted by alpha: premultiplied channels are summed and divided by the
    // summed alpha, so clear pixels do not darken the result. One opaque red pixel beside one
    // clear pixel gives pure red at alpha 0.5. A pattern whose bitmap is missing or empty is
    // returned unchanged.
    if (!c.isPattern()) return c;
    if (const auto& solid = c.pattern()->solidColor()) return *solid;
    const auto bitmap = c.pattern()->bitmap();
    if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0) return c;
    double sum[4] = {0, 0, 0, 0};
    for (int y = 0; y < bitmap->height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(bitmap->pixels.data() + y * bitmap->stride);
        for (int x = 0; x < bitmap->width; ++x) {
            const auto rgb = rgbOf(row[x]);
            for (int i = 0; i < 3; ++i)
                sum[i] += rgb[i];
            sum[3] += alphaOf(row[x]);
        }
    }
    // An image with no visible pixel would otherwise lead to a division by zero below.
    if (sum[3] <= 0) return Color::clear();
    return {sum[0] / sum[3], sum[1] / sum[3], sum[2] / sum[3], sum[3] / (bitmap->width * bitmap->height)};
}

}  // namespace

void setTextProbe(TextProbe* probe) { tProbe = probe; }
TextProbe* textProbe() { return tProbe; }

// ---- Font configuration ------------------------------------------------------------------------

void loadFontConfiguration() {
    // The flag is spent even when the file is missing or does not load, so neither case is tried
    // again in this process.
    static std::once_flag once;
    std::call_once(once, [] {
        const std::string path = (std::filesystem::path(Image::resourceRoot()) / "fonts.conf").string();
        std::error_code ec;
        // With the error code overload a file system error counts as a missing file instead of
        // throwing out of call_once, which would leave the flag unset.
        if (!std::filesystem::is_regular_file(path, ec)) {
            logWarning("render", "font configuration missing: " + path);
            return;
        }
        FcConfig* config = FcConfigGetCurrent();
        if (!FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(path.c_str()), FcTrue)) {
            logWarning("render", "font configuration not loaded: " + path);
        }
    });
}

// ---- Engine ------------------------------------------------------------------------------------

PangoTextEngine::PangoTextEngine() {
    // The configuration has to be in place before the font map is made, so that the first font
    // lookups already see its family mappings.
    loadFontConfiguration();
    fontMap_ = pango_cairo_font_map_new();
    context_ = pango_font_map_create_context(fontMap_);
    // Layout in points, independent of the device scale: no hinting of metrics or outlines.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context_, options);
    cairo_font_options_destroy(options);
    // At 72 dots an inch a typographic point equals one user-space unit, so sizes given in points
    // and absolute sizes agree.
    pango_cairo_context_set_resolution(context_, 72.0);
    // Keeps fractional advances. Rounded glyph positions would make line widths depend on whole
    // units and shift when the same layout is painted at another scale.
    pango_context_set_round_glyph_positions(context_, FALSE);
    // Han characters share code points across languages; the language steers font choice towards
    // simplified Chinese glyph forms.
    pango_context_set_language(context_, pango_language_from_string("zh-cn"));
}

PangoTextEngine::~PangoTextEngine() {
    // index_ holds iterators into lru_, so it goes first. The cached layouts are then released
    // before the context and font map they were made from; a layout somebody still holds keeps its
    // own reference to its PangoLayout.
    index_.clear();
    lru_.clear();
    if (context_) g_object_unref(context_);
    if (fontMap_) g_object_unref(fontMap_);
}

// The caller frees the result. Sizes under one point are raised to one, and the absolute size is
// in Pango units: 17 points is 17,408.
PangoFontDescription* PangoTextEngine::describe(const Font& font) {
    PangoFontDescription* d = pango_font_description_new();
    const std::string family = font.familyName();
    pango_font_description_set_family(d, family.c_str());
    pango_font_description_set_absolute_size(d, std::max(1.0, font.pointSize()) * PANGO_SCALE);
    pango_font_description_set_weight(d, pangoWeight(font.weight()));
    return d;
}

// Measured once per cache key and then answered from metrics_. The lock also covers the Pango
// calls, because context_ is shared with layout and must not be used from two threads at once.
FontMetrics PangoTextEngine::metrics(const Font& font) {
    std::lock_guard lock(mutex_);
    const std::string key = font.cacheKey();
    if (auto it = metrics_.find(key); it != metrics_.end()) return it->second;
    PangoFontDescription* d = describe(font);
    PangoFontMetrics* m = pango_context_get_metrics(context_, d, nullptr);
    FontMetrics out;
    out.ascender = pt(pango_font_metrics_get_ascent(m));
    // Pango gives the descent as a positive distance; here it is negative, below the baseline,
    // which is why the line height is ascender minus descender.
    out.descender = -pt(pango_font_metrics_get_descent(m));
    const double height = pt(pango_font_metrics_get_height(m));
    // A font that reports no height falls back to ascent plus descent, which makes its leading
    // zero. With an ascent of 15, a descent of 4 and a height of 21, the leading is 2.
    out.lineHeight = height > 0 ? height : out.ascender - out.descender;
    out.leading = std::max(0.0, out.lineHeight - (out.ascender - out.descender));
    // Pango's metrics have no cap height, so this is an estimate: an ascender of 16 gives 12.
    out.capHeight = out.ascender * 0.75;
    out.underlinePosition = pt(pango_font_metrics_get_underline_position(m));
    out.underlineThickness = pt(pango_font_metrics_get_underline_thickness(m));
    out.strikethroughPosition = pt(pango_font_metrics_get_strikethrough_position(m));
    pango_font_metrics_unref(m);
    pango_font_description_free(d);
    metrics_.emplace(key, out);
    return out;
}

// Folds the container's fields into the text's hash, each step depending on the ones before. A
// field that is compared but not mixed costs collisions; a field mixed here but not compared would
// send equal keys to different buckets.
std::size_t PangoTextEngine::KeyHash::operator()(const Key& k) const {
    std::size_t h = k.hash;
    auto mix = [&](double v) { h ^= std::hash<double>{}(v) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    mix(k.container.width);
    mix(k.container.height);
    mix(k.container.maximumNumberOfLines);
    mix(static_cast<double>(k.container.lineBreakMode));
    mix(static_cast<double>(k.container.alignment));
    return h;
}

std::size_t PangoTextEngine::cacheSize() const {
    std::lock_guard lock(mutex_);
    return lru_.size();
}

// The lock is held through build as well, since building uses the shared Pango context. Callers
// get shared ownership, so a layout stays usable after it leaves the cache.
std::shared_ptr<const TextLayout> PangoTextEngine::layout(const AttributedString& text,
                                                          const TextContainer& container) {
    std::lock_guard lock(mutex_);
    const Key key{text.hash(), container};
    if (auto it = index_.find(key); it != index_.end()) {
        const auto& cached = static_cast<const PangoTextLayout&>(*it->second->second);
        // The key carries only the hash of the text, so the text itself is compared before a
        // cached layout is handed out; two texts with the same hash must not show each other's
        // letters.
        if (cached.text_ == text) {
            // Splicing moves the list node without copying it, so the iterator kept in index_
            // stays valid.
            lru_.splice(lru_.begin(), lru_, it->second);
            return lru_.front().second;
        }
    }
    auto made = build(text, container);
    // Reached with an entry present only when another text has the same hash and container. Its
    // list node has to go too: left behind, it would later be evicted by its key and take the new
    // layout's index entry with it.
    if (auto it = index_.find(key); it != index_.end()) {
        lru_.erase(it->second);
        index_.erase(it);
    }
    lru_.emplace_front(key, made);
    index_[key] = lru_.begin();
    // The least recently used layout is at the back. The index entry is erased first because its
    // key is read from the node about to be removed.
    while (lru_.size() > kCacheLimit) {
        index_.erase(lru_.back().first);
        lru_.pop_back();
    }
    return made;
}

// Runs with the engine's lock held by layout. The order matters: text and attributes, then
// paragraph and width, then the count of lines that fit, then the ellipsis, and last the collected
// lines from which the size is taken.
std::shared_ptr<const TextLayout> PangoTextEngine::build(const AttributedString& text, const TextContainer& container) {
    PangoLayout* layout = pango_layout_new(context_);
    // The base direction then does not depend on which script a paragraph starts with, so left and
    // right alignment keep their meaning.
    pango_layout_set_auto_dir(layout, FALSE);
    const std::string& s = text.string();
    pango_layout_set_text(layout, s.c_str(), static_cast<int>(s.size()));

    // Attributes by run; every run gets its own attributes, so Pango splits its runs there too.
    PangoAttrList* attrs = pango_attr_list_new();
    std::optional<ParagraphStyle> paragraph;
    for (const auto& run : text.runs()) {
        // Run ranges count UTF-16 units while Pango counts UTF-8 bytes. A run covering the second
        // of two common Han characters is units 1 to 2 but bytes 3 to 6.
        const auto b0 = static_cast<guint>(utf8OffsetOfUtf16(s, run.range.location));
        const auto b1 = static_cast<guint>(utf8OffsetOfUtf16(s, run.range.end()));
        if (b1 <= b0) continue;
        const TextAttributes& a = run.attributes;
        // The attribute list takes ownership of each attribute inserted, so none is freed here.
        auto add = [&](PangoAttribute* attr) {
            attr->start_index = b0;
            attr->end_index = b1;
            pango_attr_list_insert(attrs, attr);
        };
        PangoFontDescription* d = describe(a.font.value_or(Font::systemFont(17)));
        add(pango_attr_font_desc_new(d));
        pango_font_description_free(d);
        const Color fg = a.foregroundColor.value_or(Color::black());
        // Alpha is not passed on. The colour that reaches the surface is read from the run's
        // attributes in drawDirect, not from this Pango attribute.
        add(pango_attr_foreground_new(static_cast<guint16>(fg.r() * 65535), static_cast<guint16>(fg.g() * 65535),
                                      static_cast<guint16>(fg.b() * 65535)));
        if (a.kern) add(pango_attr_letter_spacing_new(pu(*a.kern)));
        if (a.baselineOffset) add(pango_attr_rise_new(pu(*a.baselineOffset)));
        if (a.attachment) {
            const TextAttachment& t = *a.attachment;
            Size sz = t.bounds.size;
            if ((sz.width <= 0 || sz.height <= 0) && t.image) sz = t.image->size();
            // Pango measures the box from the baseline with y downwards, while the attachment's
            // origin counts upwards. An image 20 high with its origin at y -4 gets a top of -16
            // and ends 4 below the baseline. A positive x origin widens the box so the moved image
            // does not run into the next run.
            PangoRectangle logical{0, -pu(t.bounds.origin.y + sz.height),
                                   pu(sz.width + std::max(0.0, t.bounds.origin.x)), pu(sz.height)};
            add(pango_attr_shape_new(&logical, &logical));
        }
        if (!paragraph && a.paragraphStyle) paragraph = a.paragraphStyle;
    }
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);

    // Paragraph: the first paragraph style of the text applies to the whole layout.
    bool justify = false;
    TextAlignment align = container.alignment;
    // A paragraph style overrides the container's alignment unless it asks for natural alignment.
    if (paragraph && paragraph->alignment != TextAlignment::Natural) align = paragraph->alignment;
    pango_layout_set_alignment(layout, alignmentFor(align, &justify));
    pango_layout_set_justify(layout, justify);
    double headIndent = 0;
    if (paragraph) {
        pango_layout_set_spacing(layout, pu(paragraph->lineSpacing));
        headIndent = std::max(0.0, paragraph->headIndent);
        // The head indent is taken out of the layout's width and added back as xOffset_, so Pango
        // needs just the difference for the first line. With a first-line indent of 34 and a head
        // indent of 10 the first line gets 24 and starts at 34, the others at 10.
        pango_layout_set_indent(layout, pu(paragraph->firstLineHeadIndent - headIndent));
    }

    const bool limitedWidth = container.width > 0 && container.width < kUnlimited;
    const bool singleClipped =
        container.maximumNumberOfLines == 1 && container.lineBreakMode == LineBreakMode::Clipping;
    // A single clipped line gets no width, so it runs on past its container instead of wrapping.
    // Otherwise the width is at least one point even when the head indent uses up the container:
    // 200 wide with an indent of 10 leaves 190.
    if (limitedWidth && !singleClipped) pango_layout_set_width(layout, pu(std::max(1.0, container.width - headIndent)));
    // Modes other than character wrapping break between words, and inside a word when it is too
    // long for a line of its own.
    pango_layout_set_wrap(
        layout, container.lineBreakMode == LineBreakMode::CharWrapping ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);

    // Takes over the reference from pango_layout_new. The two fields set next must be in place
    // before collect, which adds them to the line positions.
    auto result = std::make_shared<PangoTextLayout>(layout, text, container);
    result->xOffset_ = headIndent;
    result->paragraphSpacing_ = paragraph ? paragraph->paragraphSpacing : 0;

    // How many lines fit: each line's own box (paragraph spacing above it included) against the
    // height; the first line is always kept.
    const int total = pango_layout_get_line_count(layout);
    int keep = total;
    if (container.maximumNumberOfLines > 0) keep = std::min(keep, container.maximumNumberOfLines);
    if (container.height > 0 && container.height < kUnlimited) {
        // A provisional pass, needed because the height test must see paragraph spacing, which
        // Pango's own line positions lack.
        result->collect();
        int fit = 1;
        while (fit < keep && static_cast<std::size_t>(fit) < result->lines_.size()) {
            const auto& next = result->lines_[static_cast<std::size_t>(fit)];
            if (!lineFits(next.top + next.height, next.height, container.height)) break;
            ++fit;
        }
        keep = std::min(keep, fit);
    }
    if (keep < total) {
        result->truncated_ = true;
        const PangoEllipsizeMode mode = ellipsizeFor(container.lineBreakMode);
        // An ellipsis needs a width to shorten the line to. Without one, or in a mode without
        // ellipsis, the extra lines are removed after collect instead.
        if (mode != PANGO_ELLIPSIZE_NONE && limitedWidth) {
            // Cut at the bottom of the last kept line: Pango ellipsizes that line.
            PangoLayoutIter* it = pango_layout_get_iter(layout);
            // Stays in Pango units, as it is handed straight back as the layout's height. The
            // iterator stops on the last kept line, so with three lines of 20 points and two kept,
            // the bottom is 40 points.
            int bottom = 0;
            for (int i = 0; i < keep; ++i) {
                int y0;
                pango_layout_iter_get_line_yrange(it, &y0, &bottom);
                if (i + 1 < keep) pango_layout_iter_next_line(it);
            }
            pango_layout_iter_free(it);
            pango_layout_set_ellipsize(layout, mode);
            pango_layout_set_height(layout, bottom);
        }
    }
    // Setting the ellipsis or height makes Pango lay the text out afresh, which leaves line and
    // glyph pointers from an earlier collect invalid; the lists are rebuilt before anything reads
    // them.
    result->collect();
    // Runs name their line by index, so the runs of dropped lines must go with them or painting
    // would index past the end of lines_.
    if (static_cast<int>(result->lines_.size()) > keep) {
        result->lines_.resize(static_cast<std::size_t>(keep));
        std::erase_if(result->runs_, [&](const auto& r) { return r.line >= static_cast<std::size_t>(keep); });
        result->truncated_ = true;
    }
    if (pango_layout_is_ellipsized(layout)) result->truncated_ = true;
    // The used size.
    double height = 0;
    for (const auto& l : result->lines_)
        height = std::max(height, l.top + l.height);
    // Width: the widest line's extent (with its indent), not counting alignment offsets.
    double used = 0;
    for (const auto& l : result->lines_) {
        PangoRectangle ink, logical;
        pango_layout_line_get_extents(l.line, &ink, &logical);
        double indent = 0;
        // Pango's indent applies to a paragraph's first line, meaning at the start of the text or
        // right after a newline. Such a line with 100 points of text, an indent of 24 and a head
        // indent of 10 uses 134.
        if (l.startByte == 0 || s[static_cast<std::size_t>(l.startByte) - 1] == '\n')
            indent = pt(pango_layout_get_indent(layout));
        used = std::max(used, pt(logical.width) + std::max(0.0, indent) + headIndent);
    }
    result->size_ = {used, height};
    return result;
}

// ---- Layout ------------------------------------------------------------------------------------

PangoTextLayout::PangoTextLayout(PangoLayout* layout, AttributedString text, const TextContainer&)
    : layout_(layout), text_(std::move(text)) {
    // Styles are kept as byte ranges in the order of the text's runs, which the binary search in
    // styleAt relies on; empty ranges are left out.
    const std::string& s = text_.string();
    for (const auto& run : text_.runs()) {
        Style st;
        st.startByte = static_cast<int>(utf8OffsetOfUtf16(s, run.range.location));
        st.endByte = static_cast<int>(utf8OffsetOfUtf16(s, run.range.end()));
        st.attributes = run.attributes;
        if (st.endByte > st.startByte) styles_.push_back(std::move(st));
    }
}

PangoTextLayout::~PangoTextLayout() {
    // The same stride times height that was added when the bitmap was made is taken off again, or
    // the budget would drift.
    if (raster_.surface) {
        gRasterBytes -= static_cast<std::size_t>(cairo_image_surface_get_stride(raster_.surface)) *
                        cairo_image_surface_get_height(raster_.surface);
        cairo_surface_destroy(raster_.surface);
    }
    if (layout_) g_object_unref(layout_);
}

// Finds the last style that starts at or before the byte: with starts at 0, 5 and 9, byte 7 gives
// index 1. It also returns 0 when there are no styles, so callers check styles_ for emptiness
// before they index it.
std::size_t PangoTextLayout::styleAt(int byte) const {
    auto it =
        std::upper_bound(styles_.begin(), styles_.end(), byte, [](int b, const Style& st) { return b < st.startByte; });
    if (it == styles_.begin()) return 0;
    return static_cast<std::size_t>(it - styles_.begin() - 1);
}

// The fallback of 17 matches the system font that build uses for runs without a font.
double PangoTextLayout::fontSizeOf(const Style& s) const {
    return s.attributes.font ? s.attributes.font->pointSize() : 17.0;
}

// Turns Pango's line list into lines_ and runs_ in points, with the head indent and paragraph
// spacing added. The stored line and glyph pointers belong to layout_ and are valid until it is
// changed or released. Empty text leaves both lists empty.
void PangoTextLayout::collect() {
    lines_.clear();
    runs_.clear();
    if (text_.empty()) return;
    PangoLayoutIter* it = pango_layout_get_iter(layout_);
    double extra = 0;  // paragraph spacing added so far
    std::size_t index = 0;
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        int y0, y1;
        pango_layout_iter_get_line_yrange(it, &y0, &y1);
        Line l;
        l.line = line;
        l.top = pt(logical.y) + extra;
        l.height = pt(logical.height);
        // Line ranges meet without gaps, unlike the logical boxes when there is line spacing, so
        // characterIndexAt can give a point between two lines to one of them.
        l.rangeBottom = pt(y1) + extra;
        l.baseline = pt(pango_layout_iter_get_baseline(it)) + extra;
        l.x = pt(logical.x) + xOffset_;
        l.width = pt(logical.width);
        l.startByte = line->start_index;
        l.endByte = line->start_index + line->length;
        lines_.push_back(l);
        // Runs of the line.
        double x = l.x;
        // Pango lists a line's runs from left to right as seen, so adding up the widths gives each
        // run's left edge, starting from the aligned and indented edge of the line.
        for (GSList* r = line->runs; r; r = r->next) {
            auto* gi = static_cast<PangoGlyphItem*>(r->data);
            PangoRectangle rl;
            pango_glyph_string_extents(gi->glyphs, gi->item->analysis.font, nullptr, &rl);
            Run run;
            run.glyphs = gi;
            run.x = x;
            run.width = pt(rl.width);
            run.line = index;
            run.style = styleAt(gi->item->offset);
            run.attachment = styles_.empty() ? false : styles_[run.style].attributes.attachment.has_value();
            runs_.push_back(run);
            x += run.width;
        }
        // Paragraph spacing after a line that ends its paragraph.
        const int end = l.endByte;
        const std::string& s = text_.string();
        // Pango leaves the newline out of a line's length, so it normally sits at the end byte; a
        // wrapped line has other text there and adds nothing. With a spacing of 6, three one-line
        // paragraphs are moved down by 0, 6 and 12.
        if (paragraphSpacing_ > 0 && end < static_cast<int>(s.size()) &&
            (s[static_cast<std::size_t>(end)] == '\n' || (end > 0 && s[static_cast<std::size_t>(end) - 1] == '\n'))) {
            extra += paragraphSpacing_;
        }
        ++index;
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
}

// Takes a point in layout space and returns a UTF-16 index. A point above the text falls on the
// first line and one below it on the last; a layout without lines gives 0.
std::size_t PangoTextLayout::characterIndexAt(Point p) const {
    const std::string& s = text_.string();
    if (lines_.empty()) return 0;
    std::size_t li = lines_.size() - 1;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (p.y < lines_[i].rangeBottom) {
            li = i;
            break;
        }
    }
    const Line& l = lines_[li];
    int index = 0, trailing = 0;
    // The return value, which tells whether the point was inside the line, is not needed: for a
    // point to either side Pango still sets the nearest end.
    pango_layout_line_x_to_index(l.line, pu(p.x - l.x), &index, &trailing);
    std::size_t byte = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(s.size())));
    // Trailing half of a character: the position after it.
    for (int t = 0; t < trailing && byte < s.size(); ++t) {
        // trailing counts characters, not bytes, and can exceed one when several code points form
        // one visible character, so each step moves by a whole UTF-8 character.
        const char* next = g_utf8_next_char(s.c_str() + byte);
        byte = static_cast<std::size_t>(next - s.c_str());
    }
    // A line's end: the position after its last character, before its line break.
    if (byte > static_cast<std::size_t>(l.endByte)) byte = static_cast<std::size_t>(l.endByte);
    return utf16IndexOfUtf8(s, byte);
}

Rect PangoTextLayout::characterRect(std::size_t index) const {
    const std::string& s = text_.string();
    // An index past the text gives an empty rectangle. So does one on a line break or on a line
    // that was cut off, since no kept line's byte range contains it.
    if (index >= text_.length()) return {};
    const int byte = static_cast<int>(utf8OffsetOfUtf16(s, index));
    for (const Line& l : lines_) {
        if (byte < l.startByte || byte >= l.endByte) continue;
        PangoRectangle pos;
        pango_layout_index_to_pos(layout_, byte, &pos);
        // index_to_pos is in layout space without our paragraph offsets: keep x, use our line box.
        return {pt(pos.x) + xOffset_, l.top, pt(pos.width), l.height};
    }
    return {};
}

// The area drawDirect may paint, used to size the bitmap, so whatever falls outside it is lost
// from cached text. The margin is the largest single need: a stroke width of -3 at 20 points asks
// for 0.6 + 2, a shadow offset by 4 with a blur of 6 asks for 12.
Rect PangoTextLayout::inkBox() const {
    PangoRectangle ink, logical;
    pango_layout_get_extents(layout_, &ink, &logical);
    double margin = 2;
    for (const Style& st : styles_) {
        const TextAttributes& a = st.attributes;
        if (a.strokeWidth) margin = std::max(margin, std::fabs(*a.strokeWidth) * fontSizeOf(st) / 100 + 2);
        if (a.shadow) {
            margin = std::max(margin, std::fabs(a.shadow->offset.width) + a.shadow->blurRadius + 2);
            margin = std::max(margin, std::fabs(a.shadow->offset.height) + a.shadow->blurRadius + 2);
        }
        if (a.baselineOffset) margin = std::max(margin, std::fabs(*a.baselineOffset) + 2);
    }
    Rect box = Rect(pt(ink.x), pt(ink.y), pt(ink.width), pt(ink.height)).unionWith({0, 0, size_.width, size_.height});
    // Lines moved down by paragraph spacing can lie below Pango's own extents, so their boxes are
    // joined in as well.
    for (const Line& l : lines_)
        box = box.unionWith({l.x, l.top, l.width, l.height});
    return box.insetBy(-margin, -margin);
}

// The count only goes up, so the difference between two readings on one thread tells how many
// layouts had their first draw in between.
std::uint64_t textsPaintedOnce() { return tPaintedOnce; }

// Chooses between probing, painting directly and copying a bitmap. An upright layout is painted
// directly the first time, and a bitmap is made at the second draw if it fits the limits; later
// draws at that scale only copy it.
void PangoTextLayout::draw(CairoGraphics& g, Point origin) const {
    if (runs_.empty()) return;
    if (tProbe) {
        probe(g, origin, *tProbe);
        return;
    }
    cairo_t* cr = g.cairo();
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    // Turned or mirrored text, and very large text, is painted directly.
    const bool upright = ctm.xy == 0 && ctm.yx == 0 && ctm.xx > 0 && ctm.yy > 0;
    if (!upright) {
        drawDirect(g, origin);
        return;
    }
    // A bitmap serves exactly one pair of scales. Going from scale 2 to 3 replaces it at once,
    // because directDraws_ is not set back.
    if (!raster_.surface || raster_.sx != ctm.xx || raster_.sy != ctm.yy) {
        // Text that is shown once never pays for a bitmap in time or memory.
        if (directDraws_++ == 0) {
            ++tPaintedOnce;
            drawDirect(g, origin);
            return;
        }
        const Rect box = inkBox();
        const int w = static_cast<int>(std::ceil(box.size.width * ctm.xx));
        const int h = static_cast<int>(std::ceil(box.size.height * ctm.yy));
        const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
        // A single bitmap may take up to 4 MiB, which 1024 by 1024 pixels just reach. A box of 300
        // by 20 points at scale 2 needs 600 x 40 x 4 = 96,000 bytes. When the limits refuse a new
        // bitmap, one kept for another scale stays in place.
        if (w <= 0 || h <= 0 || bytes > (4u << 20) || gRasterBytes + bytes > kRasterBudget) {
            drawDirect(g, origin);
            return;
        }
        if (raster_.surface) {
            gRasterBytes -= static_cast<std::size_t>(cairo_image_surface_get_stride(raster_.surface)) *
                            cairo_image_surface_get_height(raster_.surface);
            cairo_surface_destroy(raster_.surface);
        }
        raster_.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        gRasterBytes += static_cast<std::size_t>(cairo_image_surface_get_stride(raster_.surface)) * h;
        raster_.sx = ctm.xx;
        raster_.sy = ctm.yy;
        raster_.box = box;
        cairo_t* rc = cairo_create(raster_.surface);
        // Scaling the context and moving the text by minus the box's origin puts the box's corner
        // on pixel (0, 0): with a box starting at (-2, -2) the layout's origin lands at (2, 2)
        // points.
        cairo_scale(rc, ctm.xx, ctm.yy);
        CairoGraphics rg(rc);
        drawDirect(rg, {-box.origin.x, -box.origin.y});
        cairo_destroy(rc);
    }
    // Copy at whole device pixels.
    double dx = origin.x + raster_.box.origin.x, dy = origin.y + raster_.box.origin.y;
    // The corner is converted while the caller's matrix is still set; after that the identity
    // matrix maps one bitmap pixel to one device pixel. Rounding keeps the copy from being
    // resampled and blurred: 10.25 at scale 2 is 20.5 and goes to 21.
    cairo_user_to_device(cr, &dx, &dy);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, raster_.surface, std::round(dx), std::round(dy));
    if (g.alpha() < 1)
        cairo_paint_with_alpha(cr, g.alpha());
    else
        cairo_paint(cr);
    cairo_restore(cr);
}

// Paints in passes, all backgrounds, then all shadows, then the lettering, so one run's background
// or shadow cannot cover letters of its neighbour that reach over the edge.
void PangoTextLayout::drawDirect(CairoGraphics& g, Point origin) const {
    cairo_t* cr = g.cairo();
    if (runs_.empty()) return;
    auto styleOf = [&](const Run& r) -> const TextAttributes& {
        static const TextAttributes none;
        return styles_.empty() ? none : styles_[r.style].attributes;
    };
    // Backgrounds first.
    for (const Run& r : runs_) {
        const TextAttributes& a = styleOf(r);
        if (!a.backgroundColor) continue;
        const Line& l = lines_[r.line];
        g.fillRect({origin.x + r.x, origin.y + l.top, r.width, l.height}, *a.backgroundColor);
    }
    // Puts the pen on the run's baseline. y grows downwards, so a positive baseline offset is
    // subtracted to raise the text.
    auto glyphsAt = [&](const Run& r, double dx, double dy) {
        const Line& l = lines_[r.line];
        double rise = 0;
        const TextAttributes& a = styleOf(r);
        if (a.baselineOffset) rise = *a.baselineOffset;
        cairo_move_to(cr, origin.x + r.x + dx, origin.y + l.baseline - rise + dy);
    };
    // Shadows.
    for (const Run& r : runs_) {
        const TextAttributes& a = styleOf(r);
        if (!a.shadow || r.attachment) continue;
        const Shadow& sh = *a.shadow;
        const Color c = sh.color.value_or(Color(0, 0, 0, 1.0 / 3));
        const double blur = sh.blurRadius;
        // The blur is imitated with five weaker copies: one in place and one half a blur radius
        // away on each side. A radius of 4 puts them 2 points out. Without blur a single full copy
        // is drawn.
        const int copies = blur > 0 ? 5 : 1;
        const Point offs[5] = {{0, 0}, {-blur / 2, 0}, {blur / 2, 0}, {0, -blur / 2}, {0, blur / 2}};
        for (int i = 0; i < copies; ++i) {
            if (!g.setSource(c, copies > 1 ? 0.35 : 1.0)) break;
            glyphsAt(r, sh.offset.width + offs[i].x, sh.offset.height + offs[i].y);
            pango_cairo_show_glyph_string(cr, r.glyphs->item->analysis.font, r.glyphs->glyphs);
        }
    }
    for (const Run& r : runs_) {
        const TextAttributes& a = styleOf(r);
        const Line& l = lines_[r.line];
        if (r.attachment) {
            const TextAttachment& t = *a.attachment;
            // An attachment without an image still holds its space in the line but paints nothing.
            if (!t.image) continue;
            Size sz = t.bounds.size;
            // The same fallback to the image's size as in build; the two have to agree or the
            // image would not fill the space reserved for it. With the baseline at 16, an origin y
            // of -4 and a height of 20, the image spans 0 to 20.
            if (sz.width <= 0 || sz.height <= 0) sz = t.image->size();
            const Rect dest{origin.x + r.x + t.bounds.origin.x, origin.y + l.baseline - t.bounds.origin.y - sz.height,
                            sz.width, sz.height};
            g.drawImage(*t.image, dest);
            continue;
        }
        const Color fg = a.foregroundColor.value_or(Color::black());
        const double stroke = a.strokeWidth.value_or(0);
        PangoFont* font = r.glyphs->item->analysis.font;
        // Fill (a positive stroke width draws the outline only).
        if (stroke <= 0 && g.setSource(fg)) {
            glyphsAt(r, 0, 0);
            pango_cairo_show_glyph_string(cr, font, r.glyphs->glyphs);
        }
        // A negative width comes here after the fill and so gives filled letters with an outline.
        if (stroke != 0) {
            const Color sc = a.strokeColor.value_or(fg);
            if (g.setSource(sc)) {
                glyphsAt(r, 0, 0);
                // Clearing the path drops leftovers that would be stroked too, and with them the
                // current point, which the glyph path starts from; hence the second move.
                cairo_new_path(cr);
                glyphsAt(r, 0, 0);
                pango_cairo_glyph_string_path(cr, font, r.glyphs->glyphs);
                cairo_set_line_width(cr, std::fabs(stroke) * fontSizeOf(styles_[r.style]) / 100.0);
                cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                cairo_stroke(cr);
            }
        }
        // Decorations.
        auto decoration = [&](UnderlineStyle style, const std::optional<Color>& color, bool strike) {
            if (style == UnderlineStyle::None) return;
            PangoFontMetrics* m = pango_font_get_metrics(font, nullptr);
            const double thickness = std::max(0.5, pt(strike ? pango_font_metrics_get_strikethrough_thickness(m)
                                                             : pango_font_metrics_get_underline_thickness(m))) *
                                     (style == UnderlineStyle::Thick ? 2 : 1);
            const double pos = pt(strike ? pango_font_metrics_get_strikethrough_position(m)
                                         : pango_font_metrics_get_underline_position(m));
            pango_font_metrics_unref(m);
            // Pango gives the top edge of the line as a height above the baseline, negative for an
            // underline, while a stroke is centred on its y. Baseline 20, position -2 and
            // thickness 1 give 22.5. The second line of a double underline sits two thicknesses
            // lower, leaving a gap of one.
            const double y = origin.y + l.baseline - pos + thickness / 2;
            g.strokeLine({origin.x + r.x, y}, {origin.x + r.x + r.width, y}, thickness, color.value_or(fg));
            if (style == UnderlineStyle::Double) {
                g.strokeLine({origin.x + r.x, y + thickness * 2}, {origin.x + r.x + r.width, y + thickness * 2},
                             thickness, color.value_or(fg));
            }
        };
        if (a.underlineStyle) decoration(*a.underlineStyle, a.underlineColor, false);
        if (a.strikethroughStyle) decoration(*a.strikethroughStyle, a.strikethroughColor, true);
    }
    // Showing glyphs leaves a current point behind; clearing it keeps it out of the next path
    // built on this context.
    cairo_new_path(cr);
}

// Records, for each run of letters, the pixels its ink box covers: the colour there now and the
// colour a fully inked pixel would get. What lies behind the text must already be painted when
// this runs, as the pixels are read from the surfaces.
void PangoTextLayout::probe(CairoGraphics& g, Point origin, TextProbe& out) const {
    cairo_t* cr = g.cairo();
    auto styleOf = [&](const Run& r) -> const TextAttributes& {
        static const TextAttributes none;
        return styles_.empty() ? none : styles_[r.style].attributes;
    };
    // What is not lettering is painted: run backgrounds and inline images.
    for (const Run& r : runs_) {
        const TextAttributes& a = styleOf(r);
        const Line& l = lines_[r.line];
        if (a.backgroundColor) g.fillRect({origin.x + r.x, origin.y + l.top, r.width, l.height}, *a.backgroundColor);
        if (!r.attachment || !a.attachment->image) continue;
        Size sz = a.attachment->bounds.size;
        if (sz.width <= 0 || sz.height <= 0) sz = a.attachment->image->size();
        g.drawImage(*a.attachment->image,
                    {origin.x + r.x + a.attachment->bounds.origin.x,
                     origin.y + l.baseline - a.attachment->bounds.origin.y - sz.height, sz.width, sz.height});
    }
    // Inside a Cairo group these differ: the first is the surface the context was made for, the
    // second the group's own surface that drawing goes to now.
    cairo_surface_t* screen = cairo_get_target(cr);
    cairo_surface_t* local = cairo_get_group_target(cr);
    // Pixels can be read directly from image surfaces only. For other kinds no text is recorded,
    // though backgrounds and inline images have been painted by then.
    if (cairo_surface_get_type(screen) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_surface_get_type(local) != CAIRO_SURFACE_TYPE_IMAGE)
        return;
    cairo_surface_flush(screen);
    cairo_surface_flush(local);
    const bool grouped = local != screen;
    // Nested groups multiply: alphas of 0.5 and 0.8 leave 0.4.
    double group = 1;
    for (double a : out.groupAlphas)
        group *= a;
    // Device box of a rectangle in user space.
    auto deviceBox = [cr](double x0, double y0, double x1, double y1) {
        double b[4] = {1e300, 1e300, -1e300, -1e300};
        for (auto [x, y] : {std::pair{x0, y0}, std::pair{x1, y0}, std::pair{x0, y1}, std::pair{x1, y1}}) {
            cairo_user_to_device(cr, &x, &y);
            b[0] = std::min(b[0], x), b[1] = std::min(b[1], y), b[2] = std::max(b[2], x), b[3] = std::max(b[3], y);
        }
        return std::array<double, 4>{b[0], b[1], b[2], b[3]};
    };
    double cx0, cy0, cx1, cy1;
    cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    const auto clip = deviceBox(cx0, cy0, cx1, cy1);
    struct Pixels {
        const std::uint8_t* data;
        int width, height, stride;
        double dx, dy;
        std::uint32_t at(int x, int y) const {
            // Takes shared device coordinates and adds the surface's own offset: a group surface
            // with an offset of -100 has device x 120 in its column 20. Outside the surface the
            // answer is 0, a clear pixel.
            x += static_cast<int>(std::lround(dx)), y += static_cast<int>(std::lround(dy));
            if (x < 0 || y < 0 || x >= width || y >= height) return 0;
            return reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride)[x];
        }
    };
    auto pixelsOf = [](cairo_surface_t* s) {
        Pixels p{cairo_image_surface_get_data(s),
                 cairo_image_surface_get_width(s),
                 cairo_image_surface_get_height(s),
                 cairo_image_surface_get_stride(s),
                 0,
                 0};
        cairo_surface_get_device_offset(s, &p.dx, &p.dy);
        return p;
    };
    const Pixels below = pixelsOf(screen), own = pixelsOf(local);
    const char* chars = pango_layout_get_text(layout_);
    for (const Run& r : runs_) {
        if (r.attachment) continue;
        const TextAttributes& a = styleOf(r);
        const Line& l = lines_[r.line];
        Color fill = a.foregroundColor.value_or(Color::black());
        if (a.strokeWidth.value_or(0) > 0) fill = a.strokeColor.value_or(fill);  // outline only
        fill = plainColour(fill);
        const float alpha = static_cast<float>(fill.a() * g.alpha());
        if (alpha <= 0) continue;
        PangoRectangle ink;
        pango_glyph_string_extents(r.glyphs->glyphs, r.glyphs->item->analysis.font, &ink, nullptr);
        if (ink.width <= 0 || ink.height <= 0) continue;  // blanks
        const double x = origin.x + r.x + pt(ink.x),
                     y = origin.y + l.baseline - a.baselineOffset.value_or(0) + pt(ink.y);
        const auto box = deviceBox(x, y, x + pt(ink.width), y + pt(ink.height));
        // Cut to the clip and the base surface, and rounded outwards so that partly covered pixels
        // count.
        const int x0 = static_cast<int>(std::floor(std::max({box[0], clip[0], 0.0})));
        const int y0 = static_cast<int>(std::floor(std::max({box[1], clip[1], 0.0})));
        const int x1 = static_cast<int>(std::ceil(std::min({box[2], clip[2], double(below.width)})));
        const int y1 = static_cast<int>(std::ceil(std::min({box[3], clip[3], double(below.height)})));
        if (x1 <= x0 || y1 <= y0) continue;
        // A turned run: only the pixels inside its own glyph box, not the corners of the upright
        // box around it, lie under its text.
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        const bool turned = std::abs(m.xy) > 1e-9 || std::abs(m.yx) > 1e-9;
        auto inGlyphBox = [&](int px, int py) {
            if (!turned) return true;
            // Tests the centre of the pixel, taken back into user space where the ink box is
            // upright.
            double ux = px + 0.5, uy = py + 0.5;
            cairo_device_to_user(cr, &ux, &uy);
            return ux >= x && ux <= x + pt(ink.width) && uy >= y && uy <= y + pt(ink.height);
        };
        PaintedText t;
        t.text.assign(chars + r.glyphs->item->offset, static_cast<std::size_t>(r.glyphs->item->length));
        t.owner = out.owner;
        t.colour = fill;
        const std::array<float, 3> c{static_cast<float>(fill.r()), static_cast<float>(fill.g()),
                                     static_cast<float>(fill.b())};
        for (int py = y0; py < y1; ++py) {
            for (int px = x0; px < x1; ++px) {
                if (!inGlyphBox(px, py)) continue;
                const auto base = rgbOf(below.at(px, py));
                std::array<float, 3> bg = base, fg;
                if (grouped) {
                    const std::uint32_t mine = own.at(px, py);
                    const auto top = rgbOf(mine);
                    // Puts the group's premultiplied pixel over the base: a channel of 0.2 at
                    // alpha 0.5 over 0.6 gives 0.2 + 0.5 x 0.6 = 0.5.
                    for (int i = 0; i < 3; ++i)
                        bg[i] = top[i] + (1 - alphaOf(mine)) * base[i];
                }
                for (int i = 0; i < 3; ++i) {
                    // fg must be worked out before bg is blended with the group's alpha. White
                    // text at alpha 0.5 on 0.5 gives 0.75; with a group alpha of 0.4 over a base
                    // of 0.6 the results are 0.66 for the text and 0.56 for its background.
                    fg[i] = alpha * c[i] + (1 - alpha) * bg[i];
                    if (grouped) {  // the group lands on what lies below at its alpha
                        const auto k = static_cast<float>(group);
                        fg[i] = k * fg[i] + (1 - k) * base[i];
                        bg[i] = k * bg[i] + (1 - k) * base[i];
                    }
                }
                // The two lists run in step, one entry per pixel, row by row.
                t.under.push_back(bg);
                t.ink.push_back(fg);
            }
        }
        out.texts.push_back(std::move(t));
    }
}

}  // namespace plat::render
