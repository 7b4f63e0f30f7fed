#!/usr/bin/env python3
"""Loads a page from file:// in headless Chromium driven over WebDriver
(chromedriver, started here on loopback and stopped by its process id) and
checks what a reader of the page meets:

  - no message on the browser's console and no failed load;
  - every image decoded (naturalWidth > 0);
  - every link resolves: a fragment names an element of the page, any other
    link opens without an error page (and an image there decodes);
  - no script element and no event-handler attribute in the page, and the
    texts given with --text shown as text;
  - the number of images, when --images N is given.

A full-page screenshot is written to --screenshot.  One line per finding:
"ok: ..." or "FAIL: ..."; exit status 0 when nothing failed, 1 otherwise,
77 when Chromium or its driver is not installed.

  browser_check.py --page DIR/index.html --screenshot out.png [--text T]... [--images N]
"""
import argparse
import json
import os
import shutil
import signal
import sys
import tempfile

CHROMIUM = os.environ.get("RADARCAST_CHROMIUM", "/usr/bin/chromium")
CHROMEDRIVER = os.environ.get("RADARCAST_CHROMEDRIVER", "/usr/bin/chromedriver")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--page", required=True)
    ap.add_argument("--screenshot", required=True)
    ap.add_argument("--text", action="append", default=[])
    ap.add_argument("--images", type=int)
    ap.add_argument("--width", type=int, default=1280)
    args = ap.parse_args()

    if not (os.access(CHROMIUM, os.X_OK) and os.access(CHROMEDRIVER, os.X_OK)):
        print(f"skip: {CHROMIUM} or {CHROMEDRIVER} not installed")
        return 77
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
    except ImportError:
        print("skip: python3-selenium not installed")
        return 77

    failures = []

    def fail(text):
        failures.append(text)
        print("FAIL: " + text, flush=True)

    def ok(text):
        print("ok: " + text, flush=True)

    profile = tempfile.mkdtemp(prefix="radarcast-chromium-")
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--disable-dev-shm-usage", f"--window-size={args.width},900", f"--user-data-dir={profile}"):
        options.add_argument(flag)
    if os.geteuid() == 0:
        # Chromium's sandbox cannot start as root; users are not root.
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})

    # The driver is ours: a given path, no download of any other, loopback only.
    service = Service(executable_path=CHROMEDRIVER, service_args=["--allowed-ips=127.0.0.1"])
    driver = None

    def stop(*_):
        raise SystemExit(2)

    signal.signal(signal.SIGTERM, stop)
    try:
        driver = webdriver.Chrome(service=service, options=options)
        driver.set_page_load_timeout(30)
        driver.set_script_timeout(20)
        page_url = "file://" + os.path.abspath(args.page)
        driver.get_log("performance")  # what the browser did before the page
        driver.get(page_url)
        # Every image loaded or failed, every decode done.
        driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            Promise.all([...document.images].map(i => i.decode().catch(() => null))).then(() => done(true));
        """)

        title = driver.title
        if title.strip():
            ok(f"title: {title}")
        else:
            fail("the page has no title")
        lang = driver.execute_script("return document.documentElement.lang")
        if not lang:
            fail("the page names no language")

        console = driver.get_log("browser")
        for entry in console:
            fail(f"console {entry.get('level')}: {entry.get('message')}")
        if not console:
            ok("nothing on the console")

        failed_loads = 0
        urls = {}
        for entry in driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            p = message.get("params", {})
            if message.get("method") == "Network.requestWillBeSent":
                urls[p.get("requestId")] = p.get("request", {}).get("url")
            # Only the loads of the page: the browser's own start-up requests
            # (before the page was asked for) are not the page's.
            if message.get("method") == "Network.loadingFailed" and p.get("requestId") in urls:
                failed_loads += 1
                fail(f"load failed: {urls.get(p.get('requestId'), '?')}: {p.get('errorText')} "
                     f"{p.get('blockedReason', '')}")
        if failed_loads == 0:
            ok("no failed load")

        images = driver.execute_script(
            "return [...document.images].map(i => [i.currentSrc || i.src, i.naturalWidth, i.alt]);")
        for src, width, alt in images:
            if not width:
                fail(f"image not decoded: {src}")
            if not alt:
                fail(f"image without alt text: {src}")
        ok(f"{len(images)} images, {sum(1 for i in images if i[1])} decoded")
        if args.images is not None and len(images) != args.images:
            fail(f"{len(images)} images in the page, {args.images} expected")

        scripts = driver.execute_script("return document.scripts.length")
        if scripts:
            fail(f"{scripts} script elements in the page")
        handlers = driver.execute_script("""
            let n = 0;
            for (const e of document.querySelectorAll('*'))
                for (const a of e.attributes) if (a.name.toLowerCase().startsWith('on')) n++;
            return n;""")
        if handlers:
            fail(f"{handlers} event-handler attributes in the page")
        if driver.execute_script("return window.__injected !== undefined"):
            fail("a script from the page's texts ran")
        body_text = driver.execute_script("return document.body.innerText")
        for text in args.text:
            if text in body_text:
                ok(f"shown as text: {text!r}")
            else:
                fail(f"not shown as text: {text!r}")

        # Screenshot of the whole page, at its own height.
        height = driver.execute_script("return Math.ceil(document.documentElement.scrollHeight)")
        frame = driver.execute_script("return window.outerHeight - window.innerHeight")
        driver.set_window_size(args.width, min(max(height, 400), 16000) + max(frame, 0))
        driver.save_screenshot(args.screenshot)
        ok(f"screenshot {args.screenshot} ({args.width} x {height})")

        links = driver.execute_script(
            "return [...document.querySelectorAll('a[href]')].map(a => [a.getAttribute('href'), a.href]);")
        fragments = [h for h, _ in links if h.startswith("#")]
        for h in fragments:
            if not driver.execute_script("return document.getElementById(arguments[0]) !== null", h[1:]):
                fail(f"link to nothing in the page: {h}")
        others = sorted({url for h, url in links if not h.startswith("#")})
        for url in others:
            if not url.startswith("file://"):
                fail(f"link outside the page's files: {url}")
                continue
            driver.get(url)
            current = driver.current_url
            if current.startswith("chrome-error:") or driver.execute_script(
                    "return document.documentElement.id === 'main-frame-error' || "
                    "document.querySelector('#main-frame-error') !== null"):
                fail(f"link does not open: {url}")
                continue
            bad = driver.execute_script(
                "return [...document.images].filter(i => !(i.naturalWidth > 0)).length")
            if bad:
                fail(f"link opens an image that does not decode: {url}")
        ok(f"{len(fragments)} links within the page, {len(others)} to files, checked")
    except SystemExit:
        fail("stopped")
    except Exception as e:  # the driver's own failures are findings too
        fail(f"{type(e).__name__}: {e}")
    finally:
        if driver is not None:
            driver.quit()
        # The driver process, by its id (quit() ends the browser it started).
        if service.process is not None and service.process.poll() is None:
            os.kill(service.process.pid, signal.SIGKILL)
            service.process.wait()
        shutil.rmtree(profile, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
