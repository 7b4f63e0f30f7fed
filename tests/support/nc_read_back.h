/*
 * Opens a netCDF file read-only and answers questions about its variables, dimensions and
 * attributes by name, sizing every data buffer from the variable's dimensions before reading.
 * Failed library calls become exceptions that say what was asked, except in has_var and has_att,
 * where a failed lookup is the answer. Attributes come back as plain values that a test compares
 * with ones it builds through text_att, int_att and float_att. The other half goes through a
 * shell: run_command collects the output, ncdump insists on success, and expect_golden_layout
 * compares the dump with a stored text or rewrites that text.
 */
#pragma once
// Reading products back for the tests, independently of the writers: the
// netCDF-C API directly, and the `ncdump` program as a real client.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace radar::testing {

// One attribute as stored: its name, type and value (texts in `text`,
// numbers converted exactly to double in `numbers`).
struct StoredAttribute {
    std::string name;
    nc_type type = NC_NAT;
    std::string text;
    std::vector<double> numbers;

    // The type takes part in the comparison, so an int 5 and a float 5 differ although both hold
    // 5.0 in `numbers`. A NaN value makes two attributes unequal, as NaN never equals itself.
    bool operator==(const StoredAttribute&) const = default;
};

// Types without a case here print as their number: NC_SHORT, which is 3, gives "type3".
inline std::string type_name(nc_type t) {
    switch (t) {
        case NC_CHAR: return "char";
        case NC_INT: return "int";
        case NC_FLOAT: return "float";
        case NC_DOUBLE: return "double";
        default: return "type" + std::to_string(t);
    }
}

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// StoredAttribute. Numbers appear with the stream's default six digits, so two unequal values can
// look alike in a failure message.
inline void PrintTo(const StoredAttribute& a, std::ostream* os) {
    *os << '"' << a.name << "\" " << type_name(a.type) << ' ';
    if (a.type == NC_CHAR) {
        *os << '"' << a.text << '"';
    } else {
        for (double v : a.numbers) *os << v << ' ';
    }
}

// Expected attributes, as a test spells them out.
inline StoredAttribute text_att(std::string name, std::string value) {
    return {std::move(name), NC_CHAR, std::move(value), {}};
}
inline StoredAttribute int_att(std::string name, int value) {
    return {std::move(name), NC_INT, {}, {static_cast<double>(value)}};
}
// The float is widened, not rounded to its decimal text, just as NcReader::attribute widens what
// it reads. A stored 0.1f therefore matches float_att(name, 0.1f) but not the double 0.1.
inline StoredAttribute float_att(std::string name, float value) {
    return {std::move(name), NC_FLOAT, {}, {static_cast<double>(value)}};
}

class NcReader {
public:
    explicit NcReader(const std::filesystem::path& path) {
        const int status = nc_open(path.c_str(), NC_NOWRITE, &ncid_);
        // The destructor does not run for an object whose constructor threw, so nc_close only gets
        // an id that was really opened.
        if (status != NC_NOERR) throw std::runtime_error(path.string() + ": " + nc_strerror(status));
    }
    ~NcReader() { nc_close(ncid_); }
    // The object owns the open id; a copy would close the same id a second time.
    NcReader(const NcReader&) = delete;
    NcReader& operator=(const NcReader&) = delete;

    int ncid() const { return ncid_; }

    int format() const {
        int f = 0;
        check(nc_inq_format(ncid_, &f), "format");
        return f;
    }

    int varid(const std::string& name) const {
        int id = -1;
        check(nc_inq_varid(ncid_, name.c_str(), &id), "variable " + name);
        return id;
    }
    // Asks the library directly instead of going through varid, which throws for a missing name.
    bool has_var(const std::string& name) const {
        int id = -1;
        return nc_inq_varid(ncid_, name.c_str(), &id) == NC_NOERR;
    }
    int nvars() const {
        int n = 0;
        check(nc_inq_nvars(ncid_, &n), "nvars");
        return n;
    }
    std::vector<std::string> var_names() const {
        std::vector<std::string> names;
        // Variable ids are 0 to nvars - 1, so the names come out in id order.
        for (int id = 0; id < nvars(); ++id) {
            // NC_MAX_NAME does not count the closing NUL, hence the extra character.
            char name[NC_MAX_NAME + 1] = {};
            check(nc_inq_varname(ncid_, id, name), "varname");
            names.emplace_back(name);
        }
        return names;
    }
    nc_type var_type(const std::string& name) const {
        nc_type t = NC_NAT;
        check(nc_inq_vartype(ncid_, varid(name), &t), "type of " + name);
        return t;
    }
    // Dimension names of a variable, slowest first.
    std::vector<std::string> var_dims(const std::string& name) const {
        const int id = varid(name);
        int ndims = 0;
        check(nc_inq_varndims(ncid_, id, &ndims), "ndims");
        // The ids are fetched into a buffer of exactly ndims entries; a scalar variable gives an
        // empty list, not an error.
        std::vector<int> dims(static_cast<std::size_t>(ndims));
        check(nc_inq_vardimid(ncid_, id, dims.data()), "dimids");
        std::vector<std::string> names;
        for (int d : dims) {
            char dn[NC_MAX_NAME + 1] = {};
            check(nc_inq_dimname(ncid_, d, dn), "dimname");
            names.emplace_back(dn);
        }
        return names;
    }
    std::size_t dim_length(const std::string& name) const {
        int id = -1;
        check(nc_inq_dimid(ncid_, name.c_str(), &id), "dimension " + name);
        // For an unlimited dimension this is the number of records written so far.
        std::size_t len = 0;
        check(nc_inq_dimlen(ncid_, id, &len), "dimlen");
        return len;
    }
    std::size_t var_size(const std::string& name) const {
        // Starting from 1 makes a scalar variable count as one value. Dimensions of 2, 3 and 4
        // give 24, and a dimension of length 0 gives 0.
        std::size_t n = 1;
        for (const auto& d : var_dims(name)) n *= dim_length(d);
        return n;
    }

    // The library converts from the stored type, and a value that does not fit a float makes the
    // read throw. The last dimension varies fastest: in a 2 by 3 variable, element (1, 2) is at 1
    // * 3 + 2 = 5.
    std::vector<float> floats(const std::string& name) const {
        std::vector<float> v(var_size(name));
        check(nc_get_var_float(ncid_, varid(name), v.data()), "read " + name);
        return v;
    }
    std::vector<double> doubles(const std::string& name) const {
        std::vector<double> v(var_size(name));
        check(nc_get_var_double(ncid_, varid(name), v.data()), "read " + name);
        return v;
    }
    std::vector<int> ints(const std::string& name) const {
        std::vector<int> v(var_size(name));
        check(nc_get_var_int(ncid_, varid(name), v.data()), "read " + name);
        return v;
    }

    // Attributes of a variable (NC_GLOBAL for the file's), in stored order.
    int natts(int varid) const {
        int n = 0;
        // The file's own attributes have a separate count call, as NC_GLOBAL is not the id of a
        // variable.
        if (varid == NC_GLOBAL) {
            check(nc_inq_natts(ncid_, &n), "natts");
        } else {
            check(nc_inq_varnatts(ncid_, varid, &n), "varnatts");
        }
        return n;
    }
    // `number` runs from 0 to natts - 1; it is turned into a name so that the overload below does
    // the reading.
    StoredAttribute attribute(int varid, int number) const {
        char name[NC_MAX_NAME + 1] = {};
        check(nc_inq_attname(ncid_, varid, number, name), "attname");
        return attribute(varid, std::string(name));
    }
    // The type and length are asked first, since they decide which read call is used and how large
    // its buffer must be.
    StoredAttribute attribute(int varid, const std::string& name) const {
        StoredAttribute a;
        a.name = name;
        std::size_t len = 0;
        check(nc_inq_att(ncid_, varid, name.c_str(), &a.type, &len), "attribute " + name);
        if (a.type == NC_CHAR) {
            // `len` counts the stored characters. A closing NUL is part of the text only if the
            // writer stored one, and then the text differs from the same text without it.
            a.text.assign(len, '\0');
            check(nc_get_att_text(ncid_, varid, name.c_str(), a.text.data()), "text " + name);
        } else if (a.type == NC_INT) {
            std::vector<int> v(len);
            check(nc_get_att_int(ncid_, varid, name.c_str(), v.data()), "int " + name);
            for (int x : v) a.numbers.push_back(static_cast<double>(x));
        } else if (a.type == NC_FLOAT) {
            std::vector<float> v(len);
            check(nc_get_att_float(ncid_, varid, name.c_str(), v.data()), "float " + name);
            for (float x : v) a.numbers.push_back(static_cast<double>(x));
        } else {
            // Doubles and the types not handled above are read through the library's conversion to
            // double; `type` still tells what was stored.
            a.numbers.resize(len);
            check(nc_get_att_double(ncid_, varid, name.c_str(), a.numbers.data()), "double " + name);
        }
        return a;
    }
    std::vector<StoredAttribute> attributes(int varid) const {
        std::vector<StoredAttribute> all;
        for (int n = 0; n < natts(varid); ++n) all.push_back(attribute(varid, n));
        return all;
    }
    bool has_att(int varid, const std::string& name) const {
        return nc_inq_attid(ncid_, varid, name.c_str(), nullptr) == NC_NOERR;
    }

private:
    void check(int status, const std::string& what) const {
        if (status != NC_NOERR) throw std::runtime_error(what + ": " + nc_strerror(status));
    }
    int ncid_ = -1;
};

// Runs a shell command and returns its standard output; `status` gets the
// exit status.
inline std::string run_command(const std::string& command, int& status) {
    std::string out;
    std::FILE* p = ::popen(command.c_str(), "r");
    if (p == nullptr) throw std::runtime_error("cannot run " + command);
    char buf[4096];
    // The pipe is read to its end before pclose, so a command with much output is not left blocked
    // on a full pipe.
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int raw = ::pclose(p);
    // A raw wait status is not an exit code: exit 1 arrives as 256 on Linux. -1 stands for an end
    // other than a normal exit.
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

inline std::string quoted(const std::filesystem::path& p) {
    std::string q = "'";
    for (char c : p.string()) {
        if (c == '\'') {
            // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one
            // added and the quote opened again: it's becomes 'it'\''s'.
            q += "'\\''";
        } else {
            q += c;
        }
    }
    return q + "'";
}

// `ncdump <options> <file>`; throws when ncdump fails.
inline std::string ncdump(const std::string& options, const std::filesystem::path& file) {
    int status = 0;
    // Standard error is joined to the output so that the exception can show the reason for a
    // failure.
    std::string out = run_command("ncdump " + options + " " + quoted(file) + " 2>&1", status);
    if (status != 0) throw std::runtime_error("ncdump " + options + " failed: " + out);
    return out;
}

// The layout of `file` (`ncdump -h`) compared with the golden file
// `dir/name`.  The dump names the dataset "product", not after the file, so
// that a golden file does not depend on the name a test gives its output.
//
// With RADARCAST_UPDATE_GOLDEN set in the environment the golden file is
// rewritten instead, and the test fails saying so: review the difference
// (git diff), then run the tests again without it.
inline void expect_golden_layout(const std::filesystem::path& file, const std::filesystem::path& dir,
                                 const std::string& name) {
    const std::string actual = ncdump("-h -n product", file);
    const auto path = dir / name;
    if (std::getenv("RADARCAST_UPDATE_GOLDEN") != nullptr) {
        // Binary mode here and in the read below keeps the bytes as ncdump gave them, so the
        // comparison sees no newline translation.
        std::ofstream(path, std::ios::binary) << actual;
        ADD_FAILURE() << "REWROTE the golden file " << path.string()
                      << " (RADARCAST_UPDATE_GOLDEN is set): review the difference, then run without it";
        return;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "missing golden file " << path.string();
        // ADD_FAILURE records the failure but does not leave the function; without the return the
        // dump would also be compared with an empty text.
        return;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(actual, ss.str()) << file.string() << " against " << path.string();
}

}  // namespace radar::testing
