#pragma once
// Unformatted records. Sequential files carry a 4-byte little-endian length marker
// before and after each record's payload; stream files carry the bytes alone.
//
//   rt::RecordWriter w; w.put(n); w.put(values); rt::write_unformatted(10, w);
//   rt::RecordReader r; rt::read_unformatted(10, r); r.get(n); r.get(values);
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "runtime/channels.h"

namespace rt {

struct RecordWriter {
    std::vector<unsigned char> bytes;
    template <class T>
    void put(const T& x) {
        if constexpr (std::is_arithmetic_v<T>) {
            // resize and copy: g++ 12 misreads an inlined range insert here (-Wstringop-overflow)
            const std::size_t at = bytes.size();
            bytes.resize(at + sizeof(T));
            std::memcpy(bytes.data() + at, &x, sizeof(T));
        } else {
            for (const auto& e : x) put(e);
        }
    }
    // A character field of fixed width, padded with blanks.
    void put_text(const std::string& s, std::size_t width);
};

struct RecordReader {
    std::vector<unsigned char> bytes;
    std::size_t pos = 0;
    bool overrun = false;  // set when a get reads past the record
    template <class T>
    void get(T& x) {
        if constexpr (std::is_arithmetic_v<T>) {
            if (pos + sizeof(T) > bytes.size()) { overrun = true; x = T{}; return; }
            std::memcpy(&x, bytes.data() + pos, sizeof(T));
            pos += sizeof(T);
        } else {
            for (auto& e : x) get(e);
        }
    }
    // A character field of fixed width; trailing blanks are removed.
    void get_text(std::string& s, std::size_t width);
};

// An unformatted sequential scratch file for writing and reading back (rewind between):
// it has no name and is gone once the unit is closed or the program ends.
IoResult open_scratch(int unit);

// Sequential access: one whole record.
IoResult write_unformatted(int unit, const RecordWriter& rec);
IoResult read_unformatted(int unit, RecordReader& rec);
// Stream access: raw bytes.
IoResult write_stream(int unit, const void* data, std::size_t size);
IoResult read_stream(int unit, void* data, std::size_t size);

}  // namespace rt
