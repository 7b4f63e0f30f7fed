#pragma once
// The complete outputs of one step of a program (the products of one
// analysis), named together.  Each output has been started on its way to
// the disk as it was written; settle() waits for all of them to be flushed,
// then gives them their names in the order they were added and flushes each
// directory once.  Flushing one file and naming it before the next is made
// would make every later file's creation wait for the filesystem's journal
// to commit the first.
//
// Each output's outcome (written, or the ProductError of a failed flush or
// rename) goes to its FailureReport, in order.  A program settles before it
// reads its next input (an input may be an output of the step before) and
// before it ends.
#include <vector>

#include "files/atomic_file.h"
#include "files/errors.h"

namespace radar {

class CommitBatch {
public:
    CommitBatch() = default;
    // Names what is still waiting (its outcomes are then not reported: only
    // an exception leaves a batch unsettled).
    ~CommitBatch();
    CommitBatch(const CommitBatch&) = delete;
    CommitBatch& operator=(const CommitBatch&) = delete;

    // Takes a complete output, to be named after the ones before it.
    void add(AtomicFile file, FailureReport& report);
    // Flushes and names every output added, reporting each outcome in order;
    // returns how many failed.
    int settle();

private:
    struct Entry {
        AtomicFile file;
        FailureReport* report;
    };
    std::vector<Entry> entries_;
};

}  // namespace radar
