/*
 * Gives a test its own directory under the system's temporary path, deletes it with its contents
 * when the object goes, and reads and writes whole files. The members that take a name join it to
 * the stored path, and the reading and writing ones leave the work to the free functions. Those
 * use binary mode, so a CR LF in a test's text reaches the disk and comes back unchanged.
 */
#include "support/workdir.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

namespace radar::testing {

TempDir::TempDir() {
    // mkdtemp overwrites the six X's in place, so the pattern must be a writable string, and path_
    // is set only afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "radarcast-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code form reports a failed removal without throwing, since an exception leaving a
    // destructor would end the program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& content) const { write_file(path_ / name, content); }
std::string TempDir::read(const std::string& name) const { return read_file(path_ / name); }
bool TempDir::exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

std::string TempDir::listing() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename());
    return listing_of(std::move(names));
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_file(const std::filesystem::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace radar::testing
