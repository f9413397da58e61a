#pragma once
// CIF loop rows of the connectivity calculation: _geom_bond_ and _geom_angle_ rows made
// from the lines of the distance and angle listing, on the CIF output channel.
#include <string>

namespace tavrex {

// Position (1 .. general multiplicity) of the first operator of the current group whose
// text is the given one; 0 when none is.
int find_symmetry_operator_number(const std::string& operator_text);
// "( C1   )-( C2   ): 1.52300 ... (tx,ty,tz) op" -> "C1    C2       1.52300   3_565 ?";
// a line without the two labels and the translation writes nothing.
void write_CIF_distance_line(const std::string& line);
// "( C1   )-( C2   )-( C3   ): 109.500" -> "C1    C2    C3    109.500      .       .       ?".
void write_CIF_angle_line(const std::string& line);
// The bond row of a neighbour found by the program's own search (operator k, translation t).
std::string CIF_bond_row(const std::string& label_1, const std::string& label_2, float d, int k, int tx, int ty, int tz);

}  // namespace tavrex
