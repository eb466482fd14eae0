/*
 * Answers text commands that arrive on a file descriptor with JSON read from the running
 * interface. A watch on the default main loop hands each line to the state's dispatcher, which
 * uses the free functions for the view tree and hit-tests, and the shell window for pixels and for
 * GTK's own pick at a point. Every answer leaves through one reply function. Tree and hit answers
 * are written before the next line is read, while a page script's answer comes from a later
 * callback. Callbacks hold the state weakly, so a late one does not keep it alive.
 */
#include "platform/shell/test_control.h"

#include <gio/gio.h>
#include <webkit/webkit.h>

#include <cstdio>
#include <string>

#include "platform/dispatch/weak_call.h"
#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/shell/shell_log.h"
#include "platform/shell/shell_window.h"
#include "platform/ui/animation_probe.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/image_loader.h"
#include "platform/ui/label.h"
#include "platform/ui/text_input.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

namespace plat::shell {
namespace {

// Tries the text-bearing classes one after another by dynamic cast; any other view gives an empty
// string, which describeView takes as no text.
std::string textOf(const View& view) {
    if (auto* l = dynamic_cast<const Label*>(&view)) return l->text();
    if (auto* b = dynamic_cast<const Button*>(&view)) return b->currentTitle();
    if (auto* f = dynamic_cast<const TextField*>(&view)) return f->text();
    if (auto* t = dynamic_cast<const TextView*>(&view)) return t->text();
    return {};
}

// The order is x, y, width, height, in whatever coordinate space the caller's rectangle is in.
Json frameJson(const Rect& r) { return Json::array({r.origin.x, r.origin.y, r.size.width, r.size.height}); }

// Optional keys are left out instead of being sent empty or false, so a reader must take a missing
// "text" or "selected" as none.
Json describeView(const View& view) {
    Json entry = {{"class", view.className()}};
    if (auto text = textOf(view); !text.empty()) entry["text"] = text;
    if (!view.accessibilityIdentifier().empty()) entry["id"] = view.accessibilityIdentifier();
    if (auto* f = dynamic_cast<const TextField*>(&view); f && !f->placeholder().empty())
        entry["placeholder"] = f->placeholder();
    if (auto* c = dynamic_cast<const Control*>(&view); c && c->isSelected()) entry["selected"] = true;
    return entry;
}

// Appends the view before its subviews, so a parent stands ahead of what it holds. A hidden or
// nearly transparent view ends the walk there, and its whole subtree is left out.
void collect(const Window& window, const View& view, Json& out) {
    if (view.isHidden() || view.alpha() < 0.01) return;
    const Rect inWindow = view.convertRectTo(view.bounds(), nullptr);
    Json entry = describeView(view);
    // Two steps lead to the screen: the view's bounds go to window space first, then through the
    // window layer's own transform, which matters when the window is turned or moved.
    entry["frame"] = frameJson(window.layer().transformToSuperlayer().apply(inWindow));
    if (auto* input = dynamic_cast<const TextInput*>(&view); input && view.isFirstResponder()) entry["editing"] = true;
    out.push_back(std::move(entry));
    for (const auto& child : view.subviews())
        collect(window, *child, out);
}

// What a touch at a screen point would reach: the view the front-most window's hit-test gives
// and the views that hold it up to its window, with their screen frames.
Json hitAt(Point point) {
    auto& app = Application::shared();
    // Pending layout is settled first, so that the hit-test sees current frames.
    app.layoutIfNeeded();
    const auto windows = app.windows();
    Json chain = Json::array();
    // Runs from the last window to the first, since the list is back to front: with three windows
    // i takes 2, 1, 0, and with none the body never runs.
    for (std::size_t i = windows.size(); i-- > 0;) {
        const auto& window = windows[i];
        if (window->isHidden()) continue;
        const auto hit = window->hitTest(window->layer().convertFromSuperlayer(point), nullptr);
        // A window that takes nothing at the point lets the next one below it be asked.
        if (!hit) continue;
        // The window itself is not listed, so a hit on the bare window gives an empty chain and
        // still stops the search.
        for (const View* v = hit.get(); v && v != window.get(); v = v->superviewPtr()) {
            Json entry = describeView(*v);
            entry["frame"] =
                frameJson(window->layer().transformToSuperlayer().apply(v->convertRectTo(v->bounds(), nullptr)));
            chain.push_back(std::move(entry));
        }
        break;
    }
    return {{"chain", std::move(chain)}};
}

// Where the key window's root controller keeps its view: a presenter's view leaves the window
// while it is covered and must come back when the cover goes.
Json rootViewOf(const Window& window) {
    auto controller = window.rootViewController();
    // Answers null both without a root controller and while its view is not loaded, before view()
    // is called.
    if (!controller || !controller->isViewLoaded()) return nullptr;
    const auto& view = *controller->view();
    return {{"class", controller->className()},
            {"inWindow", view.window() == &window},
            {"superview", view.superviewPtr() ? view.superviewPtr()->className() : ""},
            {"hidden", view.isHidden()},
            {"alpha", view.alpha()},
            {"interaction", view.isUserInteractionEnabled()},
            {"frame", frameJson(view.frame())}};
}

std::string topControllerOf(const Window& window) {
    auto controller = window.rootViewController();
    if (!controller) return {};
    // Follows the presentations to the last one: if A presents B and B presents C, the answer is
    // C's class.
    while (auto presented = controller->presentedViewController())
        controller = presented;
    return controller->className();
}

}  // namespace

// Shared ownership lets asynchronous callbacks take a weak pointer to the state. The window is
// borrowed and must outlive the use of it here; a watch of 0 means that no source is installed.
struct TestControl::State : std::enable_shared_from_this<State> {
    ShellWindow* window = nullptr;
    GIOChannel* channel = nullptr;
    guint watch = 0;

    void reply(const Json& answer) {
        const std::string line = writeJsonCompact(answer) + "\n";
        gsize written = 0;
        g_io_channel_write_chars(channel, line.data(), static_cast<gssize>(line.size()), &written, nullptr);
        // The channel buffers what is written, so without the flush a driver could wait for an
        // answer that was never sent.
        g_io_channel_flush(channel, nullptr);
    }

    Json tree() const {
        auto& app = Application::shared();
        app.layoutIfNeeded();
        Json answer = Json::object();
        answer["orientation"] = isLandscape(app.statusBarOrientation()) ? "landscape" : "portrait";
        const Rect bounds = Screen::main().bounds();
        answer["screen"] = Json::array({bounds.size.width, bounds.size.height});
        Json windows = Json::array();
        for (const auto& w : app.windows()) {
            if (w->isHidden()) continue;
            Json views = Json::array();
            collect(*w, *w, views);
            windows.push_back({{"level", w->windowLevel()}, {"top", topControllerOf(*w)}, {"views", std::move(views)}});
        }
        answer["windows"] = std::move(windows);
        // Without a key window, "top" and "keyRoot" are both missing from the answer.
        if (auto key = app.keyWindow()) {
            answer["top"] = topControllerOf(*key);
            answer["keyRoot"] = rootViewOf(*key);
        }
        Json pages = Json::array();
        for (const auto& f : window->stage()->shownFrames())
            pages.push_back(Json::array({f.x, f.y, f.width, f.height}));
        answer["webViews"] = std::move(pages);
        answer["stagedWebViews"] = window->stage()->viewCount();
        answer["animating"] = endingAnimationCount();
        answer["touches"] = window->touchesTaken();
        answer["pageTouches"] = window->pageTouchesTaken();
        answer["presses"] = window->pressesSeen();
        answer["lastPressWent"] = window->lastPressWent();
        answer["imagesOwed"] = ImageLoader::answersOwed();
        return answer;
    }

    void page(const std::string& script) {
        GtkWidget* front = nullptr;
        // GtkFixed draws later children over earlier ones, so the last child that qualifies is the
        // front-most. An unset size request reads as -1 and is passed over like a zero size.
        for (GtkWidget* c = gtk_widget_get_first_child(window->stage()->widget()); c;
             c = gtk_widget_get_next_sibling(c)) {
            int w = 0, h = 0;
            gtk_widget_get_size_request(c, &w, &h);
            if (gtk_widget_get_visible(c) && WEBKIT_IS_WEB_VIEW(c) && w > 0 && h > 0) front = c;
        }
        if (!front) {
            reply({{"error", "no web view is shown"}});
            return;
        }
        double x = 0, y = 0;
        int w = 0, h = 0;
        gtk_fixed_get_child_position(GTK_FIXED(window->stage()->widget()), front, &x, &y);
        gtk_widget_get_size_request(front, &w, &h);
        // Carries the frame as it was when the script started, since the view may have moved by
        // the time it ends. The callback owns this block and frees it on every path.
        struct Pending {
            std::weak_ptr<State> state;
            Json frame;
        };
        webkit_web_view_evaluate_javascript(
            WEBKIT_WEB_VIEW(front), script.c_str(), -1, nullptr, nullptr, nullptr,
            +[](GObject* source, GAsyncResult* result, gpointer data) {
                std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
                GError* error = nullptr;
                JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
                auto self = pending->state.lock();
                Json answer = {{"frame", pending->frame}};
                if (error) {
                    answer["error"] = std::string(error->message);
                    g_error_free(error);
                } else if (value) {
                    // The result is sent as a string whatever its type: a script of 1+1 gives "2".
                    char* text = jsc_value_to_string(value);
                    answer["value"] = text ? std::string(text) : std::string();
                    g_free(text);
                }
                if (value) g_object_unref(value);
                if (self) self->reply(answer);
            },
            new Pending{weak_from_this(), Json::array({x, y, w, h})});
    }

    // Arguments are cut off by the prefix length, its space included: "snapshot /tmp/a.png" leaves
    // "/tmp/a.png" from index 9. "tree" must match exactly. A driver should wait for each answer
    // before it sends the next command, as a page script's reply can come after that of a later
    // command.
    void command(const std::string& line) {
        if (line == "tree") {
            reply(tree());
        } else if (line.starts_with("snapshot ")) {
            std::weak_ptr<State> weak = weak_from_this();
            // What changed since the last frame is drawn first, as a player would see it.
            window->refresh();
            window->writeSnapshot(line.substr(9), plat::weakly(weak, [](State& self, Status status) {
                                      self.reply(status ? Json{{"ok", true}} : Json{{"error", status.error().message}});
                                  }));
        } else if (line.starts_with("hit ")) {
            double x = 0, y = 0;
            // "hit 10 20" converts two numbers and goes on; "hit 10" converts one and gets the
            // error.
            if (std::sscanf(line.c_str() + 4, "%lf %lf", &x, &y) == 2) {
                Json answer = hitAt(Point{x, y});
                // The chain comes from the tree's own hit-test and this from GTK's picking, so a
                // driver can see where the two differ, as over a web view.
                answer["gtk"] = window->widgetAt(x, y);
                reply(answer);
            } else {
                reply({{"error", "hit takes two numbers"}});
            }
        } else if (line.starts_with("page ")) {
            page(line.substr(5));
        } else {
            reply({{"error", "unknown command"}});
        }
    }
};

TestControl::TestControl(ShellWindow& window, int fd) : state_(std::make_shared<State>()) {
    state_->window = &window;
    state_->channel = g_io_channel_unix_new(fd);
    g_io_channel_set_close_on_unref(state_->channel, TRUE);
    // A null encoding makes the channel pass bytes through without converting or checking them.
    g_io_channel_set_encoding(state_->channel, nullptr, nullptr);
    // The source owns this heap copy and deletes it through its destroy notify, whichever way the
    // source ends.
    auto* holder = new std::weak_ptr<State>(state_);
    state_->watch = g_io_add_watch_full(
        state_->channel, G_PRIORITY_DEFAULT, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
        +[](GIOChannel* channel, GIOCondition condition, gpointer data) -> gboolean {
            auto self = static_cast<std::weak_ptr<State>*>(data)->lock();
            if (!self) return G_SOURCE_REMOVE;
            // Input is looked at before a hang-up, so commands already sent when the other end
            // closes are still read, one for each dispatch.
            if (condition & G_IO_IN) {
                gchar* line = nullptr;
                gsize length = 0;
                const GIOStatus status = g_io_channel_read_line(channel, &line, &length, nullptr, nullptr);
                if (status == G_IO_STATUS_NORMAL && line) {
                    std::string text(line, length);
                    // Strips the line ending, "\r\n" as well as "\n", because it would otherwise
                    // break the match on "tree" and end up in paths.
                    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                        text.pop_back();
                    g_free(line);
                    self->command(text);
                    return G_SOURCE_CONTINUE;
                }
                g_free(line);
                // No whole line can be read yet, so the watch stays; end of file and errors fall
                // through to the close below.
                if (status == G_IO_STATUS_AGAIN) return G_SOURCE_CONTINUE;
            }
            logInfo(kLog, "test control closed");
            // Returning G_SOURCE_REMOVE destroys the source, so its id is cleared to keep the
            // destructor from removing it again.
            self->watch = 0;
            return G_SOURCE_REMOVE;
        },
        holder, +[](gpointer data) { delete static_cast<std::weak_ptr<State>*>(data); });
}

TestControl::~TestControl() {
    // The watch goes first, so that no dispatch can follow; dropping the channel then closes the
    // descriptor once the last reference is gone.
    if (state_->watch) g_source_remove(state_->watch);
    g_io_channel_unref(state_->channel);
}

}  // namespace plat::shell
