#pragma once
// Crystal size, linear absorption coefficient, F(000) and expected transmissions.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "tavrex/core/tavrex_crystal_size.h"
#include "tavrex/core/tavrex_matrix_tools.h"

namespace tavrex {

// Path lengths (mm) of the TRANSMISSION keyword.
struct transmission_request_type {
    bool keyword_TRANSMISSION = false;
    std::vector<float> x;
};
inline transmission_request_type transmission_request;

struct absorption_results_type {
    float F_000 = 0.0f;
    float mu = 0.0f;  // cm-1
    float T_min = 0.0f, T_max = 0.0f;
};
inline absorption_results_type absorption_results;
inline bool keyword_MU = false;

void crystal_volume_calculation(std::string_view mode);

// MU and its synonyms: needs the cell and the wavelength.
void absorption_routine();
// mu from the chemical content for the current beam (and F(000) for X-rays).
void absorption_calculation();
// Anode symbol "Ag", "Mo", "Cu", "Ni", "Co", "Fe" or "Cr".
// Total cross section of every species for anode slot 0 to 6 (Ag Mo Cu Ni Co Fe Cr).
void xray_cross_section(int slot);
void calcul_X_mu(std::string_view anode);
void write_mu(std::string_view text);

void reset_absorption_state();
// Keywords of this family: SIZE, MU (line form), TRANSMISSION (identification form).
bool identify_absorption_keyword(const std::string& line);
bool identify_absorption_tool(const std::string& keyword, int argument_count);
bool run_absorption_tool(const std::string& keyword);

// Ratio of minimum to maximum apparent transmission from the SADABS lines of import.cif.
void GET_SADABS_RATIO();

}  // namespace tavrex
