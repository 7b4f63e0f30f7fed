#include "scripts/script_words.h"

#include <cstdio>

#include "files/errors.h"
#include "text/fields.h"

namespace radar::scripts {

namespace {

bool allowed(char c, WordKind kind) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    if (c == '.' || c == '_' || c == '+' || c == '-') return true;
    return c == '/' && kind == WordKind::program_dir;
}

// A printable character as itself in quotes; a control or non-ASCII byte by
// its code, so that a carriage return or a tab is visible in the message.
std::string show(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f) return std::string("'") + c + "'";
    char code[16];
    std::snprintf(code, sizeof code, "byte 0x%02x", static_cast<unsigned>(byte));
    return code;
}

}  // namespace

std::size_t word_width(WordKind kind) {
    switch (kind) {
        case WordKind::archive_name: return 27;
        case WordKind::base_name: return 13;
        case WordKind::program_dir: return 80;
    }
    return 0;
}

std::string_view word_label(WordKind kind) {
    switch (kind) {
        case WordKind::archive_name: return "archive name";
        case WordKind::base_name: return "base name";
        case WordKind::program_dir: return "program directory";
    }
    return "word";
}

std::string cut_word(std::string_view raw, WordKind kind) {
    return std::string(trim_trailing_blanks(raw.substr(0, word_width(kind))));
}

std::optional<std::string> word_fault(std::string_view word, WordKind kind) {
    if (word.empty()) return std::string(word_label(kind)) + " is empty";
    // A name that begins with '-' would be read as an option by gunzip.
    if (word[0] == '-' && kind != WordKind::program_dir) {
        return std::string(word_label(kind)) + " begins with '-', which a command would take for an option";
    }
    for (char c : word) {
        if (!allowed(c, kind)) {
            return std::string(word_label(kind)) + " holds a character not allowed in a script: " + show(c);
        }
    }
    return std::nullopt;
}

std::string list_word(std::string_view raw, WordKind kind, const std::string& list_name, std::size_t line_no) {
    std::string word = cut_word(raw, kind);
    if (auto fault = word_fault(word, kind)) {
        throw InputError(list_name, "line " + std::to_string(line_no) + ": " + *fault);
    }
    return word;
}

}  // namespace radar::scripts
