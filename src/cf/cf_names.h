#pragma once
// Attribute names in a CF copy.  CF names begin with a letter and hold only
// letters, digits and underscores; the settings attributes of a volume
// product are long descriptive texts with blanks and punctuation, so each
// gets a CF-valid name from one table.
#include <span>
#include <string>
#include <string_view>

namespace radar {

struct SettingsName {
    const char* original;  // as the volume product writes it
    const char* cf;        // as the CF copy writes it
};

// Every settings attribute a volume product can carry, in the order of the
// settings file.
std::span<const SettingsName> settings_names();

// A letter first, then letters, digits and underscores only.
bool is_cf_name(std::string_view name);

// The CF copy's name for a global attribute of a product other than its 38
// header attributes (which are CF-valid and keep their names): the settings
// table's name; for a name not in the table, the name itself when it is
// CF-valid, otherwise the name in lower case with every run of characters
// other than letters and digits made one underscore, without leading or
// trailing underscores, and "x_" in front when it would not begin with a
// letter.
std::string cf_attribute_name(std::string_view original);

}  // namespace radar
