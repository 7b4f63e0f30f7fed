#pragma once
// Expectations on thrown errors: the kind, the file it names and a piece of
// its message, in one line instead of a hand-written try/catch.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "files/errors.h"

namespace radar::testing {

// The exception of kind E that `f` throws; nothing (and a failure recorded
// at `file`:`line`) when it returns or throws something else.
template <typename E, typename F>
std::optional<E> thrown(F&& f, const char* file, int line) {
    try {
        std::forward<F>(f)();
    } catch (const E& e) {
        return e;
    } catch (const std::exception& e) {
        ADD_FAILURE_AT(file, line) << "threw another kind of error: " << e.what();
        return std::nullopt;
    }
    ADD_FAILURE_AT(file, line) << "threw nothing";
    return std::nullopt;
}

template <typename E>
void expect_message(const std::optional<E>& e, const std::string& fragment, const char* file, int line) {
    if (e && std::string(e->what()).find(fragment) == std::string::npos) {
        ADD_FAILURE_AT(file, line) << "message \"" << e->what() << "\" lacks \"" << fragment << '"';
    }
}

template <typename E>
void expect_file(const std::optional<E>& e, const std::string& name, const char* file, int line) {
    if (e && e->file() != name) ADD_FAILURE_AT(file, line) << "names \"" << e->file() << "\", not \"" << name << '"';
}

}  // namespace radar::testing

// `statement` throws an E whose message holds `fragment`.
#define EXPECT_THROW_MSG(statement, E, fragment)                                                               \
    ::radar::testing::expect_message(::radar::testing::thrown<E>([&] { statement; }, __FILE__, __LINE__),     \
                                     (fragment), __FILE__, __LINE__)

// `statement` throws an E (a FileError kind) naming `name`, with `fragment`
// in its message.
#define EXPECT_FILE_ERROR(statement, E, name, fragment)                                                   \
    do {                                                                                                  \
        const auto caught_ = ::radar::testing::thrown<E>([&] { statement; }, __FILE__, __LINE__);         \
        ::radar::testing::expect_file(caught_, (name), __FILE__, __LINE__);                               \
        ::radar::testing::expect_message(caught_, (fragment), __FILE__, __LINE__);                        \
    } while (false)
