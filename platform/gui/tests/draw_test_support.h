#pragma once
// Helpers of the drawing tests: a drawing window in pixel-like units, ink counts in boxes,
// and the optional outside readers (Debian's python3 with PIL, Ghostscript, rsvg-convert).
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "gui/kit.h"
#include "gui/core/kit_model.h"

namespace gui::test {

// A child window of w x h pixels selected for drawing, units 0..w and 0..h (y upward).
inline int open_pixels(int w, int h) {
    int handle = 0;
    ChildWindowOptions o;
    o.width = w;
    o.height = h;
    WindowOpenChild(handle, o);
    IGrSelect(SelectWindow, handle);
    IGrUnits(0.0, 0.0, w, h);
    return handle;
}

inline const Raster& raster_of(int handle) { return model().windows.at(handle).surface.raster; }

struct Box {
    int x0, y0, x1, y1;  // inclusive, pixels with y downward
};

// Pixels in the box that are not the background (white), or that are of one colour.
inline int ink(const Raster& r, Box b) {
    int n = 0;
    for (int y = std::max(0, b.y0); y <= std::min(r.height - 1, b.y1); ++y)
        for (int x = std::max(0, b.x0); x <= std::min(r.width - 1, b.x1); ++x) n += r.at(x, y) != 0xFFFFFFu;
    return n;
}
inline int ink(const Raster& r) { return ink(r, {0, 0, r.width - 1, r.height - 1}); }
inline int count(const Raster& r, std::uint32_t c, Box b) {
    int n = 0;
    for (int y = std::max(0, b.y0); y <= std::min(r.height - 1, b.y1); ++y)
        for (int x = std::max(0, b.x0); x <= std::min(r.width - 1, b.x1); ++x) n += r.at(x, y) == c;
    return n;
}
inline int count(const Raster& r, std::uint32_t c) { return count(r, c, {0, 0, r.width - 1, r.height - 1}); }

// Bounding box of the ink (x0 > x1 when there is none).
inline Box ink_box(const Raster& r, Box within = {0, 0, 1 << 20, 1 << 20}) {
    Box b{1 << 20, 1 << 20, -1, -1};
    for (int y = std::max(0, within.y0); y <= std::min(r.height - 1, within.y1); ++y)
        for (int x = std::max(0, within.x0); x <= std::min(r.width - 1, within.x1); ++x)
            if (r.at(x, y) != 0xFFFFFFu) {
                b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
            }
    return b;
}

inline std::string run_output(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}
inline bool has_program(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}
// Debian's python3 with the modules given (comma-separated), for the independent readers.
inline bool has_python_modules(const std::string& modules) {
    return std::filesystem::exists("/usr/bin/python3") &&
           std::system(("/usr/bin/python3 -c 'import " + modules + "' >/dev/null 2>&1").c_str()) == 0;
}
inline std::string python(const std::string& script) {
    {
        std::ofstream("reader.py") << script;
    }
    return run_output("/usr/bin/python3 reader.py 2>&1");
}

// The gallery's folder: GUI_GALLERY_DIR when set (to keep the pictures), else the test's own.
inline std::filesystem::path gallery_dir() {
    const char* d = std::getenv("GUI_GALLERY_DIR");
    std::filesystem::path p = d && *d ? d : "gallery";
    std::filesystem::create_directories(p);
    return p;
}

}  // namespace gui::test
