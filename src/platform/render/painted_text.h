#pragma once
// The texts of the screen as a legibility check reads them (tests and tools, not the program).
#include <array>
#include <string>
#include <vector>

#include "platform/ui/color.h"

namespace plat::render {

// One run of text as the screen shows it: for each device pixel of the run's glyph box (inside
// its clips), the colour the screen shows there with every text left out (`under`) and the colour
// the text itself puts there (`ink`: its fill, alphas applied), RGB 0..1.
struct PaintedText {
    std::string text;
    std::string owner;  // the class of the nearest view of the product's own that drew it
    Color colour;       // the fill (a pattern's average colour)
    std::vector<std::array<float, 3>> under, ink;
};

// Lays out, then paints the whole screen once with its texts left out, and tells each text run
// painted (runs wholly clipped away are left out).
std::vector<PaintedText> paintedTexts(double scale = 0);

}  // namespace plat::render
