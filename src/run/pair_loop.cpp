/*
 * Drives a conversion run from two parallel name lists and turns what happened into an exit
 * status. Each turn takes an input name, then an output name, calls the conversion, and settles
 * the products it handed over. A ProductError ends only its own pair, while other file errors
 * leave the loop. The returns share one closure, so the optional summary is written for a stopped
 * run as well as a finished one.
 */
#include "run/pair_loop.h"

#include <chrono>

#include "files/list_file.h"
#include "run/listing.h"

namespace radar {

namespace {

constexpr std::size_t kNameField = 80;

}  // namespace

int run_pair_loop(const PairLoop& loop, const std::filesystem::path& dir, const RunSettings& settings,
                  std::ostream& out, std::ostream& err) {
    const auto start = std::chrono::steady_clock::now();
    FailureReport report(loop.program, out, err);
    const auto finish = [&](int status) {
        if (settings.summary) {
            err << report.summary(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count())
                << '\n';
        }
        return status;
    };
    try {
        // Calling an empty std::function throws, so the optional hooks are tested first; `convert`
        // is called untested and must be set.
        if (loop.start) loop.start(out);
        ListFile inputs(dir / loop.input_list);
        ListFile outputs(dir / loop.output_list);
        // The products of an analysis are named together once all are
        // made, before the next analysis is read.
        CommitBatch commits;
        for (;;) {
            const auto input = inputs.next_field(kNameField);
            if (!input) break;
            if (loop.input_read) loop.input_read(*input, out);
            const auto output = outputs.next_field(kNameField);
            if (!output) {
                report.warn(unconverted_warning(*input, inputs, outputs));
                break;
            }
            try {
                loop.convert({*input, *output, inputs.line_number()}, report, commits, out);
            } catch (const ProductError& e) {
                report.product_failed(e);
            } catch (const FileError&) {
                // The run stops: what this pair completed is still named.
                commits.settle();
                throw;
            }
            commits.settle();
            check_written(out, "standard output");
        }
        // Covers text printed with no completed pair after it, such as the output of `start` when
        // the input list is empty.
        check_written(out, "standard output");
    } catch (const InputError& e) {
        return finish(report.stopped(e));
    } catch (const OutputError& e) {
        return finish(report.stopped(e));
    }
    return finish(report.status());
}

}  // namespace radar
