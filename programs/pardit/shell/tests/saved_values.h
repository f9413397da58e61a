#pragma once
// The values of a saved control file, read back by the header words above them.
#include <algorithm>
#include <cstddef>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "test_support/text_files.h"

namespace pardit_test {

// The value that the text of a control file gives under a header word ("Cry", "NAlgor",
// ...): on the first "!" line that holds the word, the value in the same place on the
// next line; empty when there is none.
inline std::string value_under(const std::string& text, const std::string& word) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("!", 0) != 0) continue;
        const std::vector<std::string> names = odx_test::words(std::string_view(line).substr(1));
        const auto it = std::find(names.begin(), names.end(), word);
        if (it == names.end()) continue;
        if (!std::getline(in, line)) return "";
        const std::vector<std::string> values = odx_test::words(line);
        const auto at = static_cast<std::size_t>(it - names.begin());
        return at < values.size() ? values[at] : "";
    }
    return "";
}

}  // namespace pardit_test
