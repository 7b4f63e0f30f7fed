/*
 * Settles which archive owns a product name by letting a hard link decide between competing
 * claimers. claim_product writes the archive's name to a temporary in the claims directory, links
 * it to the product's name and drops the temporary, so a claim shows up whole or not at all. If
 * the name is taken, claim_owner reads the holder back, and only the same archive may go on.
 */
#include "batch/claims.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

#include "files/errors.h"

namespace radar::batch {

namespace fs = std::filesystem;

namespace {

std::string reason() { return std::strerror(errno); }

// The archive a claim names, or nothing readable.
std::string claim_owner(const fs::path& claim) {
    // O_NONBLOCK keeps the open from waiting on a FIFO found under this name, and O_NOFOLLOW makes
    // a symbolic link fail to open, which gives an empty owner.
    const int fd = ::open(claim.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return {};
    char buf[256];
    ssize_t n = 0;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) n = ::read(fd, buf, sizeof buf);
    ::close(fd);
    // A failed read leaves n at -1 and anything but a regular file leaves it at 0; both give an
    // empty owner, shown as "(unknown)" in the refusal.
    std::string owner(buf, static_cast<std::size_t>(n > 0 ? n : 0));
    if (!owner.empty() && owner.back() == '\n') owner.pop_back();
    return owner;
}

// A name for the claim while it is written, unique across processes and nodes.
std::string private_name(const std::string& stored) {
    static std::atomic<unsigned long> counter{0};
    thread_local std::mt19937_64 random(std::random_device{}());
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    return "." + stored + "." + host + "." + std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1)) +
           "." + std::to_string(random() % 1000000000);
}

}  // namespace

fs::path claims_dir(const fs::path& out_dir) { return out_dir / ".batchcast-claims"; }

void claim_product(const fs::path& out_dir, const std::string& stored, const std::string& archive,
                   const fs::path& archive_path) {
    const fs::path dir = claims_dir(out_dir);
    // EEXIST is the usual result once an earlier claim has made the directory.
    if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
        throw InputError(archive_path.string(), "cannot claim product " + stored + " in " + dir.string() + ": " + reason());
    }
    const fs::path claim = dir / stored;
    const fs::path temp = dir / private_name(stored);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        throw InputError(archive_path.string(), "cannot claim product " + stored + " in " + dir.string() + ": " + reason());
    }
    const std::string text = archive + "\n";
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const int write_error = errno;
    ::close(fd);
    bool linked = written && ::link(temp.c_str(), claim.c_str()) == 0;
    const int link_error = errno;
    // Over NFS a link made on the server can be reported as failed (a
    // retried request): the private name's link count tells.
    struct stat st {};
    // A count of 2 means the temporary and the claim are the same file, so the link was made after
    // all.
    if (written && !linked && link_error != EEXIST && ::stat(temp.c_str(), &st) == 0 && st.st_nlink == 2) linked = true;
    ::unlink(temp.c_str());
    if (linked) return;
    if (!written || link_error != EEXIST) {
        // reason() reads errno, which the calls since the failure may have changed, so the failing
        // step's saved value is put back first.
        errno = written ? link_error : write_error;
        throw InputError(archive_path.string(), "cannot claim product " + stored + " in " + dir.string() + ": " + reason());
    }
    const std::string owner = claim_owner(claim);
    if (owner == archive) return;
    throw InputError(archive_path.string(),
                     "product " + stored + " is archive " + (owner.empty() ? "(unknown)" : owner) + "'s in " +
                         out_dir.string() + " (named by both; claimed in " + claim.string() + ")");
}

}  // namespace radar::batch
