/* A fault-injection library for the tests, preloaded into a program
 * (LD_PRELOAD): fsync, fdatasync, rename, renameat, renameat2 and linkat
 * fail with a chosen errno at the Nth call, or for the paths that hold a
 * given text, as on a disk that fails or fills up at that moment.  Every
 * other call goes through to the C library.  Chosen by the environment:
 *
 *   RADARCAST_FAULT_CALLS  the calls that may fail, separated by commas
 *                          ("fsync", "rename,renameat,linkat", ...)
 *   RADARCAST_FAULT_PATH   only calls whose path (either path of a rename
 *                          or link; the file an fsync'd descriptor names)
 *                          holds this text; any path when unset
 *   RADARCAST_FAULT_NTH    only the Nth of those calls (from 1); all when unset
 *   RADARCAST_FAULT_ERRNO  the error, a number or EIO, ENOSPC, EDQUOT,
 *                          EROFS, EXDEV, EPERM, EACCES (EIO when unset)
 *   RADARCAST_FAULT_LOG    a file each intercepted call is appended to:
 *                          "<call> <path>[ -> <path>] <n> <ok|failed>",
 *                          n counting the calls that may fail (0 for others)
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static atomic_long calls_seen;

static int named(const char* list, const char* call) {
    const size_t n = strlen(call);
    for (const char* p = list; p != NULL && *p != '\0';) {
        const char* end = strchr(p, ',');
        const size_t len = end ? (size_t)(end - p) : strlen(p);
        if (len == n && strncmp(p, call, n) == 0) return 1;
        p = end ? end + 1 : NULL;
    }
    return 0;
}

static int chosen_errno(void) {
    static const struct {
        const char* name;
        int value;
    } names[] = {{"EIO", EIO},     {"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT}, {"EROFS", EROFS},
                 {"EXDEV", EXDEV}, {"EPERM", EPERM},   {"EACCES", EACCES}};
    const char* e = getenv("RADARCAST_FAULT_ERRNO");
    if (e == NULL || *e == '\0') return EIO;
    for (size_t n = 0; n < sizeof names / sizeof names[0]; ++n) {
        if (strcmp(e, names[n].name) == 0) return names[n].value;
    }
    const int v = atoi(e);
    return v > 0 ? v : EIO;
}

static void log_call(const char* call, const char* a, const char* b, long number, int failed) {
    const char* log = getenv("RADARCAST_FAULT_LOG");
    if (log == NULL || *log == '\0') return;
    char line[8400];
    const int n = snprintf(line, sizeof line, "%s %s%s%s %ld %s\n", call, a ? a : "-", b ? " -> " : "", b ? b : "",
                           number, failed ? "failed" : "ok");
    if (n <= 0) return;
    const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    /* One write with O_APPEND: lines of several threads do not mix. */
    ssize_t ignored = write(fd, line, (size_t)n < sizeof line ? (size_t)n : sizeof line - 1);
    (void)ignored;
    close(fd);
}

/* Whether this call fails; logs it either way.  Sets errno when it does. */
static int fails(const char* call, const char* a, const char* b) {
    const char* calls = getenv("RADARCAST_FAULT_CALLS");
    const char* path = getenv("RADARCAST_FAULT_PATH");
    long number = 0;
    int fail = 0;
    const int saved = errno;
    if (calls != NULL && named(calls, call) &&
        (path == NULL || *path == '\0' || (a && strstr(a, path)) || (b && strstr(b, path)))) {
        number = atomic_fetch_add(&calls_seen, 1) + 1;
        const char* nth = getenv("RADARCAST_FAULT_NTH");
        fail = nth == NULL || *nth == '\0' || atol(nth) == number;
    }
    log_call(call, a, b, number, fail);
    errno = fail ? chosen_errno() : saved;
    return fail;
}

/* The file a descriptor names, for fsync's path. */
static const char* fd_path(int fd, char* buf, size_t size) {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, buf, size - 1);
    if (n < 0) return "?";
    buf[n] = '\0';
    return buf;
}

typedef int (*fd_fn)(int);
typedef int (*rename_fn)(const char*, const char*);
typedef int (*renameat_fn)(int, const char*, int, const char*);
typedef int (*renameat2_fn)(int, const char*, int, const char*, unsigned);
typedef int (*linkat_fn)(int, const char*, int, const char*, int);

/* The C library's function of that name (copied, as ISO C has no cast
 * from an object pointer to a function pointer). */
#define NEXT(fn, type, name)                  \
    type fn;                                  \
    do {                                      \
        void* sym_ = dlsym(RTLD_NEXT, name);  \
        memcpy(&fn, &sym_, sizeof fn);        \
    } while (0)

int fsync(int fd) {
    char buf[4096];
    if (fails("fsync", fd_path(fd, buf, sizeof buf), NULL)) return -1;
    NEXT(next, fd_fn, "fsync");
    return next(fd);
}

int fdatasync(int fd) {
    char buf[4096];
    if (fails("fdatasync", fd_path(fd, buf, sizeof buf), NULL)) return -1;
    NEXT(next, fd_fn, "fdatasync");
    return next(fd);
}

int rename(const char* from, const char* to) {
    if (fails("rename", from, to)) return -1;
    NEXT(next, rename_fn, "rename");
    return next(from, to);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
    if (fails("renameat", from, to)) return -1;
    NEXT(next, renameat_fn, "renameat");
    return next(from_dir, from, to_dir, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
    if (fails("renameat2", from, to)) return -1;
    NEXT(next, renameat2_fn, "renameat2");
    return next(from_dir, from, to_dir, to, flags);
}

int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
    /* An unnamed file is linked from /proc/self/fd/N: the path shown is the file's. */
    char buf[4096];
    const char* shown = from;
    if (strncmp(from, "/proc/self/fd/", 14) == 0) shown = fd_path(atoi(from + 14), buf, sizeof buf);
    if (fails("linkat", shown, to)) return -1;
    NEXT(next, linkat_fn, "linkat");
    return next(from_dir, from, to_dir, to, flags);
}
