#pragma once
// A fresh temporary working directory per test, removed afterwards, with
// small helpers to write and read its files.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace radar::testing {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    void write(const std::string& name, const std::string& content) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    // Names of the entries in the directory, sorted (to spot stray temporaries).
    std::string listing() const;

private:
    std::filesystem::path path_;
};

// What TempDir::listing() gives for a directory holding exactly `names`.
inline std::string listing_of(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    std::string out;
    for (const auto& n : names) out += n + "\n";
    return out;
}

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& content);

// The lines of a text, without their newlines.
std::vector<std::string> lines_of(const std::string& text);

}  // namespace radar::testing
