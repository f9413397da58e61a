#pragma once
// Item readers of the library's keyword files (.cfl): the cell, wavelength,
// sin(theta)/lambda range, space-group symbol, change of setting, and the ATOM lines
// with their anisotropic continuation lines (U_IJ, B_IJ, BETA).
//
// Range readers search lines N_Ini..N_End (1-based, inclusive) of a line array; a
// keyword is found anywhere in a line, in any case, lines beginning with "!" being
// passed over. Errors go to the structure-file error state (file_lines.h).
#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "atoms/atom_records.h"
#include "atoms/file_lines.h"
#include "cell/cell_type.h"
#include "geometry3d/vec3_types.h"

namespace odx {

using Line_Span = std::span<const std::string>;

struct Point_List_Type {
    int N_Points = 0;
    std::vector<std::string> Point_Name;  // 12 characters
    std::vector<int> Point_Flag;
    std::vector<Vec3> Point_Coords;
};

// "CELL a b c alpha beta gamma"; the line loses its first word.
void Read_CFL_Cell_Line(std::string& line, std::array<float, 6>& cell_values);
void Read_CFL_Cell_Parameters(Line_Span lines, int N_Ini, int N_End, std::array<float, 6>& cell_values);
// The "cell" item with standard deviations, built into a cell record.
void Read_CFL_Cell(Line_Span lines, int N_Ini, int N_End, Cell_Type& cell);
void Read_CFL_Wave(Line_Span lines, int N_Ini, int N_End, float& lambda1, float& lambda2, float& ratio);
void Read_CFL_SinTheta_Range(Line_Span lines, int N_Ini, int N_End, float& stl_min, float& stl_max);
// "spgr" (or "subg" when the subgroup switch is given, whatever its value), else "spaceg".
void Read_CFL_SpaceGroup_Symbol(Line_Span lines, int N_Ini, int N_End, std::string& symbol,
                                std::optional<bool> subgroup = std::nullopt);
// Twelve numbers (matrix by rows, origin shift) or a setting text such as a,b,c;1/2,0,0.
void Read_CFL_Transformation(Line_Span lines, int N_Ini, int N_End, Mat3& matrix, Vec3& origin);
// ATOM label species x y z [Biso [Occ [Moment [Charge]]]] [# info].
void Read_CFL_Atom_Line(std::string& line, Atom_Type& atom);
// kind: "u_ij", "b_ij" or "beta".
void Read_CFL_Anisotropic_Line(std::string_view line, Atom_Type& atom, std::string_view kind);
void Read_CFL_Atoms(Line_Span lines, int N_Ini, int N_End, Atom_List_Type& list);
void Read_CFL_Atom_Points(Line_Span lines, int N_Ini, int N_End, Point_List_Type& points);

// Helpers shared by the structure readers.
namespace cfl_detail {
// Chemical symbol of a species word: first letter upper case, the second in lower
// case unless it is a digit, "+" or "-".
std::string Chem_Symbol_From_Species(std::string_view species);
// Element of an atom-site label when the file gives no type symbol: "C(1)" is C,
// "OW1" O, "HA1" H, "Fe2A" Fe, "Ca1" Ca, "Cl1" Cl. A second letter joins the first only
// when the two make an element, in either case: "CA1" and "CL1" are calcium and
// chlorine as in the upper-case labels of small-molecule files (a macromolecular
// alpha carbon needs its type symbol). Empty when the label starts with no letter.
std::string Element_From_Label(std::string_view label);
// Charge coded in a species word such as Fe3+, O2-, Mn+2.
float Charge_From_Species(std::string_view species);
// Kind of an anisotropic continuation line ("u_ij", "b_ij", "beta"), blank otherwise.
std::string Anisotropic_Kind_Of_Line(std::string_view line);
// The walk over the ATOM lines of lines N_Ini..N_End that every keyword-file atom
// reader shares: each line beginning with ATOM is read, with the anisotropic line
// after it when `anisotropic`; an atom read goes to take(atom, line), a line that
// cannot be read to failed(line), the error state holding its message.
void Scan_Atom_Lines(Line_Span lines, int N_Ini, int N_End, bool anisotropic,
                     const std::function<void(const Atom_Type&, int)>& take,
                     const std::function<void(int)>& failed);
}  // namespace cfl_detail

}  // namespace odx
