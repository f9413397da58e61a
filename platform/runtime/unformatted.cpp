// Unformatted sequential records (length markers before and after) and stream bytes.
#include "runtime/unformatted.h"

#include <cerrno>

#include <cstdio>

#include "runtime/unit_table.h"

namespace rt {

using namespace detail;

// Exactly width bytes are added: with width 5, "abc" gets two blanks, while a longer text is cut
// without an error.
void RecordWriter::put_text(const std::string& s, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) bytes.push_back(i < s.size() ? static_cast<unsigned char>(s[i]) : ' ');
}

void RecordReader::get_text(std::string& s, std::size_t width) {
    if (pos + width > bytes.size()) {
        overrun = true;
        s.clear();
        // Moving to the end makes later reads of one byte or more overrun too, instead of picking
        // up bytes from the middle of a field.
        pos = bytes.size();
        return;
    }
    // Only the text is shortened; pos still moves by the full width. A field of "ab" and two
    // blanks gives "ab" and advances 4, and an all-blank field gives an empty string.
    std::size_t n = width;
    while (n > 0 && bytes[pos + n - 1] == ' ') --n;
    s.assign(reinterpret_cast<const char*>(bytes.data() + pos), n);
    pos += width;
}

namespace {

// Shifts fix the byte order whatever the host's own: 258 is stored as 2, 1, 0, 0.
void put_marker(unsigned char* m, std::uint32_t n) {
    m[0] = static_cast<unsigned char>(n);
    m[1] = static_cast<unsigned char>(n >> 8);
    m[2] = static_cast<unsigned char>(n >> 16);
    m[3] = static_cast<unsigned char>(n >> 24);
}

std::uint32_t get_marker(const unsigned char* m) {
    // Each byte is widened before its shift; left as a promoted int, a top byte of 128 or more
    // would not fit when shifted by 24.
    return static_cast<std::uint32_t>(m[0]) | (static_cast<std::uint32_t>(m[1]) << 8) |
           (static_cast<std::uint32_t>(m[2]) << 16) | (static_cast<std::uint32_t>(m[3]) << 24);
}

IoResult damaged(int unit, const char* what) {
    return fail(err_record, "Damaged unformatted record on unit " + std::to_string(unit) + ": " + what);
}

}  // namespace

IoResult write_unformatted(int unit, const RecordWriter& rec) {
    IoResult r;
    Unit* u = unit_for(unit, Mode::unformatted_write, r);
    if (!u) return r;
    if (u->access == Access::stream) return write_stream(unit, rec.bytes.data(), rec.bytes.size());
    // read_unformatted refuses lengths above the same limit, so the two must change together.
    if (rec.bytes.size() > 0x7fffffffu)
        return fail(err_record, "Unformatted record too long for unit " + std::to_string(unit));
    unsigned char m[4];
    put_marker(m, static_cast<std::uint32_t>(rec.bytes.size()));
    std::size_t n = rec.bytes.size();
    // An empty record skips the payload write and consists of two zero markers.
    if (std::fwrite(m, 1, 4, u->file) != 4 || (n && std::fwrite(rec.bytes.data(), 1, n, u->file) != n) ||
        std::fwrite(m, 1, 4, u->file) != 4)
        return write_failure(*u, unit, errno);
    // The 8 is the two markers: a 12-byte payload moves the offset by 20. A failed write leaves it
    // alone.
    u->offset += static_cast<long long>(n) + 8;
    return {};
}

IoResult read_unformatted(int unit, RecordReader& rec) {
    IoResult r;
    Unit* u = unit_for(unit, Mode::unformatted_read, r);
    // Cleared before the unit is checked, so a call that fails there does not leave the previous
    // record's data in rec.
    rec.bytes.clear();
    rec.pos = 0;
    rec.overrun = false;
    if (!u) return r;
    if (u->access == Access::stream)
        return fail(err_unit, "Unit " + std::to_string(unit) + " is a stream: read it with read_stream");
    unsigned char m[4];
    std::size_t got = std::fread(m, 1, 4, u->file);
    // No bytes at all is the ordinary end of the file; one to three bytes mean a marker was cut
    // off.
    if (got == 0) return fail(iostat_end, "End of file on unit " + std::to_string(unit));
    if (got != 4) return damaged(unit, "truncated length marker");
    std::uint32_t len = get_marker(m);
    if (len > 0x7fffffffu) return damaged(unit, "bad length marker");
    // Guard against a damaged marker asking for more than the file holds.
    long here = std::ftell(u->file);
    std::fseek(u->file, 0, SEEK_END);
    long size = std::ftell(u->file);
    std::fseek(u->file, here, SEEK_SET);
    // The 4 is the closing marker. In a 20-byte file with here at 4, 16 bytes remain: a length of
    // 12 just fits, 13 is refused. Checking before the resize avoids a huge allocation.
    if (here < 0 || size < 0 || static_cast<long long>(len) + 4 > size - here)
        return damaged(unit, "record runs past the end of the file");
    rec.bytes.resize(len);
    if (len && std::fread(rec.bytes.data(), 1, len, u->file) != len) return damaged(unit, "truncated record");
    unsigned char t[4];
    if (std::fread(t, 1, 4, u->file) != 4 || get_marker(t) != len) return damaged(unit, "length markers differ");
    u->offset += static_cast<long long>(len) + 8;
    return {};
}

IoResult write_stream(int unit, const void* data, std::size_t size) {
    IoResult r;
    Unit* u = unit_for(unit, Mode::unformatted_write, r);
    if (!u) return r;
    if (size && std::fwrite(data, 1, size, u->file) != size) return write_failure(*u, unit, errno);
    u->offset += static_cast<long long>(size);
    return {};
}

IoResult read_stream(int unit, void* data, std::size_t size) {
    IoResult r;
    Unit* u = unit_for(unit, Mode::unformatted_read, r);
    if (!u) return r;
    std::size_t got = size ? std::fread(data, 1, size, u->file) : 0;
    // Counts the bytes that did arrive, so the offset also follows a short read. A request for
    // zero bytes succeeds, even at the end of the file.
    u->offset += static_cast<long long>(got);
    if (got != size) {
        if (std::ferror(u->file)) return fail(err_os, "Read error on unit " + std::to_string(unit));
        return fail(iostat_end, "End of file on unit " + std::to_string(unit));
    }
    return {};
}

}  // namespace rt
