#pragma once
// The lines every classic product opens with: the sizes line, the
// library-constant lines, the create line, and the dimensions defined with
// their lines.
#include <array>
#include <cstddef>
#include <ostream>
#include <string>

#include "analysis/header.h"
#include "nc/nc_file.h"

namespace radar {

// The opening lines of a classic product, which differ only in how they name
// the product's format.
struct Preamble {
    const char* format_label;   // the fifth library-constant line's label
    int format;                 // and its value
    const char* created_label;  // the format line printed again once the file is created
};

// Before the file is created: "IMAX,JMAX,KMAX = " and the five
// library-constant lines.
void print_preamble(std::ostream& out, const Header& h, const Preamble& p);

// Once it is created: the format line again and "CREATE,ISTAT,NCID = ".
void print_created(std::ostream& out, const NcFile& nc, const Preamble& p);

// Defines the four dimensions in order, each followed by its line
// "IDIMn,ISTAT = " with the status; returns their ids.
struct Dimension {
    const char* name;
    std::size_t length;
};
std::array<int, 4> define_dimensions(NcFile& nc, const std::array<Dimension, 4>& dims, std::ostream& out);

}  // namespace radar
