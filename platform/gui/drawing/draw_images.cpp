// Image files of the kit's rasters: BMP (24-bit, read and written), PCX (24-bit, three
// planes, written), JPEG (libjpeg, written) and PNG (read and written by the core model).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include <jpeglib.h>

#include "gui/drawing/draw_core.h"
#include "gui/core/kit_base.h"

namespace gui::draw {

namespace {

// Converts between rasters, whose pixels hold red, green and blue from bit 16 down, and image
// files. save_image and load_image choose the codec by extension and turn its success flag into an
// error text. BMP and PCX files are assembled in memory, low byte first whatever the machine's
// byte order, and written in one go. JPEG rows are instead streamed through libjpeg to an open
// file.
void le16(std::vector<unsigned char>& v, unsigned x) {
    v.push_back(static_cast<unsigned char>(x));
    v.push_back(static_cast<unsigned char>(x >> 8));
}
void le32(std::vector<unsigned char>& v, std::uint32_t x) {
    for (int s = 0; s < 32; s += 8) v.push_back(static_cast<unsigned char>(x >> s));
}
// The casts come before the shifts because a byte of 0x80 or more moved up by 24 would not fit a
// signed int. The caller must ensure that four bytes are there.
std::uint32_t get32(const unsigned char* p) {
    return p[0] | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
           static_cast<std::uint32_t>(p[3]) << 24;
}
unsigned get16(const unsigned char* p) { return p[0] | static_cast<unsigned>(p[1]) << 8; }

bool write_bytes(const std::vector<unsigned char>& v, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(v.data()), static_cast<std::streamsize>(v.size()));
    return static_cast<bool>(out);
}

}  // namespace

bool write_bmp(const Raster& r, const std::string& path) {
    // BMP rows are padded to a multiple of four bytes: width 5 needs 15 bytes and takes 16.
    const std::uint32_t row = (3u * r.width + 3u) & ~3u;
    const std::uint32_t data = row * r.height;
    std::vector<unsigned char> v;
    v.reserve(54 + data);
    v.push_back('B');
    v.push_back('M');
    // The pixels start at 54, after a file header of 14 bytes and an info header of 40.
    le32(v, 54 + data);
    le32(v, 0);
    le32(v, 54);
    le32(v, 40);
    le32(v, static_cast<std::uint32_t>(r.width));
    le32(v, static_cast<std::uint32_t>(r.height));  // bottom-up
    le16(v, 1);
    le16(v, 24);
    le32(v, 0);
    le32(v, data);
    le32(v, 2835);  // 72 dpi
    le32(v, 2835);
    le32(v, 0);
    le32(v, 0);
    // The positive height in the header announces the bottom row first, so this order and that
    // sign must change together. Each pixel is stored as blue, green, red.
    for (int y = r.height - 1; y >= 0; --y) {
        for (int x = 0; x < r.width; ++x) {
            const std::uint32_t p = r.at(x, y);
            v.push_back(static_cast<unsigned char>(p));
            v.push_back(static_cast<unsigned char>(p >> 8));
            v.push_back(static_cast<unsigned char>(p >> 16));
        }
        for (std::uint32_t k = 3u * r.width; k < row; ++k) v.push_back(0);
    }
    return write_bytes(v, path);
}

// Reads uncompressed BMP files of 24 or 32 bits, top-down or bottom-up.
bool read_bmp(const std::string& path, Raster& r) {
    // Emptied first, so a failed read leaves an empty raster instead of the previous picture.
    r = Raster{};
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<unsigned char> v((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fixed header fields read below all lie within these 54 bytes.
    if (v.size() < 54 || v[0] != 'B' || v[1] != 'M') return false;
    const std::uint32_t offset = get32(&v[10]);
    const std::uint32_t header = get32(&v[14]);
    if (header < 40) return false;
    const std::int32_t w = static_cast<std::int32_t>(get32(&v[18]));
    std::int32_t h = static_cast<std::int32_t>(get32(&v[22]));
    const unsigned bits = get16(&v[28]);
    const std::uint32_t compression = get32(&v[30]);
    // A negative height marks rows stored from the top down.
    const bool top_down = h < 0;
    if (top_down) h = -h;
    if (w < 1 || h < 1 || w > max_window_extent || h > max_window_extent) return false;
    // Compression 3, bit fields, is accepted with 32 bits only.
    if ((bits != 24 && bits != 32) || (compression != 0 && !(compression == 3 && bits == 32))) return false;
    const std::size_t bpp = bits / 8;
    const std::size_t row = (bpp * w + 3) & ~static_cast<std::size_t>(3);
    // offset is compared first so that the unsigned subtraction cannot wrap. The file must then
    // hold every full row, padding included, before the raster is sized.
    if (offset > v.size() || v.size() - offset < row * h) return false;
    r.resize(w, h);
    for (int y = 0; y < h; ++y) {
        // In a bottom-up file of height 3, raster row 0 is file row 2. With 32 bits the fourth
        // byte of each pixel is stepped over.
        const unsigned char* p = &v[offset + row * (top_down ? y : h - 1 - y)];
        for (int x = 0; x < w; ++x, p += bpp)
            r.pixels[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
    }
    return true;
}

// PCX version 5, 8 bits per plane, three planes (red, green, blue), run-length encoded.
bool write_pcx(const Raster& r, const std::string& path) {
    // The header has a fixed 128 bytes, and fields not set below stay zero.
    std::vector<unsigned char> v(128, 0);
    v[0] = 0x0A;
    v[1] = 5;
    v[2] = 1;
    v[3] = 8;
    auto put16 = [&](std::size_t at, unsigned x) {
        v[at] = static_cast<unsigned char>(x);
        v[at + 1] = static_cast<unsigned char>(x >> 8);
    };
    // The header holds the last column and row, inclusive, not the extents, hence the minus one.
    put16(8, static_cast<unsigned>(r.width - 1));
    put16(10, static_cast<unsigned>(r.height - 1));
    put16(12, 72);
    put16(14, 72);
    v[65] = 3;
    // Lines have an even number of bytes, so width 5 is stored as 6.
    const unsigned bytes_per_line = static_cast<unsigned>(r.width + (r.width & 1));
    put16(66, bytes_per_line);
    put16(68, 1);
    std::vector<unsigned char> plane(bytes_per_line);
    // Each picture row is written as its red, green and blue planes in turn. Every plane is
    // encoded by itself, so no run crosses into the next.
    for (int y = 0; y < r.height; ++y)
        for (int shift = 16; shift >= 0; shift -= 8) {
            for (int x = 0; x < r.width; ++x) plane[x] = static_cast<unsigned char>(r.at(x, y) >> shift);
            if (r.width & 1) plane[r.width] = 0;
            for (std::size_t i = 0; i < plane.size();) {
                std::size_t run = 1;
                while (i + run < plane.size() && run < 63 && plane[i + run] == plane[i]) ++run;
                // A byte with both top bits set is a count, leaving six bits for a run of up to
                // 63. Three bytes 10 become C3 10, and a single 20 stays 20. A single C5 must be
                // written as C1 C5, or a reader would take it for a count (values in hexadecimal).
                if (run > 1 || plane[i] >= 0xC0) v.push_back(static_cast<unsigned char>(0xC0 | run));
                v.push_back(plane[i]);
                i += run;
            }
        }
    return write_bytes(v, path);
}

bool write_jpeg(const Raster& r, const std::string& path, int quality) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    // The error handler must be in place before the compressor is created, since creation can
    // already report errors.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = static_cast<JDIMENSION>(r.width);
    cinfo.image_height = static_cast<JDIMENSION>(r.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on the colour space set above, and they include a quality, so
    // jpeg_set_quality has to follow them.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(3 * static_cast<std::size_t>(r.width));
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < r.width; ++x) {
            const std::uint32_t p = r.at(x, y);
            row[3 * x] = static_cast<unsigned char>(p >> 16);
            row[3 * x + 1] = static_cast<unsigned char>(p >> 8);
            row[3 * x + 2] = static_cast<unsigned char>(p);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    // Finishing writes out the remaining data, so the stream's error flag is checked after it.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    const bool ok = std::ferror(f) == 0;
    // fclose stands first so that the file is closed even when an earlier write failed; its own
    // failure counts as well.
    return std::fclose(f) == 0 && ok;
}

std::string save_image(const Raster& r, const std::string& path) {
    // Keeps empty rasters from the encoders, where width - 1 and height - 1 would wrap in the PCX
    // header.
    if (r.width < 1 || r.height < 1) return "empty picture";
    const std::string e = lower_extension(path);
    bool ok;
    if (e == "bmp") ok = write_bmp(r, path);
    else if (e == "pcx") ok = write_pcx(r, path);
    else if (e == "jpg" || e == "jpeg") ok = write_jpeg(r, path);
    else if (e == "png") ok = write_png(r, path);
    else return "no image format for the extension of " + path;
    return ok ? std::string() : "cannot write " + path;
}

// PCX and JPEG can be saved but not loaded. An extension without a reader leaves r as it was.
std::string load_image(const std::string& path, Raster& r) {
    const std::string e = lower_extension(path);
    bool ok;
    if (e == "bmp") ok = read_bmp(path, r);
    else if (e == "png") ok = read_png(path, r);
    else return "no image reader for the extension of " + path;
    return ok ? std::string() : "cannot read " + path;
}

}  // namespace gui::draw
