#include "cf/copy_beside.h"

#include <ctime>

#include "cf/cfcast.h"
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
                       FailureReport& report, std::ostream& out) {
    const std::string copy_name = cf_copy_path(product_name).string();
    try {
        write_cf_copy(product, options, cf_copy_path(product_path), copy_name);
    } catch (const FileError& e) {
        // Whatever kind: a copy's failure never stops the run.
        report.product_failed(ProductError(e.file(), e.what()));
        return;
    }
    report.product_written();
    out << product_name << " -> " << copy_name << '\n';
}

}  // namespace radar
