#pragma once
// Where a picture goes: a file of its own in PNG, SVG or PDF (the format
// by the name's extension), or a page of an atlas, one PDF holding many
// pictures.  Either appears under its name only when complete.
#include <cairo.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "files/atomic_file.h"
#include "quicklook/draw.h"

namespace radar::quicklook {

enum class Format { png, svg, pdf };

// By the extension, in any case: .png, .svg, .pdf; nothing for others.
std::optional<Format> format_of(const std::filesystem::path& path);
std::string extension_of(Format f);  // "png", "svg", "pdf"

// A picture ready to be drawn: its size and the drawing.
struct Sheet {
    int width = 0, height = 0;
    std::function<void(cairo_t*)> draw;
};

// Draws `sheet` into `path` (format by extension) on a white page; `name`
// is how errors call the output.  Throws ProductError, leaving nothing
// under `path`.
void write_sheet(const Sheet& sheet, const std::filesystem::path& path, const std::string& name);

// One PDF of many pages, each of its sheet's size, written under a
// temporary name and given its own when committed.
class Atlas {
public:
    // Throws ProductError when `path` cannot be made.
    Atlas(const std::filesystem::path& path, std::string name);
    ~Atlas();
    Atlas(const Atlas&) = delete;
    Atlas& operator=(const Atlas&) = delete;

    void add(const Sheet& sheet);
    std::size_t pages() const { return pages_; }
    // Finishes the file and names it; throws ProductError (nothing left
    // under the name) when it cannot, or holds no page.
    void commit();

private:
    void check(cairo_status_t status, const char* what);
    std::string name_;
    AtomicFile output_;  // declared before the surface: removed after it is closed
    std::unique_ptr<cairo_surface_t, SurfaceCloser> surface_;
    std::size_t pages_ = 0;
};

}  // namespace radar::quicklook
