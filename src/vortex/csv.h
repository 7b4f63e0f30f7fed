#pragma once
// The season's table: one line of scalars per analysis, after a header line.
#include <string>

#include "vortex/input.h"
#include "vortex/structure.h"

namespace radar::vortex {

// The header line, without its line end.
std::string csv_header();

// The line of one product, without its line end: the product as named, its
// storm, flight and time (ISO 8601 UTC), the scalars of `s` and the place
// of its level's centre; missing values are empty fields.
std::string csv_line(const std::string& product, const Analysis& a, const Summary& s);

// A field as RFC 4180 writes it: quoted when it holds a comma, a quote or a
// line end (quotes doubled inside).
std::string csv_field(const std::string& text);

}  // namespace radar::vortex
