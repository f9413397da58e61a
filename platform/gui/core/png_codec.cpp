// PNG files of rasters: 8-bit RGB written, RGB or RGBA without interlacing read.
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "gui/core/kit_model.h"

namespace gui {

// Builds all rows in memory, compresses them as one zlib stream and wraps that in the chunks IHDR,
// IDAT and IEND. The file is opened after the compression has succeeded, so a failure there leaves
// an existing file as it was.
bool write_png(const Raster& r, const std::string& path) {
    std::vector<unsigned char> raw;
    // Each row takes one filter byte and three bytes a pixel: a raster of 2 by 1 needs 1 * (1 + 6)
    // = 7 bytes.
    raw.reserve(static_cast<std::size_t>(r.height) * (1 + 3 * r.width));
    for (int y = 0; y < r.height; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < r.width; ++x) {
            const std::uint32_t p = r.at(x, y);
            // Pixels are 0xRRGGBB, so the casts pick out red, green and blue in the order PNG
            // stores them; bits above the red byte are dropped.
            raw.push_back(static_cast<unsigned char>(p >> 16));
            raw.push_back(static_cast<unsigned char>(p >> 8));
            raw.push_back(static_cast<unsigned char>(p));
        }
    }
    // size goes in as the room available and comes back as the bytes used, hence the resize after
    // compress2.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(size);
    if (compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) return false;
    packed.resize(size);

    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    // PNG numbers are big-endian: 258 is written as 0, 0, 1, 2 whatever the byte order of the
    // machine.
    auto be32 = [](std::vector<unsigned char>& v, std::uint32_t x) {
        for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<unsigned char>(x >> s));
    };
    auto chunk = [&](const char* type, const std::vector<unsigned char>& data) {
        std::vector<unsigned char> c;
        be32(c, static_cast<std::uint32_t>(data.size()));
        c.insert(c.end(), type, type + 4);
        c.insert(c.end(), data.begin(), data.end());
        // The checksum covers the type and the data but not the length, so it starts 4 bytes into
        // the chunk.
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), c.data() + 4, static_cast<uInt>(c.size() - 4));
        be32(c, static_cast<std::uint32_t>(crc));
        out.write(reinterpret_cast<const char*>(c.data()), static_cast<std::streamsize>(c.size()));
    };
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.write(reinterpret_cast<const char*>(signature), 8);
    std::vector<unsigned char> ihdr;
    be32(ihdr, static_cast<std::uint32_t>(r.width));
    be32(ihdr, static_cast<std::uint32_t>(r.height));
    // After the two sizes come depth 8, colour type 2 (RGB), and zeros for compression, filter
    // method and no interlacing, 13 bytes in all.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
    chunk("IHDR", ihdr);
    chunk("IDAT", packed);
    chunk("IEND", {});
    return static_cast<bool>(out);
}

// A file that cannot be opened yields no bytes, which decode_png then refuses at the signature.
bool read_png(const std::string& path, Raster& r) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decode_png(bytes, r);
}

// Walks the chunks, gathers the compressed data, unpacks it and undoes the row filters. r is reset
// first and filled at the very end, so a false result leaves it a default Raster and never a
// half-decoded picture.
bool decode_png(std::string_view bytes, Raster& r) {
    r = Raster{};
    const std::vector<unsigned char> f(bytes.begin(), bytes.end());
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (f.size() < 8 || !std::equal(signature, signature + 8, f.begin())) return false;
    auto be32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(f[at]) << 24 | static_cast<std::uint32_t>(f[at + 1]) << 16 |
               static_cast<std::uint32_t>(f[at + 2]) << 8 | f[at + 3];
    };
    std::uint32_t width = 0, height = 0;
    int channels = 0;
    bool indexed = false;                 // colour type 3: one byte a pixel into the palette
    std::vector<std::uint32_t> palette;   // 0xRRGGBB
    std::vector<unsigned char> packed;
    // A chunk takes 12 bytes besides its data: length, type and checksum, 4 each. The loop
    // condition guarantees these, so the subtraction in the length test below cannot wrap.
    for (std::size_t at = 8; at + 12 <= f.size();) {
        const std::uint32_t n = be32(at);
        if (n > f.size() - at - 12) return false;
        const std::string type(f.begin() + static_cast<std::ptrdiff_t>(at + 4), f.begin() + static_cast<std::ptrdiff_t>(at + 8));
        const std::size_t data = at + 8;
        if (type == "IHDR" && n >= 13) {
            width = be32(data);
            height = be32(data + 4);
            const int depth = f[data + 8], colour = f[data + 9], interlace = f[data + 12];
            if (depth != 8 || (colour != 2 && colour != 3 && colour != 6) || interlace != 0) return false;
            indexed = colour == 3;
            // Bytes a pixel: 3 for RGB, 1 for a palette index, 4 for RGBA. It stays 0 when no IHDR
            // was seen, which is tested after the loop.
            channels = colour == 2 ? 3 : colour == 3 ? 1 : 4;
        } else if (type == "PLTE" && n % 3 == 0) {
            for (std::size_t k = 0; k < n; k += 3)
                palette.push_back(static_cast<std::uint32_t>(f[data + k]) << 16 |
                                  static_cast<std::uint32_t>(f[data + k + 1]) << 8 | f[data + k + 2]);
        } else if (type == "IDAT") {
            // The compressed stream may be spread over several IDAT chunks, cut at arbitrary
            // places, so the pieces are joined before unpacking.
            packed.insert(packed.end(), f.begin() + static_cast<std::ptrdiff_t>(data),
                          f.begin() + static_cast<std::ptrdiff_t>(data + n));
        }
        // Steps over the data and the checksum: an IHDR at 8 with 13 bytes has its data at 16, and
        // the next chunk starts at 16 + 13 + 4 = 33.
        at = data + n + 4;
    }
    // The limits are tested before the sizes are used for memory, and they also keep both within
    // int for the resize.
    if (!channels || width == 0 || height == 0 || width > 32768 || height > 32768) return false;
    if (indexed && palette.empty()) return false;
    const std::size_t stride = static_cast<std::size_t>(width) * channels;
    std::vector<unsigned char> raw((stride + 1) * height);
    uLongf size = static_cast<uLongf>(raw.size());
    // The unpacked data must fill the buffer exactly; a stream that is too long fails in
    // uncompress, one that is too short fails the size comparison.
    if (uncompress(raw.data(), &size, packed.data(), static_cast<uLong>(packed.size())) != Z_OK || size != raw.size())
        return false;
    // Undo the row filters.
    std::vector<unsigned char> prev(stride, 0), cur(stride);
    Raster out;
    out.resize(static_cast<int>(width), static_cast<int>(height));
    for (std::uint32_t y = 0; y < height; ++y) {
        const unsigned char* row = &raw[y * (stride + 1)];
        const int filter = row[0];
        for (std::size_t i = 0; i < stride; ++i) {
            // a is the same channel of the pixel to the left, b the byte above and c the one above
            // to the left, all already unfiltered. Outside the picture they count as 0, which is
            // why prev starts as zeros.
            const int a = i >= static_cast<std::size_t>(channels) ? cur[i - channels] : 0, b = prev[i],
                      c = i >= static_cast<std::size_t>(channels) ? prev[i - channels] : 0;
            int v = row[1 + i];
            switch (filter) {
                case 0: break;
                case 1: v += a; break;
                case 2: v += b; break;
                // The sum is formed in int, so it does not wrap before the halving: 200 and 100
                // give 150.
                case 3: v += (a + b) / 2; break;
                case 4: {
                    // Paeth filter: the neighbour closest to a + b - c is added, with ties going
                    // to a, then b. With a = 10, b = 20, c = 10 the estimate is 20, the distances
                    // are 10, 0 and 10, and b is taken.
                    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                    v += (pa <= pb && pa <= pc) ? a : pb <= pc ? b : c;
                    break;
                }
                default: return false;
            }
            // Filters work modulo 256: 250 + 10 is stored as 4.
            cur[i] = static_cast<unsigned char>(v);
        }
        for (std::uint32_t x = 0; x < width; ++x) {
            const unsigned char* p = &cur[x * channels];
            // An index beyond the palette becomes 0, black. The fourth byte of an RGBA pixel is
            // skipped, so transparency is lost.
            out.pixels[static_cast<std::size_t>(y) * width + x] =
                indexed ? (p[0] < palette.size() ? palette[p[0]] : 0u)
                        : static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
        }
        // The finished row becomes the one above for the next pass. The old buffer needs no
        // clearing, as each byte of cur is written before it is read.
        prev.swap(cur);
    }
    r = std::move(out);
    return true;
}

}  // namespace gui
