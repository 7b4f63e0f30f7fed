#pragma once
// Text from archives made safe for the page: every byte that could end a
// text, open a tag or an attribute, or confuse a reader shown as itself.
#include <string>
#include <string_view>

namespace radar::season {

// `text` for an HTML text node or a quoted attribute value: & < > " ' as
// character references; control bytes, C1 controls and bytes that are not
// UTF-8 shown as \xHH (so a name with a line feed reads as one line).
std::string html_text(std::string_view text);

// A relative path ('/'-separated) as a URL path: every byte of each segment
// other than letters, digits and - . _ ~ percent-encoded, so that '#', '?',
// '%', a blank or a quote in a file name cannot change where the link goes;
// empty segments are dropped, so the path stays below the page.
std::string url_path(std::string_view relative);

}  // namespace radar::season
