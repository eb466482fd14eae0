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
#include <memory>
#include <string>

#include "platform/foundation/result.h"
#include "platform/ui/image.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace plat::render {

// Installs the text engine, the image codec and the font configuration (idempotent).
void install();

// Lays out, then writes a PNG of a view (or of a whole window) at a scale (0: the screen's).
Status writePng(const View& view, const std::string& path, double scale = 0);
// Lays out, then draws a view into an image of its frame's size at a scale (0: the screen's),
// moved by minus its bounds' origin. An opaque image starts black; another starts clear.
std::shared_ptr<Image> imageOfView(const View& view, double scale, bool opaque);
// Lays out, then writes a PNG of the whole screen (every shown window).
Status writeScreenPng(const std::string& path, double scale = 0);

}  // namespace plat::render
