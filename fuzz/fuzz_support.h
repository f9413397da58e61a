#pragma once
// Shared pieces of the fuzz drivers: the input as lines, a scratch folder for
// readers that open files, and a stop handler that returns control to the driver.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// The input as text.
inline std::string_view text_of(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Lines split at '\n' (a '\r' before it dropped), as a file reader would see them.
std::vector<std::string> lines_of(std::string_view text);

// A folder of this process for the files that readers open (made on first use).
const std::string& scratch_dir();

// Writes the text to a file of the scratch folder and returns its path.
std::string write_scratch(std::string_view name, std::string_view text);

// Thrown by the stop handler that every driver installs: a reader that stops the
// program ends only the current input.
struct Stopped {
    int code = 0;
};
void install_stop_handler();

}  // namespace fuzz
