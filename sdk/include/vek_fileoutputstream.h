#pragma once

#include "vek_outputstream.h"
#include "vek_string.h"

#include <cstdio>

namespace vek {

/// Writes a file. Ask `isOpen` whether it could be opened.
class VEK_API FileOutputStream : public OutputStream {
    VEK_ALLOCATED(FileOutputStream)

public:
    /// Opens the path prefix followed by `name`. `mode` is that of `fopen`; snapshots need "wb".
    FileOutputStream(const char* name, const char* mode);
    FileOutputStream(const String& name, const char* mode) : FileOutputStream(name.getArray(), mode) {}
    FileOutputStream(const FileOutputStream&) = delete;
    FileOutputStream& operator=(const FileOutputStream&) = delete;
    ~FileOutputStream() override;

    /// The prefix of every output file opened from now on, cut at 255 characters. No separator is added.
    static void setPath(const char* path);
    static const char* getPath();

    int write(const void* buffer, unsigned count) override;
    unsigned long getCurrentSeekPosition() override;
    int seek(unsigned long position) override;
    void close() override;

private:
    static char ms_pcPath[256];

    std::FILE* m_file = nullptr;
};

} // namespace vek
