#pragma once
// A structure read from lines held in memory, as the readers' tests need it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "atoms/structure_input.h"

namespace odx::test_support {

using Lines = std::vector<std::string>;

struct Structure {
    Cell_Type cell;
    Space_Group_Type spg;
    Atom_List_Type atoms;
};

inline Structure from_lines(const Lines& lines, const char* mode, int phase = 1) {
    Structure s;
    File_Lines_Type buffer;
    buffer.N_Lines = static_cast<int>(lines.size());
    buffer.Line = lines;
    Structure_From_Lines("no-such-file", s.cell, s.spg, s.atoms,
                         mode ? std::optional<std::string_view>(mode) : std::nullopt, phase, nullptr, &buffer);
    return s;
}

}  // namespace odx::test_support
