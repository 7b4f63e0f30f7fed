/*
 * Makes a CF copy as an extra step after a product and turns a file error in it into a report
 * entry, so that the caller goes on with its next product. Both writers derive the copy's name
 * from the product's, hand the work to a copy writer and print their line once that has returned.
 * One works from a description in memory, the other opens the product's file again.
 */
#include "cf/copy_beside.h"

#include <ctime>

#include "cf/cfcast.h"
#include "cf/display_copy.h"
#include "version.h"

namespace radar {

CfOptions cf_options_for(const std::string& program, int deflate, std::span<const std::string> command) {
    CfOptions options;
    options.deflate = deflate;
    options.source = program + " " + RADARCAST_VERSION;
    options.history = history_line(command, std::time(nullptr));
    return options;
}

void write_copy_beside(const ProductDescription& product, const CfOptions& options,
                       const std::filesystem::path& product_path, const std::string& product_name,
                       FailureReport& report, std::ostream& out, CommitBatch* commits) {
    const std::string copy_name = cf_copy_path(product_name).string();
    try {
        write_cf_copy(product, options, cf_copy_path(product_path), copy_name, {commits, &report});
    } catch (const FileError& e) {
        // Whatever kind: a copy's failure never stops the run.
        report.product_failed(ProductError(e.file(), e.what()));
        return;
    }
    // With a batch the copy still waits for its name, so it is not counted here; the batch was
    // given `report` along with it.
    if (commits == nullptr) report.product_written();
    out << product_name << " -> " << copy_name << '\n';
}

void write_display_copy_beside(const std::filesystem::path& file, const std::string& product_name,
                               const CfOptions& options, const std::filesystem::path& dir, CommitBatch& commits,
                               FailureReport& report, std::ostream& out, const StoredWindRow& rows) {
    const std::string copy_name = cf_copy_path(product_name).string();
    try {
        const NcFile product = NcFile::open_for_reading(file, product_name);
        write_display_copy(product, options, dir / copy_name, copy_name, {&commits, &report}, rows);
    } catch (const InputError& e) {
        // What failed is the copy, so it is reported under the copy's name, with the product's
        // trouble as the reason.
        report.product_failed(ProductError(copy_name, std::string("the product does not read back: ") + e.what()));
        return;
    } catch (const FileError& e) {
        report.product_failed(ProductError(e.file(), e.what()));
        return;
    }
    out << product_name << " -> " << copy_name << '\n';
}

}  // namespace radar
