/*
 * Converts positions and text between UTF-8 bytes and UTF-16 units, and builds the attributed
 * string on those conversions. The conversions that read UTF-8 step through one decoder, so
 * lengths, offsets and substrings agree on where a character starts, even in malformed text. The
 * string keeps its text, its UTF-16 length and a list of runs that must stay ordered, gapless and
 * merged. Attribute edits clamp the range, split runs at its ends, change the runs inside and
 * merge again. Text edits cut out a head and a tail with substring, append the pieces and assign
 * the result last.
 */
#include "platform/ui/text.h"

#include <algorithm>
#include <functional>

#include "platform/foundation/log.h"
#include "platform/foundation/utf8.h"

namespace plat {

namespace {

// Decodes one UTF-8 character at `i`; returns its byte length and code point. Malformed input
// reads as one byte standing for U+FFFD.
std::size_t decodeUtf8(std::string_view s, std::size_t i, char32_t* cp) {
    // The caller must pass i < s.size(), since this byte is read unchecked; the continuation bytes
    // are checked against the end by cont.
    const auto c0 = static_cast<unsigned char>(s[i]);
    auto cont = [&](std::size_t k) {
        return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    };
    if (c0 < 0x80) {
        *cp = c0;
        return 1;
    }
    // Lead bytes 0xC0 and 0xC1 could only encode values below 0x80, which have a one-byte form, so
    // they fall through as malformed.
    if ((c0 & 0xE0) == 0xC0 && c0 >= 0xC2 && cont(1)) {
        *cp = (char32_t(c0 & 0x1F) << 6) | (s[i + 1] & 0x3F);
        return 2;
    }
    if ((c0 & 0xF0) == 0xE0 && cont(1) && cont(2)) {
        char32_t v = (char32_t(c0 & 0x0F) << 12) | (char32_t(s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
        // Rejects overlong forms and encoded surrogates. A rejected sequence consumes only its
        // first byte, so its continuation bytes are then decoded one by one, each as another
        // U+FFFD: ED A0 80 yields three.
        if (v >= 0x800 && (v < 0xD800 || v > 0xDFFF)) {
            *cp = v;
            return 3;
        }
    }
    if ((c0 & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
        char32_t v = (char32_t(c0 & 0x07) << 18) | (char32_t(s[i + 1] & 0x3F) << 12) |
                     (char32_t(s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
        // The lower bound rejects overlong forms, the upper one values past the end of Unicode.
        if (v >= 0x10000 && v <= 0x10FFFF) {
            *cp = v;
            return 4;
        }
    }
    *cp = 0xFFFD;
    return 1;
}

// Counts the UTF-16 units of one decoded character: U+1F600 needs a surrogate pair and gives 2,
// U+4E2D gives 1, and a malformed byte gives 1.
std::size_t units(char32_t cp, std::size_t byteLen) {
    if (byteLen == 1 && cp == 0xFFFD) return 1;
    return cp >= 0x10000 ? 2 : 1;
}

}  // namespace

std::size_t utf16Length(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp;
        const std::size_t len = decodeUtf8(s, i, &cp);
        n += units(cp, len);
        i += len;
    }
    return n;
}

// Walks whole characters, adding units until the next one would pass the index. In "a", U+1F600,
// "b" the characters start at bytes 0, 1 and 5: index 1 and index 2 both give byte 1, index 3
// gives byte 5, and index 4 or more gives the size, 6.
std::size_t utf8OffsetOfUtf16(std::string_view s, std::size_t index) {
    std::size_t n = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        char32_t cp;
        const std::size_t len = decodeUtf8(s, i, &cp);
        const std::size_t u = units(cp, len);
        if (n + u > index) return i;  // index at this character or inside its pair
        n += u;
        i += len;
    }
    return s.size();
}

std::size_t utf16IndexOfUtf8(std::string_view s, std::size_t byteOffset) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp;
        const std::size_t len = decodeUtf8(s, i, &cp);
        // Stops at the character that contains the offset. In "a", U+1F600, "b", byte 3 lies
        // inside the emoji, which ends at byte 5, so the result is 1; byte 5 itself goes on to "b"
        // and gives 3. An offset past the end gives the full length.
        if (i + len > byteOffset) return n;
        n += units(cp, len);
        i += len;
    }
    return n;
}

// Both ends snap back to the start of a character, so no character is cut into broken bytes. Over
// "a", U+1F600, "b" the range {0, 2} gives just "a", while {2, 1} starts inside the pair and gives
// the whole emoji.
std::string utf16Substring(std::string_view s, TextRange range) {
    const std::size_t b0 = utf8OffsetOfUtf16(s, range.location);
    const std::size_t b1 = utf8OffsetOfUtf16(s, range.location + range.length);
    return std::string(s.substr(b0, b1 > b0 ? b1 - b0 : 0));
}

// Searches in bytes and converts only the two ends of the job: the start position to a byte
// offset, the hit back to UTF-16. Finding "b" in "a", U+1F600, "b" hits byte 5 and returns {3, 1}.
// An empty needle counts as not found.
TextRange utf16Find(std::string_view haystack, std::string_view needle, std::size_t from) {
    if (needle.empty()) return {kNotFound, 0};
    const std::size_t start = utf8OffsetOfUtf16(haystack, from);
    const std::size_t pos = haystack.find(needle, start);
    if (pos == std::string_view::npos) return {kNotFound, 0};
    return {utf16IndexOfUtf8(haystack, pos), utf16Length(needle)};
}

std::u16string toUtf16(std::string_view s) {
    std::u16string out;
    // One unit per byte is an upper bound, as one to three bytes make one unit and four bytes make
    // two, so the string does not grow again while it is filled.
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp;
        i += decodeUtf8(s, i, &cp);
        if (cp >= 0x10000) {
            // Splits the 20 bits left after the subtraction into two halves of 10. U+1F600 leaves
            // 0xF600, giving 0xD83D for the high half and 0xDE00 for the low one.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string fromUtf16(std::u16string_view s) {
    std::string out;
    // Three bytes per unit is the worst case: a single unit needs at most three, and a surrogate
    // pair needs four for its two units.
    out.reserve(s.size() * 3);
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            // Reverses the split in toUtf16: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 =
            // 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            // Steps over the low half, which would otherwise be read again as a lone surrogate and
            // add a U+FFFD.
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    return out;
}

// ---- TextAttributes ----------------------------------------------------------------------------

bool TextAttributes::empty() const { return *this == TextAttributes{}; }

// Tests whether an attribute is present, not what it holds, so an underline style explicitly set
// to None still replaces Single. A shadow or paragraph style is replaced whole, not field by
// field. A new attribute needs a line here, in removeMasked and in hash.
void TextAttributes::merge(const TextAttributes& o) {
    if (o.font) font = o.font;
    if (o.foregroundColor) foregroundColor = o.foregroundColor;
    if (o.backgroundColor) backgroundColor = o.backgroundColor;
    if (o.strokeWidth) strokeWidth = o.strokeWidth;
    if (o.strokeColor) strokeColor = o.strokeColor;
    if (o.shadow) shadow = o.shadow;
    if (o.underlineStyle) underlineStyle = o.underlineStyle;
    if (o.underlineColor) underlineColor = o.underlineColor;
    if (o.strikethroughStyle) strikethroughStyle = o.strikethroughStyle;
    if (o.strikethroughColor) strikethroughColor = o.strikethroughColor;
    if (o.paragraphStyle) paragraphStyle = o.paragraphStyle;
    if (o.link) link = o.link;
    if (o.attachment) attachment = o.attachment;
    if (o.baselineOffset) baselineOffset = o.baselineOffset;
    if (o.kern) kern = o.kern;
}

// Only the presence of an attribute in the mask counts; its value is ignored, so any font in the
// mask clears whatever font is set.
static void removeMasked(TextAttributes& a, const TextAttributes& m) {
    if (m.font) a.font.reset();
    if (m.foregroundColor) a.foregroundColor.reset();
    if (m.backgroundColor) a.backgroundColor.reset();
    if (m.strokeWidth) a.strokeWidth.reset();
    if (m.strokeColor) a.strokeColor.reset();
    if (m.shadow) a.shadow.reset();
    if (m.underlineStyle) a.underlineStyle.reset();
    if (m.underlineColor) a.underlineColor.reset();
    if (m.strikethroughStyle) a.strikethroughStyle.reset();
    if (m.strikethroughColor) a.strikethroughColor.reset();
    if (m.paragraphStyle) a.paragraphStyle.reset();
    if (m.link) a.link.reset();
    if (m.attachment) a.attachment.reset();
    if (m.baselineOffset) a.baselineOffset.reset();
    if (m.kern) a.kern.reset();
}

// ---- AttributedString --------------------------------------------------------------------------

AttributedString::AttributedString(std::string text, TextAttributes attributes)
    : text_(std::move(text)), length16_(utf16Length(text_)) {
    // Empty text gets no run and its attributes are dropped, which keeps the rule that runs_ is
    // empty when the text is.
    if (length16_ > 0) runs_.push_back({{0, length16_}, std::move(attributes)});
}

AttributedString AttributedString::withAttachment(TextAttachment attachment) {
    TextAttributes a;
    a.attachment = std::move(attachment);
    return AttributedString(std::string(kAttachmentCharacter), std::move(a));
}

// Every public edit by range passes through here first, so the code after it can subtract and add
// without wrapping.
TextRange AttributedString::clamp(TextRange r, const char* what) const {
    TextRange c = r;
    // The location is limited first, so that the subtraction on the next line cannot go below
    // zero. With length 5, {3, 10} becomes {3, 2} and {9, 1} becomes {5, 0}.
    if (c.location > length16_) c.location = length16_;
    if (c.length > length16_ - c.location) c.length = length16_ - c.location;
    if (!(c == r)) {
        logWarning("ui", std::string("attributed text: range out of bounds in ") + what + " {" +
                             std::to_string(r.location) + ", " + std::to_string(r.length) + "} of length " +
                             std::to_string(length16_) + ", clamped");
    }
    return c;
}

// Scans the runs in order, so the cost grows with their number. Because neighbouring equal runs
// are merged, the run found is also the longest range with these attributes. An index at or past
// the end gives default attributes and an empty range.
TextAttributes AttributedString::attributesAt(std::size_t index, TextRange* effective) const {
    for (const Run& run : runs_) {
        if (index >= run.range.location && index < run.range.end()) {
            if (effective) *effective = run.range;
            return run.attributes;
        }
    }
    if (effective) *effective = {index, 0};
    return {};
}

// Makes a run boundary at the index. Splitting {0, 10} at 4 gives {0, 4} and {4, 6} with the same
// attributes; an index already on a boundary, or at either end of the text, changes nothing.
void AttributedString::splitAt(std::size_t index) {
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        Run& run = runs_[i];
        if (index > run.range.location && index < run.range.end()) {
            // The tail must be built before the run is shortened, because it needs the old end,
            // and before the insert, which may move the runs and leave the reference dangling.
            Run tail{{index, run.range.end() - index}, run.attributes};
            run.range.length = index - run.range.location;
            runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
            return;
        }
    }
}

// Drops empty runs and joins neighbours with equal attributes. It adds lengths without looking at
// locations, so the runs must already be in order and without gaps. Equality and hash compare run
// lists, so without this step the same formatting reached by different edits would differ.
void AttributedString::coalesce() {
    std::vector<Run> out;
    for (Run& run : runs_) {
        if (run.range.length == 0) continue;
        if (!out.empty() && out.back().attributes == run.attributes) {
            out.back().range.length += run.range.length;
        } else {
            out.push_back(std::move(run));
        }
    }
    runs_ = std::move(out);
}

template <class F>
void AttributedString::editRange(TextRange range, F&& edit) {
    if (range.length == 0) return;
    // After both splits each run lies wholly inside or wholly outside the range. Editing {2, 3} of
    // a single run {0, 10} leaves {0, 2}, {2, 3} and {5, 5}, and only the middle one is passed to
    // edit.
    splitAt(range.location);
    splitAt(range.end());
    for (Run& run : runs_) {
        if (run.range.location >= range.location && run.range.end() <= range.end()) edit(run.attributes);
    }
    coalesce();
}

void AttributedString::addAttributes(const TextAttributes& attributes, TextRange range) {
    editRange(clamp(range, "addAttributes"), [&](TextAttributes& a) { a.merge(attributes); });
}

void AttributedString::setAttributes(const TextAttributes& attributes, TextRange range) {
    editRange(clamp(range, "setAttributes"), [&](TextAttributes& a) { a = attributes; });
}

void AttributedString::removeAttributes(const TextAttributes& mask, TextRange range) {
    editRange(clamp(range, "removeAttributes"), [&](TextAttributes& a) { removeMasked(a, mask); });
}

void AttributedString::append(const AttributedString& other) {
    // The old length must be saved before it grows, as it is the distance by which the appended
    // runs move.
    const std::size_t shift = length16_;
    text_ += other.text_;
    length16_ += other.length16_;
    for (const Run& run : other.runs_)
        runs_.push_back({{run.range.location + shift, run.range.length}, run.attributes});
    coalesce();
}

void AttributedString::append(std::string_view text, const TextAttributes& attributes) {
    append(AttributedString(std::string(text), attributes));
}

AttributedString AttributedString::substring(TextRange range) const {
    const TextRange r = clamp(range, "substring");
    AttributedString out;
    out.text_ = utf16Substring(text_, r);
    out.length16_ = utf16Length(out.text_);
    // Keeps the overlap of each run with the range and shifts it to start at zero. For the range
    // {3, 4}, a run {0, 5} overlaps from 3 to 5 and becomes {0, 2}.
    for (const Run& run : runs_) {
        const std::size_t a = std::max(run.range.location, r.location);
        const std::size_t b = std::min(run.range.end(), r.end());
        if (a < b) out.runs_.push_back({{a - r.location, b - a}, run.attributes});
    }
    // A range that splits a surrogate pair measures differently once cut; keep the runs covering.
    if (!out.runs_.empty()) {
        // For a lone emoji of two units, the range {0, 1} yields empty text, so its run shrinks to
        // 0 and coalesce drops it; {1, 1} yields the whole emoji, so its run grows from 1 to 2.
        out.runs_.back().range.length = out.length16_ - out.runs_.back().range.location;
    }
    out.coalesce();
    return out;
}

void AttributedString::insert(const AttributedString& other, std::size_t index) {
    // An index past the end appends, without the warning that clamp logs. An index inside a
    // surrogate pair inserts before that character: the head leaves it out and the tail takes it
    // whole.
    const std::size_t at = std::min(index, length16_);
    AttributedString head = substring({0, at});
    AttributedString tail = substring({at, length16_ - at});
    head.append(other);
    head.append(tail);
    *this = std::move(head);
}

void AttributedString::replaceCharacters(TextRange range, std::string_view text) {
    // The new text takes the attributes of the first replaced character. A pure insertion takes
    // those of the character before it, or of the first run at the very start; in an empty string
    // it gets defaults.
    const TextRange r = clamp(range, "replaceCharacters");
    TextAttributes attrs;
    if (r.length > 0)
        attrs = attributesAt(r.location);
    else if (r.location > 0)
        attrs = attributesAt(r.location - 1);
    else if (!runs_.empty())
        attrs = runs_.front().attributes;
    AttributedString head = substring({0, r.location});
    AttributedString tail = substring({r.end(), length16_ - r.end()});
    head.append(AttributedString(std::string(text), attrs));
    head.append(tail);
    *this = std::move(head);
}

// Empty replacement text makes a string without runs, so only the head and tail remain and are
// joined.
void AttributedString::deleteCharacters(TextRange range) { replaceCharacters(range, {}); }

namespace {
// Each step depends on the hash so far, so the order of the calls is part of the result.
void mix(std::uint64_t& h, std::uint64_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); }
void mixDouble(std::uint64_t& h, double d) { mix(h, std::hash<double>{}(d)); }
void mixColor(std::uint64_t& h, const std::optional<Color>& c) {
    if (!c) return mix(h, 1);
    mix(h, c->rgba32());
    // The pattern counts by its address, not its content, so the hash has meaning only inside the
    // running process.
    mix(h, reinterpret_cast<std::uintptr_t>(c->pattern().get()));
}
void mixFont(std::uint64_t& h, const std::optional<Font>& f) {
    if (!f) return mix(h, 2);
    mix(h, std::hash<std::string>{}(f->name()));
    mixDouble(h, f->pointSize());
    mix(h, static_cast<std::uint64_t>(f->weight()));
}
}  // namespace

// Relies on merged runs, as run positions are mixed in as well. Equal hashes do not prove equal
// strings: an absent underline style and an explicit None hash alike, though operator== tells them
// apart.
std::uint64_t AttributedString::hash() const {
    std::uint64_t h = std::hash<std::string>{}(text_);
    for (const Run& run : runs_) {
        const TextAttributes& a = run.attributes;
        mix(h, run.range.location);
        mix(h, run.range.length);
        mixFont(h, a.font);
        mixColor(h, a.foregroundColor);
        mixColor(h, a.backgroundColor);
        mixDouble(h, a.strokeWidth.value_or(-12345));
        mixColor(h, a.strokeColor);
        if (a.shadow) {
            mixDouble(h, a.shadow->offset.width);
            mixDouble(h, a.shadow->offset.height);
            mixDouble(h, a.shadow->blurRadius);
            mixColor(h, a.shadow->color);
        }
        mix(h, static_cast<std::uint64_t>(a.underlineStyle.value_or(UnderlineStyle::None)) + 17);
        mixColor(h, a.underlineColor);
        mix(h, static_cast<std::uint64_t>(a.strikethroughStyle.value_or(UnderlineStyle::None)) + 31);
        mixColor(h, a.strikethroughColor);
        if (a.paragraphStyle) {
            const ParagraphStyle& p = *a.paragraphStyle;
            mix(h, static_cast<std::uint64_t>(p.alignment));
            mix(h, static_cast<std::uint64_t>(p.lineBreakMode));
            mixDouble(h, p.lineSpacing);
            mixDouble(h, p.paragraphSpacing);
            mixDouble(h, p.firstLineHeadIndent);
            mixDouble(h, p.headIndent);
            mixDouble(h, p.minimumLineHeight);
            mixDouble(h, p.maximumLineHeight);
        }
        if (a.link) mix(h, std::hash<std::string>{}(*a.link));
        if (a.attachment) {
            // The image is identified by its address, so two separately loaded copies of one
            // picture hash differently.
            mix(h, reinterpret_cast<std::uintptr_t>(a.attachment->image.get()));
            mixDouble(h, a.attachment->bounds.origin.x);
            mixDouble(h, a.attachment->bounds.origin.y);
            mixDouble(h, a.attachment->bounds.size.width);
            mixDouble(h, a.attachment->bounds.size.height);
        }
        mixDouble(h, a.baselineOffset.value_or(-54321));
        mixDouble(h, a.kern.value_or(-54321));
    }
    return h;
}

}  // namespace plat
