// cfcast's readers of products from outside on any file: the checked open,
// the volume and profile product reader and the display product reader,
// each followed by the copy when the file reads as a product.  A file that
// is not one is refused with an InputError; a copy that is written holds
// the product's time; nothing else may escape.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "cf/cf_writer.h"
#include "cf/display_copy.h"
#include "cf/product_reader.h"
#include "files/errors.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace radar;
    const auto path = fuzzing::input_file("product.nc", data, size);
    const auto copy = fuzzing::scratch_dir() / "copy.nc";
    CfOptions options;
    options.source = "fuzz";
    options.history = "fuzz";
    try {
        NcFile nc = NcFile::open_for_reading(path, "product.nc");
        if (has_display_dimensions(nc)) {
            write_display_copy(nc, options, copy, "copy.nc");
        } else {
            const ProductFile product = read_product(std::move(nc));
            write_cf_copy(product.description(), options, copy, "copy.nc");
        }
    } catch (const FileError&) {
        // Refused (InputError), or a copy that could not be written: nothing
        // is left under the copy's name.
        FUZZ_CHECK(!std::filesystem::exists(copy));
        return 0;
    }
    FUZZ_CHECK(NcFile::open_for_reading(copy, "copy.nc").find_var("time").has_value());
    std::filesystem::remove(copy);
    return 0;
}
