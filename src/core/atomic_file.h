// A file replaced whole: written under a temporary name in the same directory and renamed
// over the old one only when every byte is written, synced and closed, so a full disk or a
// failed write leaves the old file as it was.
#pragma once
#include <cstdio>
#include <memory>
#include <string>

#include "core/output_stream.h"

class atomic_file {
public:
    atomic_file() = default;
    atomic_file(const atomic_file &) = delete;
    atomic_file &operator=(const atomic_file &) = delete;
    // Removes the temporary file unless commit succeeded.
    ~atomic_file();

    // Creates the temporary file beside path (beside the file a symbolic link names); false
    // with errno set when it cannot. A path that names a device or a pipe is written in place,
    // as there is no old contents to keep; a directory is refused with EISDIR.
    bool open(const std::string &path);
    FILE *stream() const { return out_ ? out_->stream() : nullptr; }
    // Flushes, syncs and closes the temporary file, then renames it over the path. False
    // with errno of the first failure; the old file is then untouched, the temporary gone.
    bool commit();

private:
    void discard();
    std::string target_, temp_;
    std::unique_ptr<output_stream> out_;
};
