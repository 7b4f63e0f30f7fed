#pragma once
// Whether an analysis may enter a composite: 1 unless a `summary` file in the
// working directory disagrees with the header (another flight, no acceptance
// mark, or other start or end times).
#include <filesystem>
#include <ostream>

#include "analysis/header.h"

namespace radar {

inline constexpr const char* kSummaryFile = "summary";

// Prints the check's diagnostic lines and returns INCLUDEINCOMPOSITE.
// Throws InputError for a summary with fewer than 16 lines or a bad time.
int composite_check(const Header& h, const std::filesystem::path& dir, std::ostream& out);

}  // namespace radar
