#pragma once
// The screen catalogue's web pages in the real engine. While one lives, the web views the product
// makes are WebKit's, on a GTK window of the test's private display (tests/support/with-display)
// at the device profile's scale, and every picture the catalogue writes first waits until each web
// view shown on the screen has loaded its page (the engine's load event, never a timer), then
// paints the page as the engine drew it (plat::WebView::takePicture).
//
//   test::CataloguePages pages;   // a fixture member, after any recording web-view factory
//   ... show the screen ...
//   test::ScreenCatalogue::write("TNSuWebVC", "pushed", o);
//
// It installs its factory over the one before it and puts that back as it goes, so it is made after
// the fixture's recording factory. While it waits it runs the test environment's main-queue work
// (test::TestEnv) beside the engine's; the virtual clock stands still.
//
// Linking: game_test_web_engine (built with the shell); the test runs with DISPLAY.
#include "platform/web/web_view.h"

namespace test {

class CataloguePages {
public:
    CataloguePages();
    ~CataloguePages();
    CataloguePages(const CataloguePages&) = delete;
    CataloguePages& operator=(const CataloguePages&) = delete;

private:
    plat::WebViewFactory previous_;
};

}  // namespace test
