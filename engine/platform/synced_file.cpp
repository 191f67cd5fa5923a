/*
 * Replaces a file with fully synced bytes and reports 0 or an errno value; after a failure the new
 * file is unlinked again. sync_folder is for after the caller's rename.
 */
#include "engine/platform/synced_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace engine {

int write_synced(const std::string& path, const std::string& bytes) {
    // Whatever was there (an unfinished run, a pipe someone made) is not written through.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return errno;
    // O_EXCL makes this fail with EEXIST if the name has reappeared since the unlink, even as a
    // symlink.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    size_t done = 0;
    int err = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (!err && ::fsync(fd) != 0) err = errno;
    // Closed after errors too, but the first error is the one reported.
    if (::close(fd) != 0 && !err) err = errno;
    if (err) ::unlink(path.c_str());
    return err;
}

void sync_folder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace engine
