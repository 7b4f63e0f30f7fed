/*
 * Turns exceptions into single printable lines and counts what a run produced. The texts are built
 * by rethrowing the exception in hand and sorting it by type; FailureReport writes them as
 * failures happen, and guarded_main uses the same path for whatever escapes the program's body.
 */
#include "files/errors.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>

#include "files/atomic_file.h"
#include "text/lines.h"

namespace radar {

std::string error_line(const std::string& prog, const FileError& e) {
    // Names and values from files may hold control bytes: shown, never sent
    // raw to a terminal.
    return prog + ": " + visible(e.file()) + ": " + visible(e.what());
}

// The bare throw raises the current exception again, and with none being handled it ends the
// program. FileError must be caught before std::exception, its base, or the file name would be
// lost.
std::string failure_text() {
    try {
        throw;
    } catch (const FileError& e) {
        return visible(e.file()) + ": " + visible(e.what());
    } catch (const std::bad_alloc&) {
        return "not enough memory";
    } catch (const std::exception& e) {
        return visible(e.what());
    } catch (...) {
        return "unexpected failure";
    }
}

std::string failure_line(const std::string& prog, const std::string& file) {
    try {
        throw;
    } catch (const FileError& e) {
        return error_line(prog, e);
    } catch (...) {
        return prog + ": " + (file.empty() ? std::string() : visible(file) + ": ") + failure_text();
    }
}

void check_written(std::ostream& out, const std::string& name) {
    // Cleared so that an errno left by some earlier call is not given as the reason. If the stream
    // had failed before this flush, errno can stay 0 and the message is just "cannot write".
    errno = 0;
    out.flush();
    if (out) return;
    // Copied at once, since building the string may change errno.
    const int saved = errno;
    std::string why = "cannot write";
    if (saved != 0) why += std::string(": ") + std::strerror(saved);
    throw OutputError(name, why);
}

void FailureReport::warn(const FileError& e) {
    out_.flush();
    err_ << error_line(prog_, e) << '\n';
    err_.flush();
}

void FailureReport::report(const FileError& e) {
    failed_ = true;
    out_.flush();
    err_ << error_line(prog_, e) << '\n';
    err_.flush();
}

void FailureReport::product_failed(const ProductError& e) {
    ++products_failed_;
    report(e);
}

std::string FailureReport::summary(double seconds) const {
    // Only 1 takes the singular: "1 product written, 0 products failed".
    const auto count = [](int n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    char time[32];
    std::snprintf(time, sizeof time, "%.2f s", seconds);
    return prog_ + ": " + count(analyses_read_, "analysis", "analyses") + " read, " +
           count(products_written_, "product", "products") + " written, " +
           count(products_failed_, "product", "products") + " failed, " + time;
}

int FailureReport::stopped(const FileError& e) {
    report(e);
    return 1;
}

int guarded_main(const char* prog, const std::function<int()>& body) {
    // With the signal ignored, a write to a closed pipe fails with EPIPE and check_written can
    // report it.
    std::signal(SIGPIPE, SIG_IGN);
    install_cleanup_handlers();
    int status = 1;
    try {
        status = body();
        // A run that failed has said so already, standard output included.
        if (status == 0) check_written(std::cout, "standard output");
    } catch (...) {
        std::cerr << failure_line(prog, "") << '\n';
        return 1;
    }
    return status;
}

}  // namespace radar
