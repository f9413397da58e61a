#pragma once
// Interatomic distances and angles between atoms named by their labels, with images
// by the symmetry operators of the current group.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tavrex {

using Position = std::array<float, 3>;

// Labels typed with DIST and ANG (8 characters each); an ANG of three atoms has "ZZZ" fourth.
struct label_requests_type {
    std::vector<std::array<std::string, 2>> dist;
    std::vector<std::array<std::string, 4>> ang;
    std::vector<std::array<std::string, 2>> diff;
    bool keyword_DIFF = false;  // the last DIFF line was taken
};
inline label_requests_type label_requests;
// Window of the distances listed for all images of an atom (A).
inline float d_min = 0.5f, d_max = 3.0f;
// New atom on the line through the two atoms of a DIST_X, DIST_PLUS or DIST_DHA pair.
struct new_atom_request_type {
    bool dist_x = false, dist_plus = false, dist_dha = false;
    float new_atom_factor = 0.0f;  // DIST_X multiplier
    float plus_distance = 0.0f;    // DIST_PLUS: beyond the second atom (A)
    float d_H = 0.9f;              // DIST_DHA: from the second atom (A)
};
inline new_atom_request_type new_atom_request;
inline Position looked_up_position{};
// The same triple under the name the distance listings give it.
inline Position& coordinate_triple = looked_up_position;
inline float shared_scalar = 0.0f;

// Position of a label ("C12" or "C12_$3", the image by operator 3); false with a message when
// the label names no atom or no operator. The kind ("dist", "diff", "ang", "plane") names the
// request list in the debug trace.
bool get_label_atom_coord(const std::string& label, Position& position, int& atom_number,
                          std::string_view kind = "dist");
float distance_between_points(const Position& p1, const Position& p2);
void scalar_product_of_differences(const Position& p1, const Position& p2, const Position& p3, const Position& p4);
// Angle at B between B->A and B->C, or between B->A and C->D when D is given.
float angle_calculation(const Position& A, const Position& B, const Position& C, const Position* D);

// True when three consecutive atoms of four labels (n characters each, back to back) make
// an angle above 179 degrees: first the triple 1-2-3, then 2-3-4.
bool verif_linearity(std::string_view labels, int n);

// Every image of atom2 by the operators and the cell translations, listed against position1:
// mode "dist" the distances inside the window, mode "diff" every difference vector.
void calcul_distances_all_images(const std::string& label1, const std::string& label2, const Position& position1,
                                 int atom2, std::string_view mode);
void calcul_distances();
void calcul_angles();
void calcul_difference_vector();

bool identify_distance_tool(const std::string& keyword, int argument_count);
bool run_distance_tool(const std::string& keyword);

}  // namespace tavrex
