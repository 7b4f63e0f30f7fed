#pragma once
// cfcast's run: for every product named on the command line, read it, and
// write its CF copy beside it (NAME_cf.nc) or where -o says.
#include <ctime>
#include <filesystem>
#include <ostream>
#include <span>
#include <string>

#include "naming/product_names.h"

namespace radar {

// cf_copy_path, the copy's name (NAME_cf.nc beside NAME.nc), is one of the
// naming rules the batch runner shares.

// "<time>: <command line>" for the copies' history: the time in UTC as
// YYYY-MM-DDTHH:MM:SSZ, the words quoted for a POSIX shell where they need it.
std::string history_line(std::span<const std::string> command, std::time_t when);

// Runs with the arguments after the program name.  The copies' names go to
// `out`, failures to `err` ("cfcast: <file>: <what is wrong>").  Returns the
// exit status: 0 when every product was copied, 1 when any was refused or
// its copy could not be written (the others are still copied), 2 for a
// command line that does not parse (one usage line on `err`).
int run_cfcast(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace radar
