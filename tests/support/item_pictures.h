#pragma once
// Item and prize tiles drawn with their item's picture. The mall's pages (the views of "KX"
// classes) show items by their icon address; on a shown screen every such picture on the screen
// has arrived: none asked for an empty address, none failed, none still on its way. The coin
// mall's recommendation tiles (other games' icons) are not items. The screen catalogue runs it on
// every picture it writes.
#include <string>
#include <vector>

namespace plat {
class View;
}

namespace test {

// One line per picture of a mall page that shows no item: where it is and what it asked for.
std::vector<std::string> readMissingItemPictures();
// The same for the tree under `root` (a window, or a view for the checker's own test).
std::vector<std::string> missingItemPictures(const plat::View& root);

}  // namespace test
