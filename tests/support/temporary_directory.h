#pragma once

#include "vek_fileinputstream.h"
#include "vek_fileoutputstream.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace vek::test {

/// An empty directory that is the path prefix of both file streams for a scope, and is then deleted.
class TemporaryDirectory {
public:
    TemporaryDirectory() {
        std::filesystem::create_directory(m_path);
        setPrefixes((m_path / "").string().c_str());
    }

    ~TemporaryDirectory() {
        setPrefixes("");
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

    void write(const std::string& name, const std::string& text) const {
        std::ofstream(m_path / name, std::ios::binary) << text;
    }

private:
    static void setPrefixes(const char* path) {
        FileInputStream::setPath(path);
        FileOutputStream::setPath(path);
    }

    std::filesystem::path m_path =
        std::filesystem::temp_directory_path() / ("vek_test_" + std::to_string(std::random_device()()));
};

} // namespace vek::test
