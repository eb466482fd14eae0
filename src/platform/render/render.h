#pragma once
// Painting the view tree with Cairo and Pango.
//
// Start-up: call `plat::render::install()` once (the shell at launch, tests through the driver).
// It installs the Pango text engine and the image codec into the view tree and loads the font
// configuration (resources/fonts.conf) that maps the product's font names to the installed CJK
// fonts.
//
// Painting onto a Cairo surface the shell supplies is in platform/render/paint.h. Text layouts are
// kept between frames (per label, and in the engine's cache keyed by text, attributes and box), so
// an unchanged screen repaints without new layout.
#include <string>

#include "platform/foundation/result.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace plat::render {

// Installs the text engine, the image codec and the font configuration (idempotent).
void install();

// Lays out, then writes a PNG of a view (or of a whole window) at a scale (0: the screen's).
Status writePng(const View& view, const std::string& path, double scale = 0);
// Lays out, then writes a PNG of the whole screen (every shown window).
Status writeScreenPng(const std::string& path, double scale = 0);

}  // namespace plat::render
