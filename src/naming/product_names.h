#pragma once
// What the products are called, from the names the lists give.  The writers
// of the products and the batch runner (which moves them into place without
// reading them) share these rules.
#include <filesystem>
#include <string>

namespace radar {

// The display products of a volume product whose output name (the
// 80-character field of outfiles) is `output_field`: "ZEPRAMaxdb_" and
// "ZEPRAWindComponents_", then its first 13 characters (the analysis
// identifier), then "z.nc", without trailing blanks.
std::string maxdbz_file_name(const std::string& output_field);
std::string wind_file_name(const std::string& output_field);

// The CF copy of a product: NAME_cf.nc beside NAME.nc; a name without ".nc"
// gets "_cf.nc" appended.
std::filesystem::path cf_copy_path(const std::filesystem::path& product);

// The vortex structure of a volume product (or its copy): NAME_vortex.nc
// beside NAME.nc or NAME.nc.gz; a name ending otherwise gets "_vortex.nc"
// appended.
std::filesystem::path vortex_structure_path(const std::filesystem::path& product);

}  // namespace radar
