/*
 * Turns a command line into a list of products and copies each into CF form, one at a time. The
 * arguments are first parsed into a Command, and a usage error, -h or -V ends the run there,
 * before a product is opened. For the rest, the loop works out the copy's path, refuses paths that
 * would overwrite a product or another product's copy, and picks the display or the volume/profile
 * writer from the file's dimensions. A product that fails inside the loop's try block costs one
 * line and exit status 1, and the loop goes on.
 */
#include "cf/cfcast.h"

#include "cli/cli.h"

#include <ctime>
#include <optional>
#include <vector>

#include "cf/cf_writer.h"
#include "cf/copy_beside.h"
#include "cf/display_copy.h"
#include "cf/product_reader.h"
#include "files/errors.h"
#include "version.h"

namespace radar {

namespace {

constexpr const char* kUsage = "usage: cfcast [-h] [-V] [--deflate N] [-o OUTPUT] PRODUCT...";

constexpr const char* kHelp =
    "\n"
    "Writes a CF-conventions copy of each volume, profile or display product, in\n"
    "netCDF-4 with deflate and shuffle, for archives and for the field's tools\n"
    "(xarray, CDO, NCO, GDAL).  The products themselves are left as they are.\n"
    "Without -o the copy of NAME.nc is NAME_cf.nc beside it.\n"
    "\n"
    "Options:\n"
    "  -o OUTPUT      the copy's file name (one product), or an existing directory\n"
    "                 that takes the copies under their usual names\n"
    "  --deflate N    deflate level with the shuffle filter, 0 (none) to 9; 1 by\n"
    "                 default\n"
    "  -h, --help     show this text\n"
    "  -V, --version  show the version\n"
    "\n"
    "Exit status: 0 when every product was copied; 1 when a file was not (it is\n"
    "not a product, cannot be read, or its copy cannot be written: one line on\n"
    "standard error each), the others still copied; 2 for a command line that\n"
    "cannot be taken.\n";

struct Command {
    int deflate = 1;
    std::optional<std::filesystem::path> output;
    std::vector<std::filesystem::path> products;
    bool help = false;
    bool version = false;
};

// Takes exactly one digit, so "10", "-1", "+5" and an empty text are all refused rather than
// partly read.
std::optional<int> deflate_level(const std::string& text) {
    if (text.size() != 1 || text[0] < '0' || text[0] > '9') return std::nullopt;
    return text[0] - '0';
}

Command parse(std::span<const std::string> args) {
    Command c;
    bool options = true;
    for (std::size_t n = 0; n < args.size(); ++n) {
        const std::string& a = args[n];
        // Steps n onto the value, so the loop does not read it again as an option or a product.
        // The value may itself begin with a dash.
        const auto value = [&](const char* option) -> const std::string& {
            if (n + 1 >= args.size()) throw UsageError(std::string(option) + " needs a value");
            return args[++n];
        };
        // An empty argument counts as a product, which also keeps a[0] from being read on it. A
        // lone "-" is not a product and ends as an unknown option.
        if (!options || a.empty() || a[0] != '-') {
            c.products.emplace_back(a);
        } else if (a == "--") {
            // Every later argument is a product, even one that starts with a dash.
            options = false;
        } else if (a == "-h" || a == "--help") {
            c.help = true;
        } else if (a == "-V" || a == "--version") {
            c.version = true;
        } else if (a == "--deflate" || a.rfind("--deflate=", 0) == 0) {
            // The 10 is the length of "--deflate=", so "--deflate=4" leaves "4" and a bare
            // "--deflate=" leaves an empty text, which is refused below.
            const std::string text = a == "--deflate" ? value("--deflate") : a.substr(10);
            const auto level = deflate_level(text);
            if (!level) throw UsageError("--deflate takes 0 to 9, not '" + text + "'");
            c.deflate = *level;
        } else if (a == "-o") {
            if (c.output) throw UsageError("-o given twice");
            c.output = value("-o");
        } else {
            throw UsageError("unknown option '" + a + "'");
        }
    }
    // Returns before the product checks, so -h works with no product named; an unknown option
    // still throws, wherever it stands.
    if (c.help || c.version) return c;
    if (c.products.empty()) throw UsageError("no product named");
    if (c.output && c.products.size() > 1 && !std::filesystem::is_directory(*c.output)) {
        throw UsageError("-o names one copy, or a directory for several");
    }
    return c;
}

std::filesystem::path output_for(const Command& c, const std::filesystem::path& product) {
    if (!c.output) return cf_copy_path(product);
    if (std::filesystem::is_directory(*c.output)) return *c.output / cf_copy_path(product).filename();
    return *c.output;
}

// Compares the files themselves, not the spelling of the paths, so links to one file match. An
// error, such as a copy that does not exist yet, counts as different.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec);
}

// A word as a POSIX shell reads it back.
std::string shell_word(const std::string& word) {
    // An empty word must be quoted, or it would vanish from the line when a shell reads it back.
    const bool plain = !word.empty() && word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                               "0123456789_./:=+,@%-") == std::string::npos;
    if (plain) return word;
    std::string q = "'";
    // A quote cannot stand inside single quotes, so each one closes the string, adds an escaped
    // quote and reopens it: it's becomes 'it'\''s'.
    for (char ch : word) q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return q + "'";
}

}  // namespace

std::string history_line(std::span<const std::string> command, std::time_t when) {
    std::tm utc{};
    gmtime_r(&when, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::string line = std::string(stamp) + ":";
    for (const auto& word : command) {
        line += ' ';
        line += shell_word(word);
    }
    return line;
}

int run_cfcast(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    Command c;
    try {
        c = parse(args);
    } catch (const UsageError& e) {
        err << usage_error("cfcast", e.what(), kUsage) << '\n';
        return kUsageStatus;
    }
    if (c.help) {
        out << kUsage << '\n' << kHelp;
        return 0;
    }
    if (c.version) {
        out << "cfcast " << RADARCAST_VERSION << '\n';
        return 0;
    }

    std::vector<std::string> command{"cfcast"};
    command.insert(command.end(), args.begin(), args.end());
    const CfOptions options = cf_options_for("cfcast", c.deflate, command);

    int status = 0;
    // Holds only finished copies, so a product that failed does not block a later one from the
    // same copy name.
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> written;  // product, copy
    for (const auto& product : c.products) {
        const std::filesystem::path copy = output_for(c, product);
        try {
            if (same_file(product, copy)) throw InputError(product.string(), "the copy would replace the product itself");
            for (const auto& [earlier, earlier_copy] : written) {
                // With -o DIR, a/x.nc and b/x.nc both map to DIR/x_cf.nc, and the second is
                // refused instead of replacing the first. The same product named twice passes and
                // is copied again.
                if (copy == earlier_copy && !same_file(product, earlier)) {
                    throw InputError(product.string(), "its copy " + copy.string() + " is the copy of " +
                                                           earlier.string() + " already");
                }
            }
            NcFile nc = NcFile::open_for_reading(product, product.string());
            if (has_display_dimensions(nc)) {
                write_display_copy(nc, options, copy, copy.string());
            } else {
                // Hands the open file over to the reader, so nc must not be used after this.
                const ProductFile file = read_product(std::move(nc));
                write_cf_copy(file.description(), options, copy, copy.string());
            }
            written.emplace_back(product, copy);
            out << product.string() << " -> " << copy.string() << '\n';
        } catch (const std::exception&) {
            err << failure_line("cfcast", product.string()) << '\n';
            status = 1;
        }
    }
    return status;
}

}  // namespace radar
