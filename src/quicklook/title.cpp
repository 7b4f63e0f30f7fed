/*
 * Builds the title by passing each part through one helper that drops empty parts and puts
 * separators only between those kept.
 */
#include "quicklook/title.h"

#include "text/utc_text.h"

namespace radar::quicklook {

std::string title_line(const ProductInfo& info) {
    static const std::string kDot = "  \u00b7  ";
    std::string line;
    auto add = [&](const std::string& part) {
        if (part.empty()) return;
        if (!line.empty()) line += kDot;
        line += part;
    };
    add(info.storm);
    if (!info.flight.empty()) add("flight " + info.flight);
    // A product with just one of the two keeps its title attribute out.
    if (info.storm.empty() && info.flight.empty()) add(info.title);
    add(info.valid_time ? utc_text(*info.valid_time) : "valid time not recorded");
    return line;
}

}  // namespace radar::quicklook
