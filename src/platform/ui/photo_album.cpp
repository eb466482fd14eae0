/*
 * Saves a picture by drawing it into a hidden partial file and renaming that once the drawing has
 * succeeded, so a half-drawn picture does not appear under the final name. Drawing and file work
 * run at once on the calling thread; only the completion is queued. The folder is asked for anew
 * at each save.
 */
#include "platform/ui/photo_album.h"

#include <ctime>
#include <system_error>

#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/thread_check.h"
#include "platform/foundation/log.h"

namespace plat {

ServiceSlot<PicturesFolder>& picturesFolderSlot() {
    // No folder is the album of a desktop without user directories (and of a headless run).
    static ServiceSlot<PicturesFolder> slot{
        "pictures folder", [] { return PicturesFolder([] { return std::optional<std::filesystem::path>(); }); },
        StandIn::RealDefault};
    return slot;
}

namespace {

std::string localStamp() {
    const std::time_t t = std::chrono::system_clock::to_time_t(Clock::wallNow());
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

Status save(const std::string& name, const std::function<Status(const std::string&)>& draw) {
    const auto folder = picturesFolderSlot().get()();
    if (!folder) return Error{1, "no pictures folder"};
    std::error_code ec;
    if (!std::filesystem::is_directory(*folder, ec)) return Error{2, "the pictures folder is missing"};
    const std::string stamp = localStamp();
    auto target = *folder / (name + "-" + stamp + ".png");
    // Saves within the same second get a number starting at 2: with stamp S, a-S.png is followed
    // by a-S-2.png and a-S-3.png.
    for (int i = 2; std::filesystem::exists(target, ec); ++i) {
        target = *folder / (name + "-" + stamp + "-" + std::to_string(i) + ".png");
    }
    // The partial file lies in the target's own folder because a rename cannot cross file systems.
    const auto partial = *folder / ("." + target.filename().string() + ".part");
    Status drawn = draw(partial.string());
    if (!drawn.ok()) {
        std::filesystem::remove(partial, ec);
        return drawn;
    }
    std::filesystem::rename(partial, target, ec);
    if (ec) {
        // This call overwrites ec, so the error returned below does not depend on it.
        std::filesystem::remove(partial, ec);
        return Error{3, "could not keep the picture"};
    }
    return Status::success();
}

}  // namespace

void writeImageToSavedPhotosAlbum(const std::string& name, const std::function<Status(const std::string& path)>& draw,
                                  std::function<void(Status)> completion) {
    PLAT_REQUIRE_MAIN_THREAD();
    Status result = save(name, draw);
    if (!result.ok()) logInfo("album", "picture not saved: " + result.error().message);
    // Success and failure both go through the queue, so the caller has returned from this function
    // before its completion runs.
    DispatchQueue::main().async([completion = std::move(completion), result]() mutable {
        if (completion) completion(std::move(result));
    });
}

}  // namespace plat
