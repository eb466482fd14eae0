#pragma once
// Text with attributes. Text is UTF-8; every position and range is counted in UTF-16 code units,
// as the platform counts them (an emoji outside the basic plane is two units, a CJK ideograph one).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/geometry.h"

namespace plat {

class Image;

// A range of UTF-16 units (the platform's NSRange).
struct TextRange {
    std::size_t location = 0;
    std::size_t length = 0;
    std::size_t end() const { return location + length; }
    friend bool operator==(const TextRange&, const TextRange&) = default;
};
inline constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

// ---- UTF-16 positions over UTF-8 text ----------------------------------------------------------
// Malformed UTF-8 counts one unit per byte, so every function is total.
std::size_t utf16Length(std::string_view utf8);
// The byte offset of a UTF-16 position. A position inside a surrogate pair maps to the start of
// its character; a position past the end maps to the end.
std::size_t utf8OffsetOfUtf16(std::string_view utf8, std::size_t utf16Index);
// The UTF-16 position of a byte offset (an offset inside a character counts from its start).
std::size_t utf16IndexOfUtf8(std::string_view utf8, std::size_t byteOffset);
// The substring of a UTF-16 range, clamped to the text.
std::string utf16Substring(std::string_view utf8, TextRange range);
// The first occurrence of `needle` at or after a UTF-16 position: its UTF-16 range, or
// {kNotFound, 0} (the platform's rangeOfString:).
TextRange utf16Find(std::string_view haystack, std::string_view needle, std::size_t from = 0);
// Converts to and from UTF-16 code units (lone surrogates become U+FFFD on the way back).
std::u16string toUtf16(std::string_view utf8);
std::string fromUtf16(std::u16string_view utf16);

// ---- Attributes --------------------------------------------------------------------------------
enum class TextAlignment { Left = 0, Center = 1, Right = 2, Justified = 3, Natural = 4 };
enum class LineBreakMode {
    WordWrapping = 0,
    CharWrapping = 1,
    Clipping = 2,
    TruncatingHead = 3,
    TruncatingTail = 4,
    TruncatingMiddle = 5,
};
enum class UnderlineStyle { None = 0, Single = 1, Thick = 2, Double = 9 };

struct ParagraphStyle {
    TextAlignment alignment = TextAlignment::Natural;
    LineBreakMode lineBreakMode = LineBreakMode::WordWrapping;
    double lineSpacing = 0;       // added between the lines of a paragraph
    double paragraphSpacing = 0;  // added after each paragraph but the last
    double firstLineHeadIndent = 0;
    double headIndent = 0;
    double minimumLineHeight = 0;
    double maximumLineHeight = 0;
    friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;
};

struct Shadow {
    Size offset{0, -3};  // the platform's default offset
    double blurRadius = 0;
    std::optional<Color> color;  // none: black at one third alpha
    friend bool operator==(const Shadow&, const Shadow&) = default;
};

// An inline image: one object-replacement character (U+FFFC) carries it. `bounds` is the image's
// box relative to the baseline: origin.y lifts it (negative lowers it); a zero size means the
// image's own size.
struct TextAttachment {
    std::shared_ptr<const Image> image;
    Rect bounds;
    friend bool operator==(const TextAttachment&, const TextAttachment&) = default;
};

// The attributes of one run. An attribute left empty takes the label's (or the default) value.
struct TextAttributes {
    std::optional<Font> font;
    std::optional<Color> foregroundColor;
    std::optional<Color> backgroundColor;
    // Per cent of the font size; negative fills and strokes, positive strokes only.
    std::optional<double> strokeWidth;
    std::optional<Color> strokeColor;  // none: the foreground colour
    std::optional<Shadow> shadow;
    std::optional<UnderlineStyle> underlineStyle;
    std::optional<Color> underlineColor;
    std::optional<UnderlineStyle> strikethroughStyle;
    std::optional<Color> strikethroughColor;
    std::optional<ParagraphStyle> paragraphStyle;
    std::optional<std::string> link;
    std::optional<TextAttachment> attachment;
    std::optional<double> baselineOffset;
    std::optional<double> kern;

    bool empty() const;
    // Sets every attribute that `other` has.
    void merge(const TextAttributes& other);
    friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

// The object-replacement character that stands for an attachment.
inline constexpr std::string_view kAttachmentCharacter = "\xEF\xBF\xBC";

// Text with attributes over UTF-16 ranges (the platform's mutable attributed string). Ranges
// outside the text are clamped to it (the platform would raise; a clamped range is logged).
class AttributedString {
public:
    AttributedString() = default;
    explicit AttributedString(std::string text, TextAttributes attributes = {});
    // A one-character string carrying an inline image.
    static AttributedString withAttachment(TextAttachment attachment);

    const std::string& string() const { return text_; }
    std::size_t length() const { return length16_; }
    bool empty() const { return text_.empty(); }

    // The attributes at a UTF-16 position and the longest range around it that shares them.
    TextAttributes attributesAt(std::size_t index, TextRange* effectiveRange = nullptr) const;
    // Replaces the attributes named in `attributes` over the range, keeping the others.
    void addAttributes(const TextAttributes& attributes, TextRange range);
    // Replaces all attributes over the range.
    void setAttributes(const TextAttributes& attributes, TextRange range);
    // Clears the attributes named (set) in `mask` over the range.
    void removeAttributes(const TextAttributes& mask, TextRange range);

    void append(const AttributedString& other);
    void append(std::string_view text, const TextAttributes& attributes = {});
    void insert(const AttributedString& other, std::size_t index);
    void replaceCharacters(TextRange range, std::string_view text);
    void deleteCharacters(TextRange range);
    AttributedString substring(TextRange range) const;

    // Runs of equal attributes covering the whole text, in order.
    struct Run {
        TextRange range;
        TextAttributes attributes;
        friend bool operator==(const Run&, const Run&) = default;
    };
    const std::vector<Run>& runs() const { return runs_; }

    // A hash of text and attributes for layout caches.
    std::uint64_t hash() const;

    friend bool operator==(const AttributedString&, const AttributedString&) = default;

private:
    TextRange clamp(TextRange range, const char* what) const;
    void splitAt(std::size_t index);
    void coalesce();
    template <class F>
    void editRange(TextRange range, F&& edit);

    std::string text_;
    std::size_t length16_ = 0;
    std::vector<Run> runs_;  // empty when the text is empty
};

}  // namespace plat
