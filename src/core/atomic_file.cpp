// Whole-file replacement through a temporary file in the same directory, renamed over the
// old one only when every byte is written, synced and closed.
#include "core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

atomic_file::~atomic_file() { discard(); }

void atomic_file::discard() {
    int err = errno;
    out_.reset();
    if (!temp_.empty()) unlink(temp_.c_str());
    temp_.clear();
    errno = err;
}

bool atomic_file::open(const std::string &path) {
    discard();
    target_ = path;
    struct stat st {};
    mode_t mode;
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            if (fd < 0) return false;
            out_ = output_stream::open(fd, true);
            return out_ != nullptr;
        }
        // The link stays a link: the file it names is the one replaced.
        if (char *real = realpath(path.c_str(), nullptr)) {
            target_ = real;
            std::free(real);
        }
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    const size_t slash = target_.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    const std::string pattern = dir + "." + base + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return false;
    temp_ = name.data();
    if (fchmod(fd, mode) != 0) {
        // The temporary keeps its private mode; the contents are still right.
    }
    out_ = output_stream::open(fd, true);
    if (!out_) {
        discard();
        return false;
    }
    return true;
}

bool atomic_file::commit() {
    if (!out_) {
        errno = EBADF;
        return false;
    }
    int err = out_->sync();
    if (int e = out_->close(); err == 0) err = e;
    out_.reset();
    if (err == 0 && !temp_.empty() && rename(temp_.c_str(), target_.c_str()) != 0) err = errno;
    if (err != 0) {
        discard();
        errno = err;
        return false;
    }
    temp_.clear();
    return true;
}
