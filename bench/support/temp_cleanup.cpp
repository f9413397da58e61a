// Linked into every benchmark program: at the end of the process, the folders and files
// that its benchmarks made in the temporary directory (korvane_* and odx_* names that hold
// the process number) are removed, also those of a benchmark that stopped on an error.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

bool made_by_this_process(const std::string& name, const std::string& pid) {
    if (name.rfind("korvane_", 0) != 0 && name.rfind("odx_", 0) != 0 && name.rfind("numors_bench_", 0) != 0) return false;
    const std::string tag = "_" + pid;
    for (std::size_t at = name.find(tag); at != std::string::npos; at = name.find(tag, at + 1)) {
        const std::size_t end = at + tag.size();
        if (end == name.size() || name[end] == '_' || name[end] == '.') return true;
    }
    return false;
}

struct Temp_Cleanup {
    ~Temp_Cleanup() {
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::path tmp = fs::temp_directory_path(ec);
        if (ec) return;
        const std::string pid = std::to_string(::getpid());
        std::vector<fs::path> mine;
        for (fs::directory_iterator it(tmp, ec), end; !ec && it != end; it.increment(ec))
            if (made_by_this_process(it->path().filename().string(), pid)) mine.push_back(it->path());
        for (const fs::path& p : mine) fs::remove_all(p, ec);
    }
} cleanup;

}  // namespace
