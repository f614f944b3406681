#pragma once

#include "vek_inputstream.h"
#include "vek_string.h"

#include <cstdio>

namespace vek {

/// Reads a file. Ask `isOpen` whether it could be opened.
class VEK_API FileInputStream : public InputStream {
    VEK_ALLOCATED(FileInputStream)

public:
    /// Opens the path prefix followed by `name`. `mode` is that of `fopen`; snapshots need "rb".
    FileInputStream(const char* name, const char* mode);
    FileInputStream(const String& name, const char* mode) : FileInputStream(name.getArray(), mode) {}
    FileInputStream(const FileInputStream&) = delete;
    FileInputStream& operator=(const FileInputStream&) = delete;
    ~FileInputStream() override;

    /// The prefix of every input file opened from now on, cut at 255 characters. No separator is added.
    static void setPath(const char* path);
    static const char* getPath();

    int read(void* buffer, unsigned count) override;
    unsigned long getCurrentSeekPosition() override;
    int seek(unsigned long position) override;
    void close() override;

private:
    static char ms_pcPath[256];

    std::FILE* m_file = nullptr;
};

} // namespace vek
