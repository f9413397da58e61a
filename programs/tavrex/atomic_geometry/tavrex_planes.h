#pragma once
// Centroids of groups of atoms (BARY), mean planes (PLANE) and the Tolman cone angle of a
// ligand (TOLMAN), all from the current atom list and cell.
#include <array>
#include <string>
#include <vector>

namespace tavrex {

struct group_requests_type {
    std::vector<std::vector<std::string>> centroids;  // labels, 8 characters each; 100 groups
    std::vector<std::vector<std::string>> planes;     // at most 20 labels each
    bool keyword_BARY = false, keyword_PLANE = false;
};
inline group_requests_type group_requests;

struct tolman_request_type {
    int count = 0;
    std::array<std::string, 5> labels;  // M, X, L1, L2, L3
    std::array<float, 3> R_vdw{-1.0f, -1.0f, -1.0f};
    bool radii_given = false;
    bool keyword_TOLMAN = false;
};
inline tolman_request_type tolman_request;

void barycentre();
void calcul_plane();
void calcul_Tolman_angle();

bool identify_group_tool(const std::string& keyword, int argument_count);
bool run_group_tool(const std::string& keyword);

}  // namespace tavrex
