#pragma once
// `writenetcdf`: writes the products of one analysis, the volume product
// (with --cf its CF copy beside it) and, when the input name qualifies
// (ICALLTEST 0), the two display products.
#include <filesystem>
#include <ostream>
#include <string>

#include "analysis/header.h"
#include "files/errors.h"
#include "run/options.h"
#include "volume/volume_product.h"

namespace radar {

struct AnalysisProducts {
    const Header& header;              // KOUNT already clamped
    const std::string& analysis_name;  // for messages about the header
    int includeincomposite;
    int icalltest;                     // 0: the display products too
    const std::string& output_field;   // the 80-character output name
    long list_line;                    // its line in outfiles, for messages
    std::filesystem::path dir;         // working directory: products, parameters.txt
    const CfCopies* cf = nullptr;      // the CF copies wanted (--cf), or none
};

// Writes the products from the grids as read (w is given back once the
// volume product is written, when display products follow).  Each product
// is its own: one that cannot be written is abandoned and reported to
// `report`, and the others are still written (the display products do not
// depend on the volume file).  Complete products go to `commits`, to be
// named together when the caller settles it.  The CF copies are products
// of their own too: the volume product's written after it from the same
// grids and the settings attributes the product was given, each display
// product's from the display product once it is complete; each goes to
// `commits` after its product, and a product that failed gets none.
// InputError stops the run.
void writenetcdf(const AnalysisProducts& a, AnalysisGrids& grids, VolumeWorkspace& work, FailureReport& report,
                 CommitBatch& commits, std::ostream& out);

}  // namespace radar
