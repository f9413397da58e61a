#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <string_view>

#include "patterns/diffraction_pattern.h"
#include "patterns/pattern_loading.h"

namespace pattern_test {

// Writes a file in the test's scratch folder and returns its name.
inline std::string write_file(const std::string& name, std::string_view text) {
    std::ofstream(name, std::ios::binary) << text;
    return name;
}

inline std::string data_file(const std::string& relative) { return std::string(TEST_DATA_DIR) + "/" + relative; }

// Loads a file through the mode dispatcher.
inline odx::Diffraction_Pattern load(const std::string& name, std::string_view mode) {
    odx::Diffraction_Pattern p;
    odx::Load_Diffraction_Pattern(name, p, mode);
    return p;
}

}  // namespace pattern_test
