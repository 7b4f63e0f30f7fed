/*
 * Writes a sheet to a file of its own or collects sheets as the pages of one PDF. In both cases
 * the output goes to a temporary path from AtomicFile, draw_page paints white and runs the sheet's
 * callback, and the commit comes last, so an exception on the way skips it. An Atlas is built,
 * given its pages with add and then committed once.
 */
#include "quicklook/page.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <cctype>

#include "files/errors.h"

namespace radar::quicklook {

namespace {

void check_status(cairo_status_t status, const std::string& name, const char* what) {
    if (status != CAIRO_STATUS_SUCCESS) throw ProductError(name, std::string(what) + ": " + cairo_status_to_string(status));
}

// A sheet drawn on a white page of `surface`.
void draw_page(cairo_surface_t* surface, const Sheet& sheet, const std::string& name) {
    std::unique_ptr<cairo_t, ContextCloser> cr(cairo_create(surface));
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    sheet.draw(cr.get());
    // A cairo context keeps its first error, so one check after the drawing covers the calls
    // before it.
    check_status(cairo_status(cr.get()), name, "drawing failed");
}

}  // namespace

std::optional<Format> format_of(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    // tolower is defined for unsigned char values, hence the inner cast.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".png") return Format::png;
    if (ext == ".svg") return Format::svg;
    if (ext == ".pdf") return Format::pdf;
    return std::nullopt;
}

std::string extension_of(Format f) {
    switch (f) {
        case Format::png: return "png";
        case Format::svg: return "svg";
        case Format::pdf: return "pdf";
    }
    return "png";
}

void write_sheet(const Sheet& sheet, const std::filesystem::path& path, const std::string& name) {
    const auto format = format_of(path);
    if (!format) throw ProductError(name, "unknown picture format (the name must end in .png, .svg or .pdf)");
    // Declared before the surface, so that on a throw the surface is closed before the output is
    // cleaned up.
    AtomicFile output(path, name);
    const std::string temp = output.temp_path().string();
    std::unique_ptr<cairo_surface_t, SurfaceCloser> surface;
    switch (*format) {
        case Format::png: surface.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, sheet.width, sheet.height)); break;
        case Format::svg: surface.reset(cairo_svg_surface_create(temp.c_str(), sheet.width, sheet.height)); break;
        case Format::pdf: surface.reset(cairo_pdf_surface_create(temp.c_str(), sheet.width, sheet.height)); break;
    }
    check_status(cairo_surface_status(surface.get()), name, "cannot start the picture");
    draw_page(surface.get(), sheet, name);
    if (*format == Format::png) {
        check_status(cairo_surface_write_to_png(surface.get(), temp.c_str()), name, "cannot write");
    } else {
        // Vector surfaces may still write while finishing, so the status is read after that.
        cairo_surface_finish(surface.get());
        check_status(cairo_surface_status(surface.get()), name, "cannot write");
    }
    surface.reset();
    output.commit();
}

Atlas::Atlas(const std::filesystem::path& path, std::string name) : name_(std::move(name)), output_(path, name_) {
    // The size is a placeholder; add sets the real one before drawing on the page, as cairo
    // requires.
    surface_.reset(cairo_pdf_surface_create(output_.temp_path().c_str(), 100, 100));
    check(cairo_surface_status(surface_.get()), "cannot start the atlas");
}

Atlas::~Atlas() = default;

void Atlas::check(cairo_status_t status, const char* what) { check_status(status, name_, what); }

void Atlas::add(const Sheet& sheet) {
    cairo_pdf_surface_set_size(surface_.get(), sheet.width, sheet.height);
    draw_page(surface_.get(), sheet, name_);
    // Ends the page, so the next add starts on a fresh one.
    cairo_surface_show_page(surface_.get());
    check(cairo_surface_status(surface_.get()), "cannot write a page");
    ++pages_;
}

void Atlas::commit() {
    if (pages_ == 0) {
        output_.abandon();
        throw ProductError(name_, "no picture could be drawn, so no atlas is written");
    }
    cairo_surface_finish(surface_.get());
    check(cairo_surface_status(surface_.get()), "cannot write");
    // Closed first, so that the file is complete before it takes its name.
    surface_.reset();
    output_.commit();
}

}  // namespace radar::quicklook
