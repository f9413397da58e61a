#pragma once
// Writers of the vector hard-copy devices, from the primitives of a picture in pixels.
#include <string>
#include <vector>

#include "gui/core/draw_state.h"

namespace gui::hardcopy {

struct Page {
    int width = 0, height = 0;  // pixels of the picture
    bool portrait = false;      // PostScript: A4 upright, else A4 on its side
};

// Each returns an empty text when the file was written, else the reason.
std::string write_postscript(const std::vector<Draw_Op>& ops, const Page& page, const std::string& path);
std::string write_svg(const std::vector<Draw_Op>& ops, const Page& page, const std::string& path);
std::string write_dxf(const std::vector<Draw_Op>& ops, const Page& page, const std::string& path);
std::string write_cgm(const std::vector<Draw_Op>& ops, const Page& page, const std::string& path);
// A placeable Windows metafile (hardcopy_wmf.cpp).
std::string write_wmf(const std::vector<Draw_Op>& ops, const Page& page, const std::string& path);
// An enhanced metafile (hardcopy_emf.cpp).
std::string write_emf(const std::vector<Draw_Op>& ops, const Page& page, const std::string& path);
// Pages of a text in Courier, with the file's name and the page number at the top.
std::string write_text_postscript(const std::vector<std::string>& lines, bool portrait, const std::string& title,
                                  const std::string& path);

// The PostScript placement of a picture on its page: scale (points per pixel) and the
// offsets of its lower-left corner, and the page size in points.
void place(const Page& page, double& scale, double& x0, double& y0, double& page_w, double& page_h);

}  // namespace gui::hardcopy
