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

// The drivers of whole programs: standard input from /dev/null (a question to the
// user reads an end of file) and the stop handler.
void install_program_handlers();

// An input of several files: the first file's text, then further files each begun by a
// line "=== <name>" (names of letters, digits, '.', '_' and '-' only; others are dropped).
struct Input_File {
    std::string name;
    std::string text;
};
std::vector<Input_File> files_of(std::string_view text, std::string_view first_name);

// Empties the scratch folder, writes the files there and runs the step with the scratch
// folder as the working folder (so that the relative names of the input reach its files
// and the outputs stay there), then closes every unit. A stop ends only the step.
void run_in_scratch(const std::vector<Input_File>& files, void (*step)(void*), void* context);
template <class F>
void run_in_scratch(const std::vector<Input_File>& files, F&& f) {
    run_in_scratch(files, [](void* c) { (*static_cast<F*>(c))(); }, &f);
}

}  // namespace fuzz
