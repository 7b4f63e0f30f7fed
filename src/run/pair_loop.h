#pragma once
// The run loop both converters share: the two lists walked in step, one pair
// of names at a time, each pair converted and its products named together
// before the next is read; the failures sorted by what they mean for the run
// (a product abandoned, the run stopped) and the summary line at the end.
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "files/commit_batch.h"
#include "files/errors.h"
#include "run/options.h"

namespace radar {

// One pair of list lines, as 80-character fields; `line` is their line number.
struct ListedPair {
    const std::string& input;
    const std::string& output;
    long line;
};

struct PairLoop {
    const char* program;      // "volcast": the name in messages and the summary
    const char* input_list;   // "infiles"
    const char* output_list;  // "outfiles"
    // What the run prints before it opens the lists; may be empty.
    std::function<void(std::ostream& out)> start;
    // What follows reading an input name, before its output name is read
    // (the line a pair begins with); may be empty.
    std::function<void(const std::string& input, std::ostream& out)> input_read;
    // Converts one pair.  Throws ProductError when this pair's products
    // cannot be made (the run goes on), InputError or OutputError when the
    // run must stop.  Products given to `commits` are named after the call.
    std::function<void(const ListedPair& pair, FailureReport& report, CommitBatch& commits, std::ostream& out)>
        convert;
};

// Runs the loop in `dir`; returns the exit status (0, or 1 when a product
// failed or the run stopped), with the summary on `err` when `settings` asks.
int run_pair_loop(const PairLoop& loop, const std::filesystem::path& dir, const RunSettings& settings,
                  std::ostream& out, std::ostream& err);

}  // namespace radar
