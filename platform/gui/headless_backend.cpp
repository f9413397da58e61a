#include <array>
#include <fstream>

#include "gui/backend.h"
#include "runtime/system.h"

namespace gui {

namespace {

void headless_present(const Journal_Entry& entry) {
    const std::string path = rt::get_env(journal_variable);
    if (path.empty()) return;
    std::ofstream out(path, std::ios::app);
    if (out) out << entry.line() << '\n';
}

int headless_close_box(int button_type, int default_button) {
    if (button_type == OKOnly) return CommonOK;
    auto& answers = model().answers;
    if (answers.empty()) return default_button;
    const int b = answers.front();
    answers.pop_front();
    return b;
}

constexpr Backend headless{"headless", headless_present, headless_close_box};
constexpr std::array<const Backend*, 1> backends{&headless};

const Backend*& current() {
    static const Backend* b = [] {
        const std::string wanted = rt::get_env(backend_variable);
        for (const Backend* k : backends)
            if (k->name == wanted) return k;
        return &headless;
    }();
    return b;
}

}  // namespace

const Backend& headless_backend() { return headless; }

const Backend& backend() { return *current(); }

bool select_backend(std::string_view name) {
    for (const Backend* k : backends)
        if (k->name == name) {
            current() = k;
            return true;
        }
    return false;
}

}  // namespace gui
