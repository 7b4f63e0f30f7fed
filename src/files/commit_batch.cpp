/*
 * Settles several outputs in two passes: every file is flushed first, then those that flushed are
 * committed in the order they were added, and each directory is synced after the last rename in
 * it. A failure is kept under its file's index, so the reports come out in the order of adding. A
 * batch never settled is committed file by file on destruction.
 */
#include "files/commit_batch.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

namespace radar {

CommitBatch::~CommitBatch() {
    for (Entry& e : entries_) {
        try {
            e.file.commit();
        } catch (const ProductError&) {
            // Nothing was left under its name; the run is ending on an error.
        }
    }
}

void CommitBatch::add(AtomicFile file, FailureReport& report) {
    file.start_writeback();
    entries_.push_back(Entry{std::move(file), &report});
}

int CommitBatch::settle() {
    // Emptying the member first means that a second settle() or the destructor finds nothing to
    // name or report again.
    std::vector<Entry> entries;
    entries.swap(entries_);
    std::vector<std::optional<ProductError>> failures(entries.size());
    // Every file to disk first: one wait for the disk and the journal.
    for (std::size_t n = 0; n < entries.size(); ++n) {
        try {
            entries[n].file.flush();
        } catch (const ProductError& e) {
            failures[n] = e;
        }
    }
    std::vector<std::filesystem::path> named;  // one file named in each directory
    const auto seen = [&](const std::filesystem::path& target) {
        return std::any_of(named.begin(), named.end(), [&](const std::filesystem::path& p) {
            return p.parent_path() == target.parent_path();
        });
    };
    for (std::size_t n = 0; n < entries.size(); ++n) {
        if (failures[n]) continue;
        const std::filesystem::path target = entries[n].file.final_path();
        try {
            entries[n].file.commit(AtomicFile::DirectorySync::later);
        } catch (const ProductError& e) {
            failures[n] = e;
            continue;
        }
        // Only a committed name counts: /a/x, /a/y and /b/z leave /a/x and /b/z here, so two
        // directory flushes.
        if (!seen(target)) named.push_back(target);
    }
    for (const std::filesystem::path& target : named) sync_directory(target);
    int failed = 0;
    for (std::size_t n = 0; n < entries.size(); ++n) {
        if (failures[n]) {
            entries[n].report->product_failed(*failures[n]);
            ++failed;
        } else {
            entries[n].report->product_written();
        }
    }
    return failed;
}

}  // namespace radar
