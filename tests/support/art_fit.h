#pragma once
// How the art fits the frames the screens give it. A window's or pop-up's art declares, in its SVG
// source, the rectangle its visible border takes (data-border, in the art's points: the rest is a
// clear margin) and the rectangle that border leaves free (data-inner). On a shown screen every
// declared border lies whole on the screen, and every list or grid, a page's or a pop-up's, lies
// inside the free rectangle of the art it is drawn on: the framed art of its own pop-up or window.
// A page's list whose middle lies off that art is a misfit too; the windows' menus that sit beside
// their art, and the tables that hold a whole page, are not lists of the art. The screen
// catalogue runs it on every picture it writes.
#include <filesystem>
#include <string>
#include <vector>

namespace test {

// The art name of a bundle picture's file ("ZIDUDIRE.bundle/portrait/bg_sure"), empty for others.
std::string artName(const std::string& source);
// The SVG source of an art name.
std::filesystem::path artSource(const std::string& art);

// Reads the shown screen (laid out): one line per border off the screen, per list or grid outside
// its art's free rectangle and per page list off its art.
std::vector<std::string> readArtFit();

}  // namespace test
