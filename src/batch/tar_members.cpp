#include "batch/tar_members.h"

#include <archive.h>
#include <archive_entry.h>
#include <fnmatch.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <unistd.h>

#include "files/errors.h"

namespace radar::batch {

namespace {

using ArchivePtr = std::unique_ptr<struct archive, decltype(&archive_read_free)>;

std::string archive_message(struct archive* a) {
    const char* m = archive_error_string(a);
    return m != nullptr ? m : "unreadable";
}

// Opens a tar archive, plain or compressed the ways GNU tar reads without
// being told (gzip, bzip2, xz), never through an outside program.
ArchivePtr open_archive(const std::filesystem::path& path) {
    ArchivePtr a(archive_read_new(), &archive_read_free);
    archive_read_support_format_tar(a.get());
    archive_read_support_format_gnutar(a.get());
    archive_read_support_filter_gzip(a.get());
    archive_read_support_filter_bzip2(a.get());
    archive_read_support_filter_xz(a.get());
    if (archive_read_open_filename(a.get(), path.c_str(), 64 * 1024) != ARCHIVE_OK) {
        throw InputError(path.string(), "cannot read the archive: " + archive_message(a.get()));
    }
    return a;
}

std::string member_name(struct archive_entry* e) {
    const char* p = archive_entry_pathname(e);
    std::string name = p != nullptr ? p : "";
    while (name.rfind("./", 0) == 0) name.erase(0, 2);
    return name;
}

bool plain_regular_file(struct archive_entry* e) {
    return archive_entry_filetype(e) == AE_IFREG && archive_entry_hardlink(e) == nullptr;
}

// Walks every member; `visit` gets the member's name and the archive
// positioned at its data.
void walk(const std::filesystem::path& path, const std::function<void(struct archive*, struct archive_entry*)>& visit) {
    ArchivePtr a = open_archive(path);
    struct archive_entry* e = nullptr;
    for (;;) {
        const int rc = archive_read_next_header(a.get(), &e);
        if (rc == ARCHIVE_EOF) break;
        // ARCHIVE_WARN (an unusual header field) is read on; a header that
        // had to be skipped (ARCHIVE_RETRY) means a damaged archive, as for tar.
        if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN) {
            throw InputError(path.string(), "damaged archive: " + archive_message(a.get()));
        }
        visit(a.get(), e);
    }
}

void copy_data(struct archive* a, const std::filesystem::path& archive, int fd, const std::filesystem::path& target,
               la_int64_t member_size) {
    const void* buf = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    la_int64_t written = 0;
    for (;;) {
        const int rc = archive_read_data_block(a, &buf, &size, &offset);
        if (rc == ARCHIVE_EOF) {
            // A sparse member may end in a hole.
            if (written < member_size && ::ftruncate(fd, member_size) != 0) {
                throw InputError(target.string(), std::string("cannot write: ") + std::strerror(errno));
            }
            return;
        }
        if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN) {
            throw InputError(archive.string(), "damaged archive: " + archive_message(a));
        }
        // Sparse members come in blocks with holes between them.
        if (offset != written && ::lseek(fd, offset, SEEK_SET) < 0) {
            throw InputError(target.string(), std::string("cannot write: ") + std::strerror(errno));
        }
        const char* p = static_cast<const char*>(buf);
        while (size > 0) {
            const ssize_t n = ::write(fd, p, size);
            if (n < 0) {
                if (errno == EINTR) continue;
                throw InputError(target.string(), std::string("cannot write: ") + std::strerror(errno));
            }
            p += n;
            size -= static_cast<size_t>(n);
        }
        written = offset + static_cast<la_int64_t>(p - static_cast<const char*>(buf));
    }
}

}  // namespace

const std::vector<std::string>& converter_member_patterns() {
    static const std::vector<std::string> patterns = {"infiles*", "outfiles*", "azirad*", "parameters.txt", "summary"};
    return patterns;
}

Extraction extract_members(const std::filesystem::path& archive, const std::vector<std::string>& patterns,
                           const std::filesystem::path& dir) {
    Extraction result;
    walk(archive, [&](struct archive* a, struct archive_entry* e) {
        const std::string name = member_name(e);
        const bool wanted = std::any_of(patterns.begin(), patterns.end(), [&](const std::string& p) {
            return ::fnmatch(p.c_str(), name.c_str(), 0) == 0;
        });
        if (!wanted) return;
        if (name.find('/') != std::string::npos || name == "." || name == "..") {
            result.skipped.push_back(name + ": not a plain file name");
            return;
        }
        if (!plain_regular_file(e)) {
            result.skipped.push_back(name + ": not a regular file");
            return;
        }
        const std::filesystem::path target = dir / name;
        // O_NOFOLLOW: an earlier member can never redirect this one.
        const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) throw InputError(target.string(), std::string("cannot write: ") + std::strerror(errno));
        try {
            copy_data(a, archive, fd, target, archive_entry_size(e));
        } catch (...) {
            ::close(fd);
            throw;
        }
        if (::close(fd) != 0) throw InputError(target.string(), std::string("cannot write: ") + std::strerror(errno));
        result.extracted.erase(std::remove(result.extracted.begin(), result.extracted.end(), name),
                               result.extracted.end());
        result.extracted.push_back(name);
    });
    return result;
}

std::map<std::string, std::string> read_members(const std::filesystem::path& archive,
                                                const std::vector<std::string>& names) {
    std::map<std::string, std::string> contents;
    walk(archive, [&](struct archive* a, struct archive_entry* e) {
        const std::string name = member_name(e);
        if (std::find(names.begin(), names.end(), name) == names.end() || !plain_regular_file(e)) return;
        std::string data;
        char buf[64 * 1024];
        for (;;) {
            const la_ssize_t n = archive_read_data(a, buf, sizeof buf);
            if (n < 0) throw InputError(archive.string(), "damaged archive: " + archive_message(a));
            if (n == 0) break;
            data.append(buf, static_cast<std::size_t>(n));
        }
        contents[name] = std::move(data);
    });
    return contents;
}

}  // namespace radar::batch
