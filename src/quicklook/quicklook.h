#pragma once
// The quicklook program: options, which picture each product gets, the
// names of the pictures, and the run over the inputs.
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "quicklook/azimean_view.h"
#include "quicklook/geo.h"
#include "quicklook/intensity_view.h"
#include "quicklook/page.h"
#include "quicklook/plan_view.h"
#include "quicklook/product.h"
#include "quicklook/section_view.h"

namespace radar::quicklook {

inline constexpr double kDefaultHeightKm = 2.0;

struct Options {
    std::vector<std::string> inputs;
    Picture picture = Picture::automatic;
    std::optional<double> height_km;
    std::optional<std::string> var;     // --var: the field of -p field
    std::optional<SpeedUnit> units;     // --units: the shading of winds
    bool storm_relative = false;        // --storm-relative: the storm's motion taken out
    std::optional<std::string> output;  // -o: a picture file (one input) or a directory
    std::optional<std::string> atlas;   // --atlas: every picture as a page of one PDF
    Format format = Format::png;        // of the pictures named by rule
    bool format_given = false;
    bool vectors = false;
    std::optional<LatLon> centre;
};

enum class Parsed { run, help, version, usage_error };

// Parses the arguments (without the program name); on a usage error
// `error` says what is wrong.
Parsed parse_arguments(const std::vector<std::string>& args, Options& options, std::string& error);

std::string usage_line();
std::string help_text();

// The picture a product gets: the one asked for, or by default the maximum
// reflectivity of a volume product (its wind when a height or units are
// given), the wind of a wind display product, the section of a profile
// product.
Picture resolve_picture(Picture asked, ProductKind kind, bool wind_asked);
// The same for the options of a run.
Picture picture_for(const Options& options, ProductKind kind);

// What the options ask of a plan picture.
PlanRequest plan_request(const Options& options, Picture picture);

// The rule for picture names: the input's name without ".nc" (or
// ".nc.gz"), "_", the picture's tag, for pictures at a level "_" and the
// level's height ("2.0km"), and the format's extension; beside the input,
// or in `dir` when one is given.
std::filesystem::path picture_path(const std::string& input, const std::string& tag, std::optional<double> height_km,
                                   Format format, const std::optional<std::filesystem::path>& dir);
std::filesystem::path picture_path(const std::string& input, Picture picture, std::optional<double> height_km,
                                   Format format, const std::optional<std::filesystem::path>& dir);

// Draws the picture of every input, printing the name of each picture
// written on `out` and one line "quicklook: <file>: <what is wrong>" on
// `err` for each input that fails; the others are still drawn.  With an
// atlas the pictures are its pages, and its name is printed once it is
// written.  Returns 0 when every picture was written, 1 otherwise, 2 for a
// usage error (an output file named for more than one input, or of an
// unknown format).
int run_quicklook(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace radar::quicklook
