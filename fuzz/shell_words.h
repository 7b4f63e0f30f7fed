#pragma once
// The fuzz targets' own rule for the words the script writers copy into
// shell scripts, written apart from theirs: letters, digits, '.', '_', '+'
// and '-' (and '/' in the program directory) are all the shell takes
// literally in every position.
#include "scripts/script_words.h"

namespace radar::fuzzing {

inline bool literal_for_the_shell(char c, scripts::WordKind kind) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    if (c == '.' || c == '_' || c == '+' || c == '-') return true;
    return c == '/' && kind == scripts::WordKind::program_dir;
}

}  // namespace radar::fuzzing
