// The stream behind outfile and replaced files: stdio over a file descriptor that remembers why its first
// write failed, so a full disk or a closed pipe is reported with its real reason instead of
// being seen (if at all) as a bare error flag long after the data was lost.
#pragma once
#include <cstdio>
#include <memory>

class output_stream {
public:
    // A stream over fd; an owned fd is closed with the stream. Null when stdio cannot
    // make the stream (errno set).
    static std::unique_ptr<output_stream> open(int fd, bool owned);
    ~output_stream();
    output_stream(const output_stream &) = delete;
    output_stream &operator=(const output_stream &) = delete;

    FILE *stream() const { return stream_; }
    int fd() const { return fd_; }
    // errno of the first write that failed since the last forget_failure; 0 when none did.
    int failure() const { return failure_; }
    void forget_failure();
    // Flushes and asks the system to put the data on its device: 0, or errno of the first
    // failure.
    int sync();
    // Flushes and closes the stream (and the fd when owned): 0, or errno of the first
    // failure, the close's own included.
    int close();

private:
    output_stream(int fd, bool owned) : fd_(fd), owned_(owned) {}
    friend struct output_io;

    FILE *stream_ = nullptr;
    int fd_;
    bool owned_;
    int failure_ = 0;
};
