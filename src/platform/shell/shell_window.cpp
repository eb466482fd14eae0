/*
 * Puts the web view stage and the painted layer on top of each other in one GTK window the size of
 * the device's screen, and turns what GTK reports into touches, scrolling, text and life cycle
 * events for the application. Mouse and wheel input comes from the layer, while shortcuts and text
 * keys are caught at the window, before the page can have them. Before each refresh of the layer
 * the window also turns itself to the orientation the front view controllers prefer, and turns
 * back afterwards. Work that ends later, such as a paste, a touch count or a snapshot, holds a
 * shared alive flag to learn whether the window still exists. Snapshots are put together from
 * WebKit's own pictures of the pages with the layer painted over them.
 */
#include "platform/shell/shell_window.h"

#include <webkit/webkit.h>

#include <cmath>
#include <vector>

#include "platform/dispatch/queue.h"
#include "platform/foundation/log.h"
#include "platform/shell/layer_order.h"
#include "platform/shell/painted_layer_widget.h"
#include "platform/shell/shell_log.h"
#include "platform/ui/animation_probe.h"
#include "platform/ui/application.h"
#include "platform/ui/orientation.h"
#include "platform/ui/text_input.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

namespace plat::shell {
namespace {

// The style belongs to the display and not to one window, so it is added once per process, however
// many windows are made. It needs the default display, so GTK must be running by then.
void installScreenStyle() {
    static bool done = false;
    if (done) return;
    done = true;
    auto* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, "window.plat-phone, window.plat-phone > overlay { background: black; }", -1);
    gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(css),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
}

// Any landscape turns to portrait and anything else to landscape right, so two turns do not always
// lead back to the orientation they began with.
InterfaceOrientation turned(InterfaceOrientation o) {
    return isLandscape(o) ? InterfaceOrientation::Portrait : InterfaceOrientation::LandscapeRight;
}

}  // namespace

// Builds the widgets first and the input controllers after, as the controllers are attached to
// them. The layer is added after the stage, which puts it on top in the overlay.
ShellWindow::ShellWindow(GtkApplication* application)
    : stage_(std::make_shared<WebViewStage>()), lifeCycle_(Application::shared()) {
    installScreenStyle();
    window_ = GTK_WINDOW(application ? gtk_application_window_new(application) : gtk_window_new());
    // GTK holds a reference of its own to a toplevel and lets it go when the window is destroyed.
    // This one keeps window_ valid until the destructor, even after the user has closed the
    // window.
    g_object_ref_sink(window_);
    gtk_widget_add_css_class(GTK_WIDGET(window_), "plat-phone");
    gtk_window_set_title(window_, "Game client");
    gtk_window_set_resizable(window_, FALSE);

    // The screen alone sizes the window (fitToScreen): the stage and the painted layer are both
    // overlays, which GTK does not measure. As the main child the stage would stretch the window
    // to hold a web view lying past the screen's edge, and keep it so while the view stays there.
    overlay_ = gtk_overlay_new();
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), stage_->widget());
    // The layer's source of frames only watches the stage, so a layer that outlives it gets an
    // empty list and does not keep the stage alive.
    auto stage = std::weak_ptr<WebViewStage>(stage_);
    layer_ = paintedLayerNew(
        [stage] {
            auto s = stage.lock();
            return s ? s->shownFrames() : std::vector<WebViewRect>{};
        },
        stage_->widget());
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), layer_);
    gtk_window_set_child(window_, overlay_);
    playerOrientation_ = Application::shared().statusBarOrientation();
    paintedLayerSetBeforeRefresh(layer_, [this] { followControllers(); });
    fitToScreen();

    // Mouse button 1 on the painted layer: one touch from press to release.
    auto* drag = gtk_gesture_drag_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(drag), GDK_BUTTON_PRIMARY);
    g_signal_connect(drag, "drag-begin", G_CALLBACK(+[](GtkGestureDrag*, double x, double y, gpointer p) {
                         auto* self = static_cast<ShellWindow*>(p);
                         // The later drag signals report offsets from the press and not positions,
                         // so the start is kept: a press at (100, 200) followed by an update of
                         // (5, -20) is a touch at (105, 180).
                         self->touchStartX_ = x;
                         self->touchStartY_ = y;
                         self->touch_ = Application::shared().beginTouch(Point{x, y});
                     }),
                     this);
    g_signal_connect(
        drag, "drag-update", G_CALLBACK(+[](GtkGestureDrag*, double dx, double dy, gpointer p) {
            auto* self = static_cast<ShellWindow*>(p);
            // A touch_ of 0 stands for no touch in progress; moves, releases and cancels are then
            // not passed on.
            if (self->touch_)
                Application::shared().moveTouch(self->touch_, Point{self->touchStartX_ + dx, self->touchStartY_ + dy});
        }),
        this);
    g_signal_connect(
        drag, "drag-end", G_CALLBACK(+[](GtkGestureDrag*, double dx, double dy, gpointer p) {
            auto* self = static_cast<ShellWindow*>(p);
            if (self->touch_)
                Application::shared().endTouch(self->touch_, Point{self->touchStartX_ + dx, self->touchStartY_ + dy});
            // Cleared so that a cancel or another end for the same press cannot finish the touch
            // twice. The press is still counted below, even when no touch was begun for it.
            self->touch_ = 0;
            self->touchTaken();
        }),
        this);
    g_signal_connect(drag, "cancel", G_CALLBACK(+[](GtkGesture*, GdkEventSequence*, gpointer p) {
                         auto* self = static_cast<ShellWindow*>(p);
                         // Rare (a grab taken mid-touch); told, since the tap then does nothing.
                         if (self->touch_) {
                             plat::logInfo("shell", "a touch was cancelled before its release");
                             Application::shared().cancelTouch(self->touch_);
                         }
                         self->touch_ = 0;
                         self->touchTaken();
                     }),
                     this);
    gtk_widget_add_controller(layer_, GTK_EVENT_CONTROLLER(drag));

    // Releases that reach a web view, counted on the way down and passed on untouched.
    auto* pageClicks = gtk_event_controller_legacy_new();
    // In the capture phase the stage hears of the release before the web view below it, which may
    // keep the event to itself. Answering FALSE lets it travel on.
    gtk_event_controller_set_propagation_phase(pageClicks, GTK_PHASE_CAPTURE);
    g_signal_connect(pageClicks, "event", G_CALLBACK(+[](GtkEventControllerLegacy*, GdkEvent* event, gpointer p) {
                         if (gdk_event_get_event_type(event) == GDK_BUTTON_RELEASE)
                             ++static_cast<ShellWindow*>(p)->pageTouchesTaken_;
                         return FALSE;
                     }),
                     this);
    gtk_widget_add_controller(stage_->widget(), pageClicks);

    // Every press that reaches the window, seen on the way down and passed on untouched.
    auto* presses = gtk_event_controller_legacy_new();
    gtk_event_controller_set_propagation_phase(presses, GTK_PHASE_CAPTURE);
    g_signal_connect(presses, "event", G_CALLBACK(onWindowEvent), this);
    gtk_widget_add_controller(GTK_WIDGET(window_), presses);

    // The wheel and the touchpad scroll the scroll view under the pointer.
    auto* motion = gtk_event_controller_motion_new();
    g_signal_connect(motion, "motion", G_CALLBACK(+[](GtkEventControllerMotion*, double x, double y, gpointer p) {
                         auto* self = static_cast<ShellWindow*>(p);
                         // The scroll signal brings distances but no position, so the last place
                         // the pointer moved to is kept for it.
                         self->pointerX_ = x;
                         self->pointerY_ = y;
                     }),
                     this);
    gtk_widget_add_controller(layer_, motion);
    auto* wheel = gtk_event_controller_scroll_new(GTK_EVENT_CONTROLLER_SCROLL_BOTH_AXES);
    g_signal_connect(
        wheel, "scroll", G_CALLBACK(+[](GtkEventControllerScroll* c, double dx, double dy, gpointer p) -> gboolean {
            auto* self = static_cast<ShellWindow*>(p);
            // A wheel notch is one unit; a touchpad reports surface pixels (points here).
            const double unit = gtk_event_controller_scroll_get_unit(c) == GDK_SCROLL_UNIT_WHEEL ? 40.0 : 1.0;
            // One notch down comes as dy 1 and scrolls 40 points; a touchpad's dy of 12 scrolls
            // 12. The answer tells GTK whether the scroll was used.
            return Application::shared().scrollWheel(Point{self->pointerX_, self->pointerY_},
                                                     Point{dx * unit, dy * unit});
        }),
        this);
    gtk_widget_add_controller(layer_, wheel);

    // Shortcuts first, whatever has the focus.
    auto* shortcuts = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(shortcuts, GTK_PHASE_CAPTURE);
    g_signal_connect(shortcuts, "key-pressed", G_CALLBACK(onKeyShortcut), this);
    gtk_widget_add_controller(GTK_WIDGET(window_), shortcuts);

    // Text for the tree's first responder, through an input method. Off (phase none) while the
    // tree has none, so typing reaches the page untouched.
    im_ = gtk_im_multicontext_new();
    // Makes the layer the widget whose coordinates the cursor location is given in;
    // updateTextInputFocus counts on that.
    gtk_im_context_set_client_widget(im_, layer_);
    g_signal_connect(im_, "commit", G_CALLBACK(onCommit), this);
    g_signal_connect(im_, "preedit-changed", G_CALLBACK(onPreeditChanged), this);
    textKeys_ = gtk_event_controller_key_new();
    // The input method sees each key before "key-pressed" does. What it composes comes through
    // onCommit, and only the keys it leaves reach onKeyForText.
    gtk_event_controller_key_set_im_context(GTK_EVENT_CONTROLLER_KEY(textKeys_), im_);
    gtk_event_controller_set_propagation_phase(textKeys_, GTK_PHASE_NONE);
    g_signal_connect(textKeys_, "key-pressed", G_CALLBACK(onKeyForText), this);
    gtk_widget_add_controller(GTK_WIDGET(window_), textKeys_);

    g_signal_connect(window_, "notify::is-active", G_CALLBACK(onActiveChanged), this);
    // There is no surface to watch for minimizing before the window is realized, so that handler
    // is connected from onRealize.
    g_signal_connect(window_, "realize", G_CALLBACK(onRealize), this);
    g_signal_connect(window_, "close-request", G_CALLBACK(onCloseRequest), this);
    // Keys follow the tree's text focus as it changes.
    Responder::setFirstResponderObserver([this] { updateTextInputFocus(); });
    // The observer hears only of changes, so the present focus is read once here.
    updateTextInputFocus();
}

// Everything that could call back into this object is cut off before the window is destroyed, as
// destroying it sends signals of its own. The flag falls first, so work already queued that copied
// it finds the window gone. The input method lets go of its client widget while that widget still
// exists.
ShellWindow::~ShellWindow() {
    *alive_ = false;
    Responder::setFirstResponderObserver({});
    g_signal_handlers_disconnect_by_data(window_, this);
    g_signal_handlers_disconnect_by_data(im_, this);
    if (surface_) g_signal_handlers_disconnect_by_data(surface_, this);
    gtk_im_context_set_client_widget(im_, nullptr);
    g_object_unref(im_);
    gtk_window_destroy(window_);
    g_object_unref(window_);
}

void ShellWindow::present() { gtk_window_present(window_); }

// Notes which widget a press is about to reach, without taking it. With a surface offset of 10 an
// event at x 110 lies at 100 in the window, which is where the widget is looked up.
gboolean ShellWindow::onWindowEvent(GtkEventControllerLegacy*, GdkEvent* event, gpointer p) {
    if (gdk_event_get_event_type(event) != GDK_BUTTON_PRESS) return FALSE;
    auto* self = static_cast<ShellWindow*>(p);
    // Surface coordinates to the window's own: a client-side frame would lie between.
    double x = 0, y = 0, sx = 0, sy = 0;
    gdk_event_get_position(event, &x, &y);
    gtk_native_get_surface_transform(GTK_NATIVE(self->window_), &sx, &sy);
    ++self->pressesSeen_;
    self->lastPressWent_ = self->widgetAt(x - sx, y - sy);
    return FALSE;
}

// Gives the GTK type name of the topmost widget that would take input at this point, or an empty
// string where there is none.
std::string ShellWindow::widgetAt(double x, double y) const {
    GtkWidget* picked = gtk_widget_pick(GTK_WIDGET(window_), x, y, GTK_PICK_DEFAULT);
    return picked ? G_OBJECT_TYPE_NAME(picked) : "";
}

// Takes the size from the screen's present bounds, so it has to run again after they change, as
// turnTo does. Sizes are rounded to whole points: 390.5 becomes 391.
void ShellWindow::fitToScreen() {
    const Rect bounds = Screen::main().bounds();
    const int width = static_cast<int>(std::lround(bounds.size.width));
    const int height = static_cast<int>(std::lround(bounds.size.height));
    gtk_widget_set_size_request(overlay_, width, height);
    // A shown window keeps its size unless told: the default size is what it shrinks back to.
    gtk_window_set_default_size(window_, width, height);
    gtk_widget_queue_resize(GTK_WIDGET(window_));
    gtk_widget_queue_draw(layer_);
}

// Turns the screen for the player, if the front controllers allow it. The choice is stored as the
// player's own, so followControllers comes back to it after a controller had the screen turned. A
// refusal leaves the stored choice as it was.
bool ShellWindow::toggleOrientation() {
    if (!frontControllersAutorotate()) {
        log(LogLevel::Info, kLog, "the screen shown does not rotate");
        return false;
    }
    playerOrientation_ = turned(Application::shared().statusBarOrientation());
    turnTo(playerOrientation_);
    return true;
}

// Runs before each refresh, and so has to be cheap and settle when nothing has changed. With the
// player in portrait and a controller that prefers landscape, it sets turnedForController_ and
// turns; playerOrientation_ stays portrait. Once no controller states a preference, it clears the
// flag and turns back to portrait.
void ShellWindow::followControllers() {
    // A presentation or a push in flight finishes in the orientation it started in. A spinner or
    // another endless animation holds nothing back: it may run for as long as a page loads.
    if (endingAnimationCount() > 0) return;
    auto& app = Application::shared();
    const InterfaceOrientation now = app.statusBarOrientation();
    // Until a controller turned it, the orientation shown is the player's (whoever set it).
    if (!turnedForController_) playerOrientation_ = now;
    const auto preferred = preferredOrientationOfFrontControllers();
    // Only the change between portrait and landscape counts: a screen already in one landscape is
    // not turned to the other. A preference the application does not support is passed over.
    if (preferred && isLandscape(*preferred) != isLandscape(now) &&
        (app.supportedInterfaceOrientations(nullptr) & maskOf(*preferred))) {
        turnedForController_ = true;
        turnTo(*preferred);
        // What was presented full screen fills the turned window, wherever its slide-in left it.
        for (const auto& vc : frontControllers()) {
            // Limited to presented controllers whose view lies directly in a window; a view nested
            // deeper is left to its parent's layout.
            if (!vc->presentingViewController() || !vc->isViewLoaded()) continue;
            if (auto* w = dynamic_cast<Window*>(vc->view()->superviewPtr())) vc->view()->setFrame(w->bounds());
        }
    } else if (!preferred && turnedForController_) {
        turnedForController_ = false;
        turnTo(playerOrientation_);
    }
}

// Turning to the orientation already shown does nothing, so the observer hears of real changes
// only. The orientation is set before the window is fitted, and the observer is called last, when
// both are done.
void ShellWindow::turnTo(InterfaceOrientation orientation) {
    if (orientation == Application::shared().statusBarOrientation()) return;
    Application::shared().setStatusBarOrientation(orientation);
    fitToScreen();
    if (orientationObserver_) orientationObserver_();
}

void ShellWindow::refresh() { paintedLayerRefresh(layer_); }

void ShellWindow::touchTaken() {
    // Behind whatever the touch's actions queued on the main queue.
    DispatchQueue::main().async([this, alive = alive_] {
        if (*alive) ++touchesTaken_;
    });
}

// Both key values are tested because Shift or Caps Lock turns r into R. The key is taken even when
// the turn is refused, so the page under the window does not see it.
gboolean ShellWindow::onKeyShortcut(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state, gpointer p) {
    if ((state & GDK_CONTROL_MASK) && (keyval == GDK_KEY_r || keyval == GDK_KEY_R)) {
        static_cast<ShellWindow*>(p)->toggleOrientation();
        return TRUE;
    }
    return FALSE;
}

// Handles the keys that are not text by themselves. Answering FALSE, with no focused input or for
// a key not listed, lets the event go on to the widgets below.
gboolean ShellWindow::onKeyForText(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state, gpointer p) {
    TextInput* input = TextInput::focused();
    if (!input) return FALSE;
    const bool paste = ((state & GDK_CONTROL_MASK) && (keyval == GDK_KEY_v || keyval == GDK_KEY_V)) ||
                       ((state & GDK_SHIFT_MASK) && keyval == GDK_KEY_Insert);
    if (paste) {
        static_cast<ShellWindow*>(p)->pasteClipboard();
        return TRUE;
    }
    switch (keyval) {
        case GDK_KEY_BackSpace:
            input->deleteBackward();
            return TRUE;
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
            input->returnKey();
            return TRUE;
        default:
            return FALSE;
    }
}

// Needs a focused input, which onKeyForText has tested for. The clipboard answers later, when the
// focus may have moved or the window may be gone, so both are tested again before the text is put
// in.
void ShellWindow::pasteClipboard() {
    GdkClipboard* clipboard = gtk_widget_get_clipboard(GTK_WIDGET(window_));
    // The text goes to the input that had the focus when the keys were pressed, if it still has.
    auto* target = new PasteTarget{alive_, TextInput::focused()->inputView().weak_from_this()};
    gdk_clipboard_read_text_async(
        clipboard, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            // Takes ownership at once, so the target is freed on each of the returns below.
            std::unique_ptr<PasteTarget> t(static_cast<PasteTarget*>(data));
            char* text = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, nullptr);
            // The read gives null when it fails or the clipboard holds no text; nothing is pasted
            // then.
            if (text == nullptr) return;
            const std::string pasted(text);
            g_free(text);
            if (!*t->alive) return;
            TextInput* input = TextInput::focused();
            // If the input's view has died, the lock gives null, which cannot equal the address of
            // the view focused now.
            if (input && &input->inputView() == t->view.lock().get()) input->paste(pasted);
        },
        target);
}

void ShellWindow::onCommit(GtkIMContext*, const char* text, gpointer) {
    if (TextInput* input = TextInput::focused()) {
        input->insertText(text);
    } else {
        log(LogLevel::Debug, kLog, "typed text dropped: no text input has the focus");
    }
}

// Passes on the text still being composed, which is replaced as a whole on each change. When the
// composition ends the input method reports an empty string, and that is passed on too.
void ShellWindow::onPreeditChanged(GtkIMContext* context, gpointer) {
    TextInput* input = TextInput::focused();
    if (!input) return;
    gchar* text = nullptr;
    gtk_im_context_get_preedit_string(context, &text, nullptr, nullptr);
    input->setMarkedText(text ? text : "");
    g_free(text);
}

// Brings the input method and the text key controller in line with the tree's focus. The cursor
// area is set before the early return, because a move from one input to another leaves textFocus_
// true and still needs the new place.
void ShellWindow::updateTextInputFocus() {
    TextInput* input = TextInput::focused();
    const bool want = input != nullptr;
    if (input) {
        // The input method's candidate window opens under the focused input, not at a corner.
        View& view = input->inputView();
        const Rect b = view.bounds();
        Point topLeft = view.convertPointTo(b.origin, nullptr);
        if (const Window* w = view.window()) topLeft = w->layer().convertToSuperlayer(topLeft);
        const GdkRectangle area{static_cast<int>(std::lround(topLeft.x)), static_cast<int>(std::lround(topLeft.y)),
                                static_cast<int>(std::lround(b.size.width)),
                                static_cast<int>(std::lround(b.size.height))};
        gtk_im_context_set_cursor_location(im_, &area);
    }
    if (want == textFocus_) return;
    textFocus_ = want;
    // In the capture phase the keys come to the input before a focused web view gets them; with
    // none they are not looked at here.
    gtk_event_controller_set_propagation_phase(textKeys_, want ? GTK_PHASE_CAPTURE : GTK_PHASE_NONE);
    if (want) {
        gtk_im_context_focus_in(im_);
    } else {
        gtk_im_context_focus_out(im_);
        // The reset drops a half-composed word, so it does not turn up in the next input that gets
        // the focus.
        gtk_im_context_reset(im_);
    }
}

void ShellWindow::onActiveChanged(GObject*, GParamSpec*, gpointer p) {
    auto* self = static_cast<ShellWindow*>(p);
    self->lifeCycle_.focusChanged(gtk_window_is_active(self->window_));
}

void ShellWindow::onRealize(GtkWidget*, gpointer p) {
    auto* self = static_cast<ShellWindow*>(p);
    self->surface_ = gtk_native_get_surface(GTK_NATIVE(self->window_));
    if (self->surface_) g_signal_connect(self->surface_, "notify::state", G_CALLBACK(onSurfaceStateChanged), self);
}

void ShellWindow::onSurfaceStateChanged(GObject*, GParamSpec*, gpointer p) {
    auto* self = static_cast<ShellWindow*>(p);
    self->lifeCycle_.minimizedChanged(gdk_toplevel_get_state(GDK_TOPLEVEL(self->surface_)) &
                                      GDK_TOPLEVEL_STATE_MINIMIZED);
}

gboolean ShellWindow::onCloseRequest(GtkWindow*, gpointer) {
    // Raised while the window and its pages still exist. Answering FALSE then lets GTK go on and
    // close the window.
    Application::shared().terminate();
    return FALSE;
}

// ---- Snapshot ----

struct SnapshotJob {
    // Only watched, so that a job waiting for its pages does not keep the flag alive; compose
    // gives up with an error once it has gone.
    std::weak_ptr<bool> alive;
    std::string path;
    std::function<void(Status)> done;
    int width = 0, height = 0, scale = 1;
    struct Piece {
        WebViewRect frame;
        // Owned by the job from WebKit's answer until finish releases it. It stays null when the
        // page's snapshot failed.
        GdkTexture* texture = nullptr;
    };
    std::vector<Piece> pieces;
    std::vector<WebViewRect> holes;
    // Pages that have not answered yet; the answer that brings it to 0 finishes the job.
    int pending = 0;

    // Ends the job and deletes it, so it may run only once and nothing may use the job afterwards.
    // The callback is moved out first, since it would otherwise be destroyed with the job before
    // it could be called.
    void finish() {
        Status status = compose();
        for (auto& piece : pieces) {
            if (piece.texture) g_object_unref(piece.texture);
        }
        auto callback = std::move(done);
        delete this;
        if (callback) callback(status);
    }

    // Paints from back to front: black, the pages in the stage's order, then the layer. The
    // picture is in device pixels: a screen of 390 x 844 points at scale 2 gives 780 x 1688.
    Status compose() {
        if (alive.expired()) return Error{1, "the window went away before its snapshot was taken"};
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width * scale, height * scale);
        cairo_t* cr = cairo_create(surface);
        // From here on drawing is in points, the unit of the frames and of the layer.
        cairo_scale(cr, scale, scale);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        for (const auto& piece : pieces) {
            // A page without a picture leaves its area black, and the rest of the snapshot is
            // still made.
            if (!piece.texture) continue;
            const int tw = gdk_texture_get_width(piece.texture), th = gdk_texture_get_height(piece.texture);
            cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, tw, th);
            // The texture is written straight into the image's memory. Cairo wants a flush before
            // that and a mark afterwards, or it may go on using what it knew of the old pixels.
            cairo_surface_flush(page);
            gdk_texture_download(piece.texture, cairo_image_surface_get_data(page),
                                 static_cast<gsize>(cairo_image_surface_get_stride(page)));
            cairo_surface_mark_dirty(page);
            cairo_save(cr);
            cairo_rectangle(cr, piece.frame.x, piece.frame.y, piece.frame.width, piece.frame.height);
            cairo_clip(cr);
            cairo_translate(cr, piece.frame.x, piece.frame.y);
            // Fits the picture to its frame whatever its resolution: a texture 780 pixels wide in
            // a frame of 390 points is drawn at 0.5.
            cairo_scale(cr, piece.frame.width / tw, piece.frame.height / th);
            cairo_set_source_surface(cr, page, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
            cairo_surface_destroy(page);
        }
        if (layerHasContent()) {
            // The layer is drawn into a group of its own and then laid over the pages in one step,
            // so anything in it that clears or replaces pixels acts on the group and not on the
            // pages.
            cairo_push_group(cr);
            paintLayer(cr, holes);
            cairo_pop_group_to_source(cr);
            cairo_paint(cr);
        }
        cairo_destroy(cr);
        const cairo_status_t written = cairo_surface_write_to_png(surface, path.c_str());
        cairo_surface_destroy(surface);
        if (written != CAIRO_STATUS_SUCCESS) {
            return Error{2, "cannot write " + path + ": " + cairo_status_to_string(written)};
        }
        return {};
    }
};

// Starts a snapshot and calls `done` once with its outcome. Without web views the picture is made
// on the spot and `done` runs before this returns; otherwise it runs from GLib's loop after the
// last page has answered.
void ShellWindow::writeSnapshot(const std::string& path, std::function<void(Status)> done) {
    auto* job = new SnapshotJob();
    job->alive = alive_;
    job->path = path;
    job->done = std::move(done);
    const Rect bounds = Screen::main().bounds();
    job->width = static_cast<int>(std::lround(bounds.size.width));
    job->height = static_cast<int>(std::lround(bounds.size.height));
    job->scale = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window_)));
    job->holes = stage_->shownFrames();

    GtkWidget* fixed = stage_->widget();
    // Lists all the pages before any is asked for its picture, so that the number of answers to
    // wait for is known. The second loop has to skip the same children in the same order, as its
    // index points into this list.
    for (GtkWidget* child = gtk_widget_get_first_child(fixed); child; child = gtk_widget_get_next_sibling(child)) {
        if (!gtk_widget_get_visible(child) || !WEBKIT_IS_WEB_VIEW(child)) continue;
        double x = 0, y = 0;
        int w = 0, h = 0;
        gtk_fixed_get_child_position(GTK_FIXED(fixed), child, &x, &y);
        // The size asked for is taken as the page's size; a child without one in both directions
        // has nothing to show and would leave an empty frame.
        gtk_widget_get_size_request(child, &w, &h);
        if (w <= 0 || h <= 0) continue;
        job->pieces.push_back({{x, y, double(w), double(h)}, nullptr});
    }
    if (job->pieces.empty()) {
        job->finish();
        return;
    }
    // With three pages this starts at 3, and the third answer, whichever page it is for, brings it
    // to 0.
    job->pending = static_cast<int>(job->pieces.size());
    std::size_t index = 0;
    for (GtkWidget* child = gtk_widget_get_first_child(fixed); child; child = gtk_widget_get_next_sibling(child)) {
        if (!gtk_widget_get_visible(child) || !WEBKIT_IS_WEB_VIEW(child)) continue;
        int w = 0, h = 0;
        gtk_widget_get_size_request(child, &w, &h);
        if (w <= 0 || h <= 0) continue;
        struct Slot {
            // Each request carries its own index, because the answers may come in any order.
            SnapshotJob* job;
            std::size_t index;
        };
        webkit_web_view_get_snapshot(
            WEBKIT_WEB_VIEW(child), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
            +[](GObject* source, GAsyncResult* result, gpointer data) {
                auto* slot = static_cast<Slot*>(data);
                GError* error = nullptr;
                GdkTexture* texture = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
                if (error) {
                    logError(kLog, std::string("web view snapshot failed: ") + error->message);
                    g_error_free(error);
                }
                // A failed page is stored as null and still counted, or the job would wait for it
                // forever.
                slot->job->pieces[slot->index].texture = texture;
                if (--slot->job->pending == 0) slot->job->finish();
                // The slot is an allocation of its own, so it is still there to free after finish
                // has deleted the job.
                delete slot;
            },
            new Slot{job, index});
        ++index;
    }
}

}  // namespace plat::shell
