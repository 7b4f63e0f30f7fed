// The season's vortex table assembled from per-archive parts, on any bytes:
// the input cut in two at its first byte's value, each half a part.  Nothing
// may escape; the table holds one header and reads back as CSV without a
// fault, and assembling it again as one part gives it unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "season/season_files.h"
#include "season/vortex_parts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace radar::season;
    const std::string_view text = radar::fuzzing::as_text(data, size);
    const std::size_t cut = text.empty() ? 0 : static_cast<unsigned char>(text[0]) % text.size();
    const std::string first(text.substr(0, cut)), second(text.substr(cut));
    const VortexTable table = assemble_vortex_table({{"b", first, "b.csv"}, {"a", second, "a.csv"}});
    if (table.text.empty()) return 0;
    const auto back = parse_csv(table.text, "vortex.csv");
    FUZZ_CHECK(back.faults.empty());
    std::size_t lines = 0;
    for (const auto& [archive, products] : table.products) lines += products.size();
    FUZZ_CHECK(back.rows.size() >= lines);  // rows without a product field are kept, not counted
    const VortexTable again = assemble_vortex_table({{"x", table.text, "x.csv"}});
    if (table.text.size() <= kMaxVortexPartBytes) FUZZ_CHECK(again.text == table.text);
    return 0;
}
