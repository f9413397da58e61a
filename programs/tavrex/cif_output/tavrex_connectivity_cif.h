#pragma once
// CIF loop rows of the connectivity calculation: _geom_bond_ and _geom_angle_ rows made
// from the lines of the distance and angle listing, on the CIF output channel.
#include <string>
#include <utility>
#include <vector>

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

// Rows of a loop that repeats the tags of an earlier loop of the same data block are moved to
// the end of that earlier loop, and the repeated loop goes: a CIF names each tag once. Only
// loops whose first tag is one of `first_tags` are merged.
std::vector<std::string> merged_CIF_loops(const std::vector<std::string>& lines,
                                          const std::vector<std::string>& first_tags);
// The same on the file open on the CIF output channel, rewritten and left open at its end.
void merge_repeated_CIF_loops(const std::vector<std::string>& first_tags);
// First tags of the loops that a run may write more than once: bonds, angles, atom sites.
std::vector<std::string> repeatable_CIF_loops();
// Merges at the end of its scope (every way out of a routine that writes such loops).
struct repeated_CIF_loops_merge {
    std::vector<std::string> first_tags;
    explicit repeated_CIF_loops_merge(std::vector<std::string> tags = repeatable_CIF_loops())
        : first_tags(std::move(tags)) {}
    repeated_CIF_loops_merge(const repeated_CIF_loops_merge&) = delete;
    repeated_CIF_loops_merge& operator=(const repeated_CIF_loops_merge&) = delete;
    ~repeated_CIF_loops_merge() { merge_repeated_CIF_loops(first_tags); }
};

}  // namespace tavrex
