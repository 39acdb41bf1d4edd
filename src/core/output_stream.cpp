// The output stream over a file descriptor that keeps the reason of its first failed write.
#include "core/output_stream.h"

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

// Carries stdio output to a file descriptor through fopencookie, whose callbacks receive the
// output_stream itself as their cookie. Flushing and closing the FILE drive the write and close
// callbacks, which leave the errno of the first failure in failure_; sync and close then return
// that value. The object must therefore outlive its FILE, which the destructor ensures by closing
// it.
struct output_io {
    static ssize_t write(void *cookie, const char *buf, size_t n) {
        auto *self = static_cast<output_stream *>(cookie);
        size_t done = 0;
        while (done < n) {
            ssize_t w = ::write(self->fd_, buf + done, n - done);
            if (w > 0) {
                done += size_t(w);
                continue;
            }
            if (w < 0 && errno == EINTR) continue;
            // A write that returns 0 sets no errno, so ENOSPC stands in. With 10 bytes asked and 4
            // accepted before an error, the callback returns 4 and failure_ keeps the reason.
            if (self->failure_ == 0) self->failure_ = w < 0 ? errno : ENOSPC;
            break;
        }
        // A short count marks the stream in error; stdio then drops what it could not write.
        return ssize_t(done);
    }

    static int seek(void *cookie, off64_t *offset, int whence) {
        auto *self = static_cast<output_stream *>(cookie);
        off64_t at = lseek64(self->fd_, *offset, whence);
        if (at < 0) return -1;
        *offset = at;
        return 0;
    }

    static int close(void *cookie) {
        auto *self = static_cast<output_stream *>(cookie);
        if (!self->owned_) return 0;
        // Linux releases the descriptor even when close reports EINTR, so that case is neither
        // retried nor counted as a failure.
        if (::close(self->fd_) != 0 && errno != EINTR) {
            if (self->failure_ == 0) self->failure_ = errno;
            return -1;
        }
        return 0;
    }
};

std::unique_ptr<output_stream> output_stream::open(int fd, bool owned) {
    std::unique_ptr<output_stream> out(new output_stream(fd, owned));
    cookie_io_functions_t io{};
    io.write = output_io::write;
    io.seek = output_io::seek;
    io.close = output_io::close;
    out->stream_ = fopencookie(out.get(), "w", io);
    if (!out->stream_) {
        if (owned) ::close(fd);
        return nullptr;
    }
    return out;
}

output_stream::~output_stream() { close(); }

void output_stream::forget_failure() {
    failure_ = 0;
    if (stream_) clearerr(stream_);
}

int output_stream::sync() {
    if (!stream_) return failure_;
    fflush(stream_);
    if (failure_ == 0 && fsync(fd_) != 0 && errno != EINVAL && errno != EROFS)
        failure_ = errno;  // EINVAL: a pipe or device, which has nothing to sync
    return failure_;
}

int output_stream::close() {
    if (!stream_) return failure_;
    FILE *f = stream_;
    // Cleared first, so a second call, such as the destructor's, returns the stored failure and
    // does not close twice.
    stream_ = nullptr;
    fflush(f);
    fclose(f);
    return failure_;
}
