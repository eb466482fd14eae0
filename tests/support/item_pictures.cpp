/*
 * Walks the view tree of the application's windows and collects a line for each image view on a
 * mall page that still awaits its remote picture. The walk hands the nearest page class down by
 * value and appends to one shared list, so lines come out in tree order, window after window. An
 * empty result means nothing was found missing.
 */
#include "support/item_pictures.h"

#include <string>

#include "platform/ui/application.h"
#include "platform/ui/image_view.h"
#include "platform/ui/screen.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"
#include "support/ui_driver.h"

namespace test {
namespace {

std::string describeFrame(const plat::Rect& r) {
    return "(" + std::to_string(static_cast<int>(r.minX())) + ", " + std::to_string(static_cast<int>(r.minY())) + ", " +
           std::to_string(static_cast<int>(r.width())) + ", " + std::to_string(static_cast<int>(r.height())) + ")";
}

// `page`: the nearest mall class above, empty outside the mall's pages.
void findMissing(const plat::View& v, const plat::Rect& screen, std::string page, std::vector<std::string>& out) {
    // Prunes the whole subtree: children of a hidden or nearly transparent view are not reported
    // either.
    if (v.isHidden() || v.alpha() < 0.01) return;
    const std::string cls = v.className();
    // The coin mall's recommendation tiles show other games' icons, not items.
    if (cls == "KXVoucherRecommendCell") return;
    // A nested "KX" view replaces the outer name for its own subtree; siblings keep theirs, as
    // `page` is a copy.
    if (cls.starts_with("KX")) page = cls;
    if (const auto* image = dynamic_cast<const plat::ImageView*>(&v);
        image && !page.empty() && image->awaitsRemoteImage()) {
        const plat::Rect frame = UiDriver::screenFrame(v);
        // Tiles of no size or scrolled off the screen are left out, yet their subviews are still
        // walked.
        if (frame.width() > 0 && frame.height() > 0 && frame.intersects(screen)) {
            const std::string& url = image->imageURL();
            out.push_back(page + " " + describeFrame(frame) + ": no item picture" +
                          (url.empty() ? std::string(" (no address)") : " from " + url));
        }
    }
    for (const auto& sub : v.subviews())
        findMissing(*sub, screen, page, out);
}

}  // namespace

std::vector<std::string> missingItemPictures(const plat::View& root) {
    std::vector<std::string> out;
    findMissing(root, plat::Screen::main().bounds(), "", out);
    return out;
}

std::vector<std::string> readMissingItemPictures() {
    std::vector<std::string> out;
    for (const auto& w : plat::Application::shared().windows()) {
        for (auto& line : missingItemPictures(*w))
            out.push_back(std::move(line));
    }
    return out;
}

}  // namespace test
