#pragma once
// Internal: the table of numbered channels shared by the formatted, list-directed
// and unformatted layers.
#include <cstdio>
#include <string>

#include "runtime/channels.h"

namespace rt::detail {

enum class Mode { none, read, write, readwrite, unformatted_read, unformatted_write, unformatted_readwrite };

struct Unit {
    bool open = false;
    bool preconnected = false;  // units 5 and 6 on the process's standard streams
    Mode mode = Mode::none;
    Access access = Access::sequential;
    std::FILE* file = nullptr;
    std::string path;
    std::string temp_path;           // a file that replaces path: written here, renamed over path at close
    std::string given_path;          // the name the unit was opened by
    int temp_slot = -1;              // the temporary file's entry for the signal handler
    bool write_failed = false;       // a write or flush failed: the close keeps the old file
    long long offset = 0;            // byte position of the next record (kept by hand: ftell costs a call)
    long long truncate_at = -1;      // set by backspace after writing: the next write cuts the file here
    long long last_record_start = -1;
    char* line = nullptr;            // getline buffer
    std::size_t line_cap = 0;
    std::string record;              // the record last read (formatted reads work on it)
    Mode last_use = Mode::none;      // a read-write unit: the direction of its last transfer
};

constexpr int err_format = iostat_format_error;
constexpr int err_type = iostat_type_error;
constexpr int err_value = iostat_value_error;
constexpr int err_unit = iostat_unit_error;
constexpr int err_os = iostat_os_error;
constexpr int err_record = iostat_record_error;
constexpr int err_items = iostat_items_error;

IoResult fail(int code, std::string message);
// A failed write on the unit: the unit's file is not committed, and the failure is
// remembered for the program's stop (rt::first_write_error).
IoResult write_failure(Unit& u, int unit, int error_number);

// The unit when it is open for the given use, otherwise a failure naming the problem.
Unit* unit_for(int unit, Mode want, IoResult& r);

}  // namespace rt::detail
