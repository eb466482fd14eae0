#pragma once
// Legibility of a screen as it is shown: every text against what lies under it, measured with
// the texts left out of the picture, and the image-only buttons whose art carries their caption.
// The screen catalogue runs it on every picture it writes.
#include <string>
#include <vector>

namespace test {

// WCAG contrast ratio of two sRGB colours (components 0..1).
double contrastRatio(const float* a, const float* b);

struct TextContrast {
    std::string text;
    std::string owner;   // the product's view that drew it
    std::string fill;    // its own colour, "#RRGGBB"
    std::string colour;  // the average colour it shows (alphas applied)
    std::string under;   // the average colour under its glyphs
    double ratio = 0;    // reached by nine in ten pixels of its glyph box
};

struct Legibility {
    std::vector<TextContrast> texts;     // every text run painted, worst first
    std::vector<std::string> faults;     // texts under 3:1 (not excepted), captionless image-only buttons
    std::vector<std::string> tolerated;  // texts under 3:1 that the exceptions list
};

// Reads the shown screen (laid out). Texts under 3:1 are faults unless
// tests/support/legibility-exceptions.txt lists their view and colour: the pairs of text colour and
// colour behind it that the product fixes on both sides, and a backlog still to be mended.
Legibility readLegibility();

}  // namespace test
