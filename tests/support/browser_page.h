#pragma once
// A page looked at in a real browser: headless Chromium driven over
// WebDriver by browser_check.py beside this file (chromedriver on loopback,
// started and stopped by the script, the whole run bounded by `timeout`).
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/nc_read_back.h"

namespace radar::testing {

// Whether Debian's chromium, chromium-driver and python3-selenium are there.
inline bool browser_available(const std::string& python) {
    if (::access("/usr/bin/chromium", X_OK) != 0 || ::access("/usr/bin/chromedriver", X_OK) != 0) return false;
    int status = 0;
    run_command(python + " -c 'import selenium' 2>&1", status);
    return status == 0;
}

struct BrowserCheck {
    int status = -1;     // 0: every check passed; 1: some failed
    std::string report;  // one line per finding, "ok: ..." or "FAIL: ..."
};

// Loads `page` from file://, checks it (no console message, no failed load,
// every image decoded, every link resolving, no script, each of `texts`
// shown as text, `images` images when not negative) and writes a screenshot.
inline BrowserCheck check_in_browser(const std::string& python, const std::filesystem::path& page,
                                     const std::filesystem::path& screenshot, const std::vector<std::string>& texts,
                                     int images = -1) {
    std::string command = "timeout -k 10 180 " + python + " " +
                          quoted(std::filesystem::path(RADARCAST_SOURCE_DIR) / "tests/support/browser_check.py") +
                          " --page " + quoted(page) + " --screenshot " + quoted(screenshot);
    for (const std::string& t : texts) command += " --text " + quoted(std::filesystem::path(t));
    if (images >= 0) command += " --images " + std::to_string(images);
    BrowserCheck c;
    c.report = run_command(command + " 2>&1 </dev/null", c.status);
    return c;
}

}  // namespace radar::testing
