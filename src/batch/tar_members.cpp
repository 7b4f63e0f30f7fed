#include "batch/tar_members.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include "batch/stop.h"
#include "files/errors.h"
#include "files/input_file.h"
#include "text/lines.h"

namespace radar::batch {

namespace {

using ArchivePtr = std::unique_ptr<struct archive, decltype(&archive_read_free)>;

std::string archive_message(struct archive* a) {
    const char* m = archive_error_string(a);
    return m != nullptr ? m : "unreadable";
}

std::string quoted(const std::string& name) { return "'" + visible(name) + "'"; }

// Walks every member of the tar archive (plain or compressed the ways GNU
// tar reads without being told: gzip, bzip2, xz; never through an outside
// program); `visit` gets the member's plain name, the entry and the archive
// positioned at its data.
void walk(const std::filesystem::path& path,
          const std::function<void(const std::string&, struct archive*, struct archive_entry*)>& visit) {
    const InputFile file(path, path.string(), "cannot open");
    ArchivePtr a(archive_read_new(), &archive_read_free);
    archive_read_support_format_tar(a.get());
    archive_read_support_format_gnutar(a.get());
    archive_read_support_filter_gzip(a.get());
    archive_read_support_filter_bzip2(a.get());
    archive_read_support_filter_xz(a.get());
    if (archive_read_open_fd(a.get(), file.fd(), 64 * 1024) != ARCHIVE_OK) {
        throw InputError(path.string(), "cannot read the archive: " + archive_message(a.get()));
    }
    struct archive_entry* e = nullptr;
    for (;;) {
        throw_if_stopped();
        const int rc = archive_read_next_header(a.get(), &e);
        if (rc == ARCHIVE_EOF) break;
        // ARCHIVE_WARN (an unusual header field) is read on; a header that
        // had to be skipped (ARCHIVE_RETRY) means a damaged archive, as for tar.
        if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN) {
            throw InputError(path.string(), "damaged archive: " + archive_message(a.get()));
        }
        const char* p = archive_entry_pathname(e);
        visit(plain_member_name(p != nullptr ? p : ""), a.get(), e);
    }
}

// Why a member is not a file of its own, or nothing.
std::string not_a_file(struct archive_entry* e) {
    if (const char* target = archive_entry_hardlink(e)) return "a hard link to " + quoted(target) + ", not a file";
    switch (archive_entry_filetype(e)) {
        case AE_IFREG: return "";
        case AE_IFLNK: return "a symbolic link, not a file";
        case AE_IFDIR: return "a directory, not a file";
        case AE_IFIFO: return "a FIFO, not a file";
        case AE_IFCHR:
        case AE_IFBLK: return "a device, not a file";
        default: return "not a regular file";
    }
}

void check_size(const std::filesystem::path& archive, const std::string& name, la_int64_t size) {
    if (size < 0 || static_cast<std::uint64_t>(size) > kMaxMemberBytes) {
        throw InputError(archive.string(), "member " + quoted(name) + " holds " + std::to_string(size) +
                                               " bytes; the converters' members hold at most " +
                                               std::to_string(kMaxMemberBytes >> 20) + " MiB");
    }
}

// Hands the member's data to `take(offset, data, size)` block by block
// (sparse members come with holes between their blocks).
template <typename Take>
void read_data(struct archive* a, const std::filesystem::path& archive, const std::string& name, Take&& take) {
    const void* buf = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        throw_if_stopped();
        const int rc = archive_read_data_block(a, &buf, &size, &offset);
        if (rc == ARCHIVE_EOF) return;
        if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN) {
            throw InputError(archive.string(), "damaged archive: " + archive_message(a));
        }
        // Bounded by the data, whatever the header said.
        check_size(archive, name, offset + static_cast<la_int64_t>(size));
        take(offset, static_cast<const char*>(buf), size);
    }
}

void write_member(struct archive* a, const std::filesystem::path& archive, const std::string& name,
                  const std::filesystem::path& target, la_int64_t member_size) {
    // O_NOFOLLOW: an earlier member can never redirect this one.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) throw InputError(target.string(), std::string("cannot write: ") + std::strerror(errno));
    const auto fail = [&](const std::string& what) {
        const int error = errno;
        ::close(fd);
        throw InputError(target.string(), what + ": " + std::strerror(error));
    };
    try {
        read_data(a, archive, name, [&](la_int64_t offset, const char* p, std::size_t size) {
            while (size > 0) {
                const ssize_t n = ::pwrite(fd, p, size, static_cast<off_t>(offset));
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) fail("cannot write");
                p += n;
                offset += n;
                size -= static_cast<std::size_t>(n);
            }
        });
    } catch (...) {
        ::close(fd);
        throw;
    }
    // A sparse member may end in a hole.
    if (::ftruncate(fd, member_size) != 0) fail("cannot write");
    if (::close(fd) != 0) throw InputError(target.string(), std::string("cannot write: ") + std::strerror(errno));
}

}  // namespace

const std::vector<std::string>& converter_member_patterns() {
    static const std::vector<std::string> patterns = {"infiles*", "outfiles*", "azirad*", "parameters.txt", "summary"};
    return patterns;
}

std::string plain_member_name(const std::string& stored) {
    std::string name = stored;
    while (name.rfind("./", 0) == 0) name.erase(0, 2);
    return name;
}

Extraction extract_members(const std::filesystem::path& archive, const std::vector<std::string>& patterns,
                           const std::filesystem::path& dir) {
    Extraction result;
    std::size_t written = 0;
    walk(archive, [&](const std::string& name, struct archive* a, struct archive_entry* e) {
        const bool wanted = std::any_of(patterns.begin(), patterns.end(), [&](const std::string& p) {
            return ::fnmatch(p.c_str(), name.c_str(), 0) == 0;
        });
        if (!wanted) return;
        // A later member replaces an earlier one of its name, as with tar:
        // one that is not taken leaves no earlier file behind either.
        const auto skip = [&](const std::string& why) {
            if (std::erase(result.extracted, name) > 0) ::unlink((dir / name).c_str());
            result.skipped.push_back({name, why});
        };
        if (name.find('/') != std::string::npos || name == "." || name == ".." || name.empty()) {
            skip("not a plain file name");
            return;
        }
        if (const std::string why = not_a_file(e); !why.empty()) {
            skip(why);
            return;
        }
        check_size(archive, name, archive_entry_size(e));
        if (++written > kMaxExtractedMembers) {
            throw InputError(archive.string(), "more than " + std::to_string(kMaxExtractedMembers) +
                                                   " members to extract for the converters");
        }
        write_member(a, archive, name, dir / name, archive_entry_size(e));
        std::erase(result.extracted, name);
        result.extracted.push_back(name);
        // A later regular member of that name replaces a skipped one.
        std::erase_if(result.skipped, [&](const SkippedMember& s) { return s.name == name; });
    });
    return result;
}

std::map<std::string, std::string> read_members(const std::filesystem::path& archive,
                                                const std::vector<std::string>& names) {
    std::map<std::string, std::string> contents;
    walk(archive, [&](const std::string& name, struct archive* a, struct archive_entry* e) {
        if (std::find(names.begin(), names.end(), name) == names.end()) return;
        if (!not_a_file(e).empty()) {
            contents.erase(name);  // it replaces an earlier member of its name, as with tar
            return;
        }
        check_size(archive, name, archive_entry_size(e));
        std::string data(static_cast<std::size_t>(archive_entry_size(e)), '\0');
        read_data(a, archive, name, [&](la_int64_t offset, const char* p, std::size_t size) {
            const auto end = static_cast<std::size_t>(offset) + size;
            if (data.size() < end) data.resize(end, '\0');
            std::memcpy(data.data() + offset, p, size);
        });
        // As long as its header says, as an extracted member is made.
        data.resize(static_cast<std::size_t>(archive_entry_size(e)));
        contents[name] = std::move(data);
    });
    return contents;
}

}  // namespace radar::batch
