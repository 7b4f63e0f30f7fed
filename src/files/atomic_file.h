#pragma once
// An output created under a temporary name in its destination directory and
// renamed onto its final name only when complete.  Until commit() the final
// name is untouched: an existing file there is replaced only by a complete
// new one, and an abandoned output leaves nothing behind.
#include <filesystem>
#include <string>

namespace radar {

class AtomicFile {
public:
    // Reserves a fresh temporary file beside `final_path`.  Throws
    // ProductError naming the output (`name`, the final path by default)
    // when the directory cannot hold it.
    explicit AtomicFile(std::filesystem::path final_path, std::string name = {});
    ~AtomicFile();  // removes the temporary unless committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    const std::filesystem::path& temp_path() const { return temp_; }
    const std::filesystem::path& final_path() const { return final_; }

    // Renames the temporary onto the final name (throws ProductError).
    void commit();
    // Removes the temporary now; the final name stays as it was.
    void abandon();

private:
    std::filesystem::path final_;
    std::string name_;
    std::filesystem::path temp_;
    bool open_ = false;
};

// Writes `text` to `path` atomically (a text product: a script, a listing).
void write_file_atomically(const std::filesystem::path& path, const std::string& text);

}  // namespace radar
