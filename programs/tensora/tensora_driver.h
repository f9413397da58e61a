#pragma once
// Console program of the representation analysis.
#include <string>
#include <vector>

namespace tensora {

// Always ends through rt::stop_program.
[[noreturn]] void Tensora_Main(const std::vector<std::string>& args);

}  // namespace tensora
