/*
 * Reads whole files and replaces files so that a reader sees either the old content or the new,
 * not a mixture. Writing goes to a temporary file, which is flushed, closed and then renamed over
 * the target; a failure before the rename removes it and leaves the target as it was.
 */
#include "platform/foundation/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

namespace plat {
namespace {

Error errnoError(int code, std::string_view what, const std::filesystem::path& path) {
    return Error{code, std::string(what) + " " + path.string() + ": " + std::strerror(code)};
}

// Closes a descriptor when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

}  // namespace

Result<std::string> readWholeFile(const std::filesystem::path& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return errnoError(errno, "cannot open", path);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return errnoError(errno, "cannot stat", path);
    if (!S_ISREG(info.st_mode)) return errnoError(EISDIR, "not a regular file:", path);
    std::string bytes;
    // Only a size hint: the loop reads to the end of the file, so one that grew since `fstat` is
    // still read whole.
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return errnoError(errno, "cannot read", path);
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

Status writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return errnoError(ec.value(), "cannot create folder", folder);

    // In the target's own folder, because a rename cannot cross file systems.
    std::string pattern = (folder / (path.filename().string() + ".tmp-XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    Fd fd(::mkostemp(name.data(), O_CLOEXEC));
    if (fd.get() < 0) return errnoError(errno, "cannot create temporary file in", folder);
    const std::filesystem::path temporary(name.data());
    const auto fail = [&](std::string_view what) {
        // Saved first, since `unlink` may overwrite `errno`.
        const int code = errno;
        ::unlink(temporary.c_str());
        return Status(errnoError(code, what, temporary));
    };

    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write");
        }
        // A write may be partial: if 4 of 10 bytes went out, the next round writes 6 from offset
        // 4.
        written += static_cast<std::size_t>(n);
    }
    // Must precede the rename, or a crash could leave the final name on incomplete data.
    if (::fsync(fd.get()) != 0) return fail("cannot flush");
    // `release` gives up ownership first, so the destructor does not close the descriptor a second
    // time.
    if (::close(fd.release()) != 0) return fail("cannot close");
    if (::rename(temporary.c_str(), path.c_str()) != 0) return fail("cannot rename over " + path.string() + ":");

    // The rename is only durable once the folder's entry is on disk.
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // An error here comes after the rename, so the new content is already in place.
    if (dir.get() < 0 || ::fsync(dir.get()) != 0) return errnoError(errno, "cannot flush folder", folder);
    return {};
}

}  // namespace plat
