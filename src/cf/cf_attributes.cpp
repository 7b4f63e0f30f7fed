/*
 * Writes a copy's global attributes from one carried list in two steps. put_copy_identity folds
 * the list's text history entries into a single attribute, and put_carried_attributes writes the
 * rest. The second step reads the names already on the file, so it must run after the attributes
 * whose names should win.
 */
#include "cf/cf_attributes.h"

#include <set>

#include "cf/cf_names.h"

namespace radar {

namespace {

// A numeric attribute called history does not count and is carried like any other.
bool is_history(const ProductAttribute& a) { return a.name == "history" && a.type == NC_CHAR; }

}  // namespace

void put_copy_identity(NcFile& nc, const std::string& title, const CfOptions& options,
                       std::span<const ProductAttribute> carried) {
    std::string history = options.history;
    for (const auto& a : carried) {
        if (is_history(a)) history += "\n" + a.text;
    }
    nc.put_att_text(NC_GLOBAL, "Conventions", kCfConventions);
    nc.put_att_text(NC_GLOBAL, "title", title);
    nc.put_att_text(NC_GLOBAL, "source", options.source);
    nc.put_att_text(NC_GLOBAL, "history", history);
}

void put_carried_attributes(NcFile& nc, std::span<const ProductAttribute> carried) {
    std::set<std::string> taken;
    for (const NcAtt& a : nc.atts(NC_GLOBAL)) taken.insert(a.name);
    for (const auto& a : carried) {
        if (is_history(a)) continue;
        const std::string base = cf_attribute_name(a.name);
        std::string name = base;
        // With "gain" and "gain_2" taken, another "gain" becomes "gain_3": the suffix goes on the
        // base each time, so suffixes do not stack.
        for (int n = 2; taken.count(name); ++n) name = base + "_" + std::to_string(n);
        taken.insert(name);
        if (a.type == NC_CHAR) {
            nc.put_att_text(NC_GLOBAL, name, a.text);
        } else {
            nc.put_att_numbers(NC_GLOBAL, name, a.type, a.numbers);
        }
    }
}

}  // namespace radar
