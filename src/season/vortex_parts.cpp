/*
 * Merges the CSV parts into one table text. Parts are taken in order of archive name, parsed by
 * parse_csv, checked against the header of the first one that yields a record, and written back
 * through csv_line. What is refused goes into the table's fault list, so a bad part or line does
 * not hold up the rest.
 */
#include "season/vortex_parts.h"

#include <algorithm>

#include "season/season_files.h"

namespace radar::season {

std::string csv_line(const std::vector<std::string>& fields) {
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += ',';
        const std::string& f = fields[i];
        // A field such as a"b needs quoting and comes out as "a""b"; one without these four
        // characters is copied bare.
        if (f.find_first_of(",\"\r\n") == std::string::npos) {
            out += f;
            continue;
        }
        out += '"';
        for (const char c : f) {
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
    }
    return out + "\n";
}

VortexTable assemble_vortex_table(std::vector<VortexPart> parts) {
    // The order also decides whose header the later parts are compared with. `parts` is a copy, so
    // the caller's order is untouched.
    std::sort(parts.begin(), parts.end(), [](const VortexPart& a, const VortexPart& b) { return a.archive < b.archive; });
    VortexTable table;
    std::vector<std::string> header;
    std::string lines;
    for (const VortexPart& part : parts) {
        if (part.text.size() > kMaxVortexPartBytes) {
            table.faults.emplace_back(part.file, "larger than a part of the vortex table may be");
            continue;
        }
        ReadRows<CsvRecord> records = parse_csv(part.text, part.file);
        for (InputError& f : records.faults) table.faults.push_back(std::move(f));
        if (records.rows.empty()) continue;  // nothing but faults, or empty
        const std::vector<std::string>& own = records.rows.front().fields;
        if (header.empty()) {
            header = own;
        } else if (own != header) {
            table.faults.emplace_back(part.file, "its header differs from the vortex table's: left out");
            continue;
        }
        // Creates the entry even when the part holds only a header, so such an archive appears
        // with an empty list.
        std::vector<std::string>& products = table.products[part.archive];
        for (std::size_t r = 1; r < records.rows.size(); ++r) {
            const CsvRecord& rec = records.rows[r];
            // Only longer records are refused; a shorter one is passed on with the fields it has.
            if (rec.fields.size() > header.size()) {
                table.faults.emplace_back(part.file, "line " + std::to_string(rec.line) + ": more fields than its header");
                continue;
            }
            lines += csv_line(rec.fields);
            if (!rec.fields.empty()) products.push_back(rec.fields.front());
        }
    }
    if (!header.empty()) table.text = csv_line(header) + lines;
    return table;
}

}  // namespace radar::season
