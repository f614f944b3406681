/*
 * Reads and writes files through C stdio handles, with one path prefix shared by all input streams
 * and another by all output streams. The prefix is joined to the name when a stream is
 * constructed, so a later setPath affects only streams constructed after it. Without an open file,
 * reads and writes return 0 and seeks return -1.
 */
#include "vek_fileinputstream.h"
#include "vek_fileoutputstream.h"

#include <span>
#include <utility>

namespace vek {
namespace {

void setPrefix(std::span<char> prefix, const char* path) {
    // One byte is kept back for the null, so a longer path is cut to fit; a null path gives an
    // empty prefix.
    const std::string_view kept = std::string_view(path ? path : "").substr(0, prefix.size() - 1);
    // `path` may point into the prefix itself, as getPath returns it, so the copy must allow
    // overlap.
    std::char_traits<char>::move(prefix.data(), kept.data(), kept.size());
    prefix[kept.size()] = '\0';
}

std::FILE* openFile(const char* prefix, const char* name, const char* mode) {
    // No separator is added: prefix "data/" and name "a.bin" open "data/a.bin".
    return std::fopen((prefix + String(name)).getArray(), mode);
}

void closeFile(std::FILE*& file) {
    // Clearing the caller's handle makes a second call do nothing, as when the destructor runs
    // after close.
    if (file)
        std::fclose(std::exchange(file, nullptr));
}

unsigned long positionIn(std::FILE* file) {
    return file ? static_cast<unsigned long>(std::ftell(file)) : 0;
}

int seekIn(std::FILE* file, unsigned long position) {
    return file ? std::fseek(file, static_cast<long>(position), SEEK_SET) : -1;
}

} // namespace

char FileInputStream::ms_pcPath[] = "";

FileInputStream::FileInputStream(const char* name, const char* mode)
    : m_file(openFile(ms_pcPath, name, mode)) {
    m_open = m_file != nullptr;
}

FileInputStream::~FileInputStream() {
    closeFile(m_file);
}

void FileInputStream::setPath(const char* path) {
    setPrefix(ms_pcPath, path);
}

const char* FileInputStream::getPath() {
    return ms_pcPath;
}

int FileInputStream::read(void* buffer, unsigned count) {
    return m_file && count ? static_cast<int>(std::fread(buffer, 1, count, m_file)) : 0;
}

unsigned long FileInputStream::getCurrentSeekPosition() {
    return positionIn(m_file);
}

int FileInputStream::seek(unsigned long position) {
    return seekIn(m_file, position);
}

void FileInputStream::close() {
    closeFile(m_file);
    m_open = false;
}

char FileOutputStream::ms_pcPath[] = "";

FileOutputStream::FileOutputStream(const char* name, const char* mode)
    : m_file(openFile(ms_pcPath, name, mode)) {
    m_open = m_file != nullptr;
}

FileOutputStream::~FileOutputStream() {
    closeFile(m_file);
}

void FileOutputStream::setPath(const char* path) {
    setPrefix(ms_pcPath, path);
}

const char* FileOutputStream::getPath() {
    return ms_pcPath;
}

int FileOutputStream::write(const void* buffer, unsigned count) {
    return m_file && count ? static_cast<int>(std::fwrite(buffer, 1, count, m_file)) : 0;
}

unsigned long FileOutputStream::getCurrentSeekPosition() {
    return positionIn(m_file);
}

int FileOutputStream::seek(unsigned long position) {
    return seekIn(m_file, position);
}

void FileOutputStream::close() {
    closeFile(m_file);
    m_open = false;
}

} // namespace vek
