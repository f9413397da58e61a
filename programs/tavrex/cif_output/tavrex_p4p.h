#pragma once
// SAINT P4P files: selection in the working folder and the reader.
#include <array>
#include <string>
#include <vector>

namespace tavrex {

constexpr int max_faces = 100;
inline std::array<std::string, max_faces> unknown_face_texts() {
    std::array<std::string, max_faces> t;
    t.fill("?");
    return t;
}

struct experiment_state_type {
    std::string P4P_file_name;
    std::string sample_name, title, SAINT_version, SAINT_date, source_word;
    std::string anode_code, radiation_label, radiation_type;
    std::array<float, 3> crystal_size{};
    bool crystal_size_known = false;
    std::array<float, 2> mosaicity{};
    // The crystal faces, one table for the P4P reader (the text of each FACE record) and the
    // faces-file reader (indices and distance), with one count.
    int nb_face = 0;
    std::array<std::string, max_faces> face_text = unknown_face_texts();
    std::array<std::array<int, 3>, max_faces> face_hkl{};
    std::array<float, max_faces> face_dist{};
    int cell_reflections = 0;
    float cell_theta_min = 0.0f, cell_theta_max = 0.0f;
    std::array<std::array<float, 3>, 3> UB{};
    bool UB_known = false;
    std::string morphology, colour, crystal_system, centring, P4P_symbol;
    bool cell_esd_known = false;
};
inline experiment_state_type experiment_state;
// The orientation matrix (row i, column j) and whether one is known, as the cell listing names them.
inline std::array<std::array<float, 3>, 3>& UB_matrix() { return experiment_state.UB; }
inline bool& UB_given() { return experiment_state.UB_known; }

// The file named (blank: chosen among the .P4P files of the working folder).
void read_P4P(const std::string& file_name);
// True when the file was read through or a CELL record was read.
bool READ_P4P_FILE(const std::string& file_name);

}  // namespace tavrex
