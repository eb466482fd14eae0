#pragma once
// The Pango text engine (internal to platform/render).
#include <cairo.h>
#include <pango/pango.h>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/render/painted_text.h"
#include "platform/ui/text_engine.h"

namespace plat::render {

class CairoGraphics;

// While one is set on this thread, texts are written down instead of painted (their backgrounds
// and inline images are still painted): see `paintedTexts`.
struct TextProbe {
    std::vector<PaintedText> texts;
    std::vector<double> groupAlphas;  // the groups being painted, each painted later at its alpha
    std::string owner;                // the product's view drawing now
};
void setTextProbe(TextProbe* probe);
TextProbe* textProbe();

// One laid-out text: a Pango layout plus what the view tree's attributes add (colours, strokes,
// shadows, decorations, inline images, paragraph spacing), and the kept lines.
class PangoTextLayout final : public TextLayout {
public:
    PangoTextLayout(PangoLayout* layout, AttributedString text, const TextContainer& container);
    ~PangoTextLayout() override;

    Size size() const override { return size_; }
    int lineCount() const override { return static_cast<int>(lines_.size()); }
    bool isTruncated() const override { return truncated_; }
    double firstBaseline() const override { return lines_.empty() ? 0 : lines_.front().baseline; }
    std::size_t characterIndexAt(Point p) const override;
    Rect characterRect(std::size_t index) const override;

    // Paints at `origin` (top-left of the container) on the graphics' cairo context. Unturned
    // text is painted once into a bitmap at the device scale and copied on later frames.
    void draw(CairoGraphics& graphics, Point origin) const;
    // Paints the glyphs themselves (no bitmap).
    void drawDirect(CairoGraphics& graphics, Point origin) const;
    // Writes each run down in the probe, with what lies under it on the surface now.
    void probe(CairoGraphics& graphics, Point origin, TextProbe& probe) const;
    // Everything the glyphs, strokes, shadows and inline images can touch, from the origin (points).
    Rect inkBox() const;

private:
    struct Line {
        PangoLayoutLine* line;  // owned by layout_
        double top = 0;         // top of the line's logical box
        double height = 0;
        double rangeBottom = 0;  // bottom of the band of y that belongs to the line (spacing included)
        double baseline = 0;     // from the top of the layout
        double x = 0;            // left of the line's logical box
        double width = 0;
        int startByte = 0;
        int endByte = 0;
    };
    struct Run {
        PangoGlyphItem* glyphs;  // owned by layout_
        double x = 0;            // left of the run
        double width = 0;
        std::size_t line = 0;
        std::size_t style = 0;  // index into styles_
        bool attachment = false;
    };
    struct Style {
        int startByte = 0;
        int endByte = 0;
        TextAttributes attributes;
    };
    void collect();
    std::size_t styleAt(int byte) const;
    double fontSizeOf(const Style& s) const;

    PangoLayout* layout_;
    AttributedString text_;
    std::vector<Style> styles_;
    std::vector<Line> lines_;
    std::vector<Run> runs_;
    Size size_;
    bool truncated_ = false;
    double xOffset_ = 0;  // head indent
    double paragraphSpacing_ = 0;
    // The text painted at one device scale: the bitmap and where its corner lies from the origin.
    struct Raster {
        double sx = 0, sy = 0;
        Rect box;  // in points, relative to the layout origin
        cairo_surface_t* surface = nullptr;
    };
    mutable Raster raster_;
    mutable int directDraws_ = 0;  // a text drawn only once is not worth a bitmap
    friend class PangoTextEngine;
};

class PangoTextEngine final : public TextEngine {
public:
    PangoTextEngine();
    ~PangoTextEngine() override;

    std::shared_ptr<const TextLayout> layout(const AttributedString& text, const TextContainer& container) override;
    FontMetrics metrics(const Font& font) override;

    // A Pango description of a font of the view tree.
    static PangoFontDescription* describe(const Font& font);
    PangoContext* context() const { return context_; }
    std::size_t cacheSize() const;

private:
    std::shared_ptr<const TextLayout> build(const AttributedString& text, const TextContainer& container);

    mutable std::mutex mutex_;
    PangoFontMap* fontMap_ = nullptr;
    PangoContext* context_ = nullptr;
    std::unordered_map<std::string, FontMetrics> metrics_;
    // Layouts by text and container, least recently used dropped first.
    struct Key {
        std::uint64_t hash;
        TextContainer container;
        bool operator==(const Key& o) const { return hash == o.hash && container == o.container; }
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    std::list<std::pair<Key, std::shared_ptr<const TextLayout>>> lru_;
    std::unordered_map<Key, decltype(lru_)::iterator, KeyHash> index_;
    static constexpr std::size_t kCacheLimit = 1024;
};

// How many times a text was painted directly because it was its first paint at a scale (its later
// paints copy a bitmap, which may fall a fraction of a pixel apart; this thread).
std::uint64_t textsPaintedOnce();

// Loads resources/fonts.conf into fontconfig once, so the product's font names resolve.
void loadFontConfiguration();

}  // namespace plat::render
