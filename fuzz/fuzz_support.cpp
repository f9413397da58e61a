#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "runtime/system.h"

namespace fuzz {

std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t b = 0;
    while (b < text.size()) {
        std::size_t e = text.find('\n', b);
        if (e == std::string_view::npos) e = text.size();
        std::string_view l = text.substr(b, e - b);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        lines.emplace_back(l);
        b = e + 1;
    }
    return lines;
}

const std::string& scratch_dir() {
    static const std::string dir = [] {
        std::string base = std::filesystem::temp_directory_path().string() + "/odx_fuzz.XXXXXX";
        std::vector<char> t(base.begin(), base.end());
        t.push_back('\0');
        if (!mkdtemp(t.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        std::string d(t.data());
        // Removed when the process ends normally.
        static struct Cleanup {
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

}  // namespace fuzz
