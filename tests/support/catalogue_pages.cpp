#include "support/catalogue_pages.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/foundation/bundle.h"
#include "platform/shell/main_loop_glib.h"
#include "platform/shell/web_view_stage.h"
#include "platform/shell/webkit_web_view.h"
#include "platform/ui/screen.h"
#include "support/screen_catalogue.h"
#include "support/test_env.h"
#include "support/webkit_fixture.h"

namespace test {
namespace {

// GTK, the window holding the web views and the engine's factory: made once per process, as GTK
// starts once and WebKit's processes end with ours.
struct PageEngine {
    std::shared_ptr<plat::shell::WebViewStage> stage;
    plat::WebViewFactory factory;
};

PageEngine& pageEngine() {
    static PageEngine* engine = [] {
        // No accessibility bus in a test session; without this GTK warns on every window.
        setenv("GTK_A11Y", "none", 0);
        // The engine draws at the scale the catalogue paints at, so a page is as sharp as the screen.
        const auto profile =
            plat::InterfaceProfile::load((plat::Bundle::mainBundle().bundlePath() / "device-profile.json").string());
        const long scale = profile ? std::max(1L, std::lround(profile->scale)) : 2;
        setenv("GDK_SCALE", std::to_string(scale).c_str(), 1);
        gtk_init();
        // The product's answers to the engine (navigation decisions, delegate calls) run on the
        // main queue, which the engine's waits turn with GLib's loop.
        plat::shell::attachMainQueueToGLib();
        auto* made = new PageEngine;
        made->stage = std::make_shared<plat::shell::WebViewStage>();
        GtkWidget* window = gtk_window_new();
        gtk_window_set_child(GTK_WINDOW(window), made->stage->widget());
        gtk_window_present(GTK_WINDOW(window));
        const auto before = plat::shell::installWebKitWebViewFactory(made->stage, {.ephemeral = true});
        made->factory = plat::setWebViewFactory(before);
        return made;
    }();
    return *engine;
}

// Turns GLib's loop and the test environment's main queue until `done()` holds; fails the test
// after the engine's watchdog of real time.
bool runEngine(const std::function<bool()>& done, const std::string& what) {
    const auto limit = plat::shell::testing::kEngineWatchdog;
    bool expired = false;
    const guint timer = g_timeout_add_full(
        G_PRIORITY_HIGH, static_cast<guint>(std::chrono::duration_cast<std::chrono::milliseconds>(limit).count()),
        [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &expired, nullptr);
    for (;;) {
        if (TestEnv* env = TestEnv::current()) env->runUntilIdle();
        if (done() || expired) break;
        g_main_context_iteration(nullptr, TRUE);
    }
    if (!expired) g_source_remove(timer);
    if (done()) return true;
    ADD_FAILURE() << "timed out after " << limit.count() << " s waiting for " << what;
    return false;
}

}  // namespace

CataloguePages::CataloguePages() {
    previous_ = plat::setWebViewFactory(pageEngine().factory);
    ScreenCatalogue::setEngineRunner(runEngine);
}

CataloguePages::~CataloguePages() {
    ScreenCatalogue::setEngineRunner({});
    plat::setWebViewFactory(std::move(previous_));
}

}  // namespace test
