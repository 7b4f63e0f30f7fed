// stormgen: writes a synthetic tropical-cyclone analysis file in either plane
// encoding, at any grid size, with any header field settable.
#include <charconv>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/header.h"
#include "stormgen/storm.h"
#include "version.h"

namespace {

const char* kUsage =
    "usage: stormgen -o FILE [options]\n"
    "Writes a synthetic tropical-cyclone analysis file.\n"
    "  -o, --output FILE     the analysis file to write\n"
    "  --imax N --jmax N --kmax N   grid sizes (64 64 20)\n"
    "  --dx KM --dy KM --dz KM      grid spacings (2 2 0.5)\n"
    "  --z0 KM               height of the lowest level (0.5)\n"
    "  --encoding wind|ruv   plane encoding (wind)\n"
    "  --seed N              seed of the random gaps and noise (1)\n"
    "  --vmax MS --rmw KM    wind maximum and its radius (55 30)\n"
    "  --coverage KM         data beyond this radius are missing (none)\n"
    "  --gaps FRACTION       share of points missing at random (0.02)\n"
    "  --padding BYTES       extra bytes at the end of every plane record (0)\n"
    "  --set NAME=VALUE      set a header field after the others (repeatable)\n"
    "  --help, --version\n";

template <typename T>
bool parse(std::string_view text, T& out) {
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
    radar::StormSettings s;
    std::string output;
    std::vector<std::string> sets;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t n = 0; n < args.size(); ++n) {
        const std::string& a = args[n];
        if (a == "--help") {
            std::cout << kUsage << "Header fields: " << radar::header_field_names() << "\n";
            return 0;
        }
        if (a == "--version") {
            std::cout << "stormgen " << RADARCAST_VERSION << "\n";
            return 0;
        }
        if (n + 1 >= args.size()) {
            std::cerr << "stormgen: " << a << ": unknown option or missing value\n" << kUsage;
            return 2;
        }
        const std::string& value = args[++n];
        bool ok = true;
        if (a == "-o" || a == "--output") output = value;
        else if (a == "--imax") ok = parse(value, s.imax);
        else if (a == "--jmax") ok = parse(value, s.jmax);
        else if (a == "--kmax") ok = parse(value, s.kmax);
        else if (a == "--dx") ok = parse(value, s.dx);
        else if (a == "--dy") ok = parse(value, s.dy);
        else if (a == "--dz") ok = parse(value, s.dz);
        else if (a == "--z0") ok = parse(value, s.z0);
        else if (a == "--seed") ok = parse(value, s.seed);
        else if (a == "--vmax") ok = parse(value, s.vmax);
        else if (a == "--rmw") ok = parse(value, s.rmw_km);
        else if (a == "--coverage") ok = parse(value, s.coverage_km);
        else if (a == "--gaps") ok = parse(value, s.gap_fraction);
        else if (a == "--padding") ok = parse(value, s.padding) && s.padding >= 0;
        else if (a == "--encoding") {
            ok = value == "wind" || value == "ruv";
            s.iuv = value == "ruv" ? 1 : 0;
        } else if (a == "--set") sets.push_back(value);
        else {
            std::cerr << "stormgen: " << a << ": unknown option\n" << kUsage;
            return 2;
        }
        if (!ok) {
            std::cerr << "stormgen: " << a << ": bad value '" << value << "'\n";
            return 2;
        }
    }
    if (output.empty()) {
        std::cerr << "stormgen: no output file given\n" << kUsage;
        return 2;
    }
    radar::Header header = radar::storm_header(s);
    for (const auto& assignment : sets) {
        const auto eq = assignment.find('=');
        const auto field = eq == std::string::npos ? std::nullopt : radar::find_header_field(assignment.substr(0, eq));
        if (!field || !radar::set_header_field(header, *field, assignment.substr(eq + 1))) {
            std::cerr << "stormgen: --set " << assignment << ": unknown field or bad value\n";
            return 2;
        }
    }
    try {
        radar::write_storm(output, header, s);
    } catch (const std::exception& e) {
        std::cerr << "stormgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
