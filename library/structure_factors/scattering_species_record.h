#pragma once
// Per-species scattering record for neutrons, X-rays and electrons (Fermi lengths,
// anomalous terms, X-ray coefficients), built from the tables for an atom list, with
// user-given scattering lines laid over the tabulated values.
#include <optional>
#include <string>
#include <vector>

#include "atoms/atom_records.h"
#include "atoms/file_lines.h"
#include "scattering/xray_form_table.h"
#include "spacegroups/space_group_record.h"

namespace odx {

struct Scattering_Species_Type {
    int Species_Count = 0;
    std::vector<std::string> Symb;  // 6 characters, as written
    std::vector<float> Br;          // Fermi length, real part (1e-12 cm)
    std::vector<float> Bi;          // imaginary part
    std::vector<float> Delta_Fp;    // f'
    std::vector<float> Delta_Fpp;   // f''
    std::vector<Xray_Form_Type> Xcoef;
};

// Up to this many user lines (B_, DELT_, XCOEFF_) are kept.
inline constexpr int Max_Additional_Scattering = 20;

void Allocate_Scattering_Species(int n, Scattering_Species_Type& record);
void Read_Additional_Scattering(const File_Lines_Type& lines, Scattering_Species_Type& record, bool& ok,
                                std::string& message);
// Rewrites the atoms' chemical symbols and Z and sets Table_Index[0] to the species number.
void Set_Scattering_Species(Atom_List_Type& atoms, Scattering_Species_Type& record, bool& ok,
                            std::string& message, std::optional<float> lambda = std::nullopt,
                            std::optional<int> unit = std::nullopt,
                            const Scattering_Species_Type* additional = nullptr);

}  // namespace odx
