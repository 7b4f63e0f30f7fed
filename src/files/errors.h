#pragma once
// How failures travel, in every program.
//
// A failure is thrown as one of the FileError kinds below, carrying the file
// it concerns and what is wrong, and is caught only where its meaning for the
// run is decided:
//  - InputError: input that cannot be read as its format says.  The run
//    stops (no further analyses are converted) with exit status 1.
//  - OutputError: an output the run cannot go on without (its diagnostics
//    on standard output).  The run stops with exit status 1.
//  - ProductError: one product cannot be written.  That product is abandoned
//    (nothing is left under its name), the run goes on, and it ends with exit
//    status 1.
// The run functions catch them and report through a FailureReport, which
// writes "prog: file: what" on the error stream.  Functions that only test
// whether a text is valid return std::optional instead, the caller deciding
// which error that is.  A broken precondition of a function (arrays of the
// wrong size handed in, calls out of order: a fault of the calling code, not
// of any input) throws std::logic_error or std::invalid_argument.
//
// Where a program goes on with its other inputs after one fails, its loop
// catches std::exception and writes failure_line(): the FileError's own line,
// or for anything else (std::bad_alloc, a library's exception, a broken
// precondition) the input it was working on and what was thrown.  Whatever
// escapes reaches guarded_main, which every main() goes through: one line on
// standard error and exit status 1.
//
// batchcast keeps what became of each archive as a value (its Status and
// problems, see batch/summary.h) because the outcome is a record written to
// the summary and read back by later runs; the texts in it are
// failure_text()'s.
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>

namespace radar {

class FileError : public std::runtime_error {
public:
    FileError(std::string file, const std::string& what)
        : std::runtime_error(what), file_(std::move(file)) {}
    const std::string& file() const { return file_; }

private:
    std::string file_;
};

class InputError : public FileError {
public:
    using FileError::FileError;
};

class OutputError : public FileError {
public:
    using FileError::FileError;
};

class ProductError : public FileError {
public:
    using FileError::FileError;
};

// "prog: file: what" — the one line a failure puts on standard error.
std::string error_line(const std::string& prog, const FileError& e);

// The line for the exception being handled; call only inside a catch block.
// A FileError names its own file; anything else is put to `file` (left out
// when empty).  std::bad_alloc reads "not enough memory".
std::string failure_line(const std::string& prog, const std::string& file);
// What the exception being handled says, without program or file: a
// FileError's "file: what", otherwise as failure_line.
std::string failure_text();

// Flushes `out` and throws OutputError naming `name` when it did not take
// everything written to it (a full disk, a closed pipe).
void check_written(std::ostream& out, const std::string& name);

// The failures of one run and the exit status they make.  Each is reported
// at once, after the diagnostics written so far have been flushed, so that a
// terminal shows it where it happened.
class FailureReport {
public:
    FailureReport(std::string prog, std::ostream& out, std::ostream& err)
        : prog_(std::move(prog)), out_(out), err_(err) {}

    // A product that was abandoned; the run goes on.
    void product_failed(const ProductError& e);
    // A fault that changes nothing of the run's outcome (an optional input
    // that cannot be read): the line is written, the status stays.
    void warn(const FileError& e);
    // The failure that stops the run; returns the exit status, 1.
    int stopped(const FileError& e);
    // 0 when nothing failed, otherwise 1.
    int status() const { return failed_ ? 1 : 0; }
    int products_failed() const { return products_failed_; }

    // What the run did, for its summary.
    void analysis_read() { ++analyses_read_; }
    void product_written() { ++products_written_; }
    int analyses_read() const { return analyses_read_; }
    int products_written() const { return products_written_; }
    // "prog: N analyses read, N products written, N products failed, S s".
    std::string summary(double seconds) const;

private:
    void report(const FileError& e);
    std::string prog_;
    std::ostream& out_;
    std::ostream& err_;
    bool failed_ = false;
    int products_failed_ = 0;
    int analyses_read_ = 0;
    int products_written_ = 0;
};

// What every main() returns: runs `body` (the program's work, giving its exit
// status), turns anything it throws into one line on standard error and exit
// status 1, and checks that standard output took every line written to it.
// A closed pipe on standard output is then a write error, not a signal.
int guarded_main(const char* prog, const std::function<int()>& body);

}  // namespace radar
