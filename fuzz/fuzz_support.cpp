/*
 * Turns raw fuzzer input into lines or named files, and runs a step on those files inside one
 * temporary folder per process. A stop of the program under test becomes a thrown Stopped, which
 * run_in_scratch catches before it closes the channels and puts the working folder back for the
 * next input. The stop handler must therefore be installed before a step runs.
 */
#include "fuzz_support.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "runtime/channels.h"
#include "runtime/system.h"

namespace fuzz {

std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t b = 0;
    while (b < text.size()) {
        std::size_t e = text.find('\n', b);
        if (e == std::string_view::npos) e = text.size();
        std::string_view l = text.substr(b, e - b);
        // Empty lines are kept and a final newline adds none: "a\r\n\nb\n" gives "a", "" and "b".
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        lines.emplace_back(l);
        b = e + 1;
    }
    return lines;
}

const std::string& scratch_dir() {
    static const std::string dir = [] {
        std::string base = std::filesystem::temp_directory_path().string() + "/odx_fuzz.XXXXXX";
        // mkdtemp overwrites the X's in place, so it needs a writable buffer that ends in a null.
        std::vector<char> t(base.begin(), base.end());
        t.push_back('\0');
        if (!mkdtemp(t.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        std::string d(t.data());
        // Removed when the process ends normally.
        static struct Cleanup {
            // A copy of its own: this object is complete before dir is, so it is destroyed after
            // dir.
            std::string path;
            ~Cleanup() {
                std::error_code ec;
                std::filesystem::remove_all(path, ec);
            }
        } cleanup{d};
        return d;
    }();
    return dir;
}

std::string write_scratch(std::string_view name, std::string_view text) {
    std::string path = scratch_dir() + "/" + std::string(name);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(text.data(), static_cast<std::streamsize>(text.size()));
    return path;
}

void install_stop_handler() {
    rt::set_stop_handler([](int code, std::string_view) { throw Stopped{code}; });
}

void install_program_handlers() {
    if (!std::freopen("/dev/null", "r", stdin)) std::perror("/dev/null");
    install_stop_handler();
}

namespace {

bool plain_name(std::string_view name) {
    if (name.empty() || name.size() > 64 || name == "." || name == "..") return false;
    // No slash passes, so a name stays directly in the scratch folder. The cast keeps negative
    // char values away from isalnum.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-')) return false;
    return true;
}

}  // namespace

std::vector<Input_File> files_of(std::string_view text, std::string_view first_name) {
    std::vector<Input_File> files{{std::string(first_name), {}}};
    // False after a refused name, whose lines are dropped until the next accepted one: "a\n===
    // b.cif\nc\n=== x/y\nd" keeps "a\n" and "c\n" but not "d".
    bool keep = true;
    std::size_t b = 0;
    while (b < text.size()) {
        std::size_t e = text.find('\n', b);
        e = e == std::string_view::npos ? text.size() : e + 1;
        std::string_view line = text.substr(b, e - b);
        if (line.substr(0, 4) == "=== ") {
            std::string_view name = line.substr(4);
            while (!name.empty() && (name.back() == '\n' || name.back() == '\r' || name.back() == ' ')) name.remove_suffix(1);
            keep = plain_name(name);
            if (keep) files.push_back({std::string(name), {}});
        } else if (keep) {
            files.back().text.append(line);
        }
        b = e;
    }
    return files;
}

void run_in_scratch(const std::vector<Input_File>& files, void (*step)(void*), void* context) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(scratch_dir(), ec)) fs::remove_all(entry.path(), ec);
    for (const auto& f : files) write_scratch(f.name, f.text);
    // Taken before the change of folder, so that the last line can return here after a stop too.
    const fs::path here = fs::current_path(ec);
    fs::current_path(scratch_dir(), ec);
    try {
        step(context);
    } catch (const Stopped&) {
    }
    rt::close_all();
    // A run that held its outputs and did not stop leaves nothing held for the next input.
    rt::discard_replacements();
    fs::current_path(here, ec);
}

}  // namespace fuzz
