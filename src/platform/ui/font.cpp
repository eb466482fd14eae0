/*
 * Builds font values from a name, size and weight; an empty name marks the system font, and
 * measuring is left to the text engine.
 */
#include "platform/ui/font.h"

#include <cstdio>

#include "platform/ui/text_engine.h"

namespace plat {

Font Font::systemFont(double size, FontWeight weight) {
    Font f;
    f.size_ = size;
    f.weight_ = weight;
    return f;
}

Font Font::named(std::string name, double size) {
    Font f;
    f.name_ = std::move(name);
    f.size_ = size;
    return f;
}

std::string Font::familyName() const { return name_.empty() ? std::string(kSystemFontFamily) : name_; }

Font Font::withSize(double size) const {
    Font f = *this;
    f.size_ = size;
    return f;
}

FontMetrics Font::metrics() const { return textEngine().metrics(*this); }

std::string Font::cacheKey() const {
    char buf[64];
    // The regular system font of size 17 gives "|17.0000|3"; sizes equal to four decimals share a
    // key.
    std::snprintf(buf, sizeof buf, "|%.4f|%d", size_, static_cast<int>(weight_));
    return name_ + buf;
}

}  // namespace plat
