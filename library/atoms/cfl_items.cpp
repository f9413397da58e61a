/*
 * Reads the items of a CFL text: cell, wavelength, sin theta range, space group, setting
 * transformation and atoms. The readers that take a line range look up their item by keyword
 * between N_Ini and N_End, while the line readers take one line already picked out. The
 * single-item readers clear the shared file-input error on entry, so a caller must look at it
 * before calling the next one. Atom lists and point lists share one scanner, which reads the ATOM
 * lines and hands each good atom, or the number of a bad line, to a callback.
 */
#include "atoms/cfl_items.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "text/fixed_text.h"
#include "text/number_reading.h"
#include "text/string_utilities.h"
#include "text/transformation_text.h"

namespace odx {

namespace {

constexpr std::string_view bad_cell = " Bad Cell Parameters...";

// Removes the first word from the caller's line, so the line has lost its keyword even when the
// comparison that follows fails. Only the first keep characters are returned, which lets a longer
// word with the same beginning pass as the keyword.
std::string first_word_upper(std::string& line, std::size_t keep) {
    std::string word;
    Cut_First_Word(line, nullptr, &word, nullptr);
    return Upper_Case(word.substr(0, std::min(keep, word.size())));
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

namespace cfl_detail {

// Takes at most two characters and drops the second if it is a digit or a sign: FE3+ gives Fe, O2-
// gives O. The result is not checked against a list of elements. The final trim removes the blank
// that a padded one-letter species leaves in second place.
std::string Chem_Symbol_From_Species(std::string_view species) {
    std::string s;
    if (species.empty()) return s;
    s += Upper_Case(species.substr(0, 1));
    if (species.size() > 1) {
        const char c = species[1];
        if (std::string_view("0123456789+-").find(c) == std::string_view::npos) s += Lower_Case(species.substr(1, 1));
    }
    return std::string(ftext::trim_right(s));
}

// Derives the element from the start of an atom label, in any letter case: CA1 gives Ca, while C1
// gives C because no letter follows. A label that does not begin with a letter gives an empty
// string. A single letter is returned without a check that it names an element.
std::string Element_From_Label(std::string_view label) {
    static constexpr std::string_view two_letter[] = {
        "He", "Li", "Be", "Ne", "Na", "Mg", "Al", "Si", "Cl", "Ar", "Ca", "Sc", "Ti", "Cr", "Mn", "Fe", "Co",
        "Ni", "Cu", "Zn", "Ga", "Ge", "As", "Se", "Br", "Kr", "Rb", "Sr", "Zr", "Nb", "Mo", "Tc", "Ru", "Rh",
        "Pd", "Ag", "Cd", "In", "Sn", "Sb", "Te", "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd", "Pm", "Sm", "Eu",
        "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf", "Ta", "Re", "Os", "Ir", "Pt", "Au", "Hg", "Tl",
        "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th", "Pa", "Np", "Pu", "Am", "Cm", "Bk", "Cf"};
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const std::string_view s = ftext::skip_blanks(label);
    if (s.empty() || !letter(s[0])) return {};  // s[0] of an empty word would read past it
    // The second letter is kept only when the pair names an element: a label such as OW1 (a
    // water oxygen) or C_1 would otherwise give the symbols Ow and C_, which no scattering
    // table holds, and the structure could not be computed.
    const std::string first = Upper_Case(s.substr(0, 1));
    if (s.size() < 2 || !letter(s[1])) return first;
    const std::string pair = first + Lower_Case(s.substr(1, 1));
    // The table is searched by exact case, so the pair must already be in the capital-then-small
    // form built above.
    const bool element = std::find(std::begin(two_letter), std::end(two_letter), pair) != std::end(two_letter);
    return element ? pair : first;
}

// Finds the sign in the first five characters and takes the single digit that belongs to it,
// before or after the sign. A plus is looked for before a minus, and a species with neither has
// charge 0.
float Charge_From_Species(std::string_view species) {
    std::string w(species.substr(0, std::min<std::size_t>(5, species.size())));
    // Padding to five characters lets the lookups at positions 3 and 4 work on short words such as
    // O-, where they find a blank and read it as 0.
    w.resize(5, ' ');
    // Character at 1-based position p as a one-digit number; -1 for a non-digit.
    auto digit = [&](int p) -> int {
        const char c = w[static_cast<std::size_t>(p - 1)];
        if (c == ' ') return 0;
        return is_digit(c) ? c - '0' : -1;
    };
    // Here i is the 1-based position of the sign. O-2 has it at 2 and FE3+ at 4, and both keep
    // their digit at position 3. With the sign at 3, a digit at position 2 is used (O2-),
    // otherwise the one at position 4 (FE+3). Any other position, or a character that is no digit,
    // gives 0.
    auto charge_at = [&](int i) -> int {
        int d = -1;
        if (i == 2 || i == 4) {
            d = digit(3);
        } else if (i == 3) {
            const char c = w[1];
            d = is_digit(c) ? c - '0' : digit(4);
        } else {
            return 0;
        }
        return d < 0 ? 0 : d;
    };
    const std::size_t plus = w.find('+');
    if (plus != std::string::npos) return static_cast<float>(charge_at(static_cast<int>(plus) + 1));
    const std::size_t minus = w.find('-');
    if (minus != std::string::npos) return -static_cast<float>(charge_at(static_cast<int>(minus) + 1));
    return 0.0f;
}

// Compares only the first four non-blank characters, in any case. An empty result means that the
// line holds no anisotropic terms, which is not an error for the scanner.
std::string Anisotropic_Kind_Of_Line(std::string_view line) {
    const std::string head = Upper_Case(ftext::skip_blanks(line).substr(0, std::min<std::size_t>(4, ftext::skip_blanks(line).size())));
    if (head == "U_IJ") return "u_ij";
    if (head == "B_IJ") return "b_ij";
    if (head == "BETA") return "beta";
    return {};
}

}  // namespace cfl_detail

// The line is consumed by the reading. The caller's cell_values change only when exactly six
// numbers were found.
void Read_CFL_Cell_Line(std::string& line, std::array<float, 6>& cell_values) {
    Reset_File_Input_Error();
    if (first_word_upper(line, 4) != "CELL") {
        Set_File_Input_Error(" Error reading the CELL keyword");
        return;
    }
    std::vector<float> v;
    std::vector<int> iv;
    int n = 0;
    GETNUM(line, v, iv, n);
    if (n != 6) {
        Set_File_Input_Error(" Error reading the Cell Parameters");
        return;
    }
    for (int i = 0; i < 6; ++i) cell_values[static_cast<std::size_t>(i)] = v[static_cast<std::size_t>(i)];
}

void Read_CFL_Cell_Parameters(Line_Span lines, int N_Ini, int N_End, std::array<float, 6>& cell_values) {
    Reset_File_Input_Error();
    int i = N_Ini;
    std::vector<float> v(6);
    std::vector<int> iv(6);
    int n = 0;
    Numbers_After_Keyword(lines, i, N_End, "cell", v, iv, n);
    if (n != 6) {
        Set_File_Input_Error(bad_cell, i);
        return;
    }
    for (int k = 0; k < 6; ++k) cell_values[static_cast<std::size_t>(k)] = v[static_cast<std::size_t>(k)];
}

void Read_CFL_Cell(Line_Span lines, int N_Ini, int N_End, Cell_Type& cell) {
    Reset_File_Input_Error();
    int i = N_Ini;
    std::vector<float> v(6), s(6);
    int n = 0;
    Numbers_Sigma_After_Keyword(lines, i, N_End, "cell", v, s, n);
    if (n != 6) {
        Set_File_Input_Error(bad_cell, i);
        return;
    }
    // Runs only after all six values are known to be present, so a failed read leaves the caller's
    // cell as it was.
    Define_Cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, cell, std::nullopt, Vec3{s[0], s[1], s[2]},
                Vec3{s[3], s[4], s[5]});
    cell.lengths_sigma = {s[0], s[1], s[2]};
    cell.angles_sigma = {s[3], s[4], s[5]};
}

// A missing wave item is not an error: both wavelengths become 1.54056 and the ratio 0. One number
// sets both wavelengths and keeps the ratio at 0; two numbers without a ratio get 0.5.
void Read_CFL_Wave(Line_Span lines, int N_Ini, int N_End, float& lambda1, float& lambda2, float& ratio) {
    Reset_File_Input_Error();
    lambda1 = 1.54056f;
    ratio = 0.0f;
    int i = N_Ini;
    std::vector<float> v(3);
    std::vector<int> iv(3);
    int n = 0;
    Numbers_After_Keyword(lines, i, N_End, "wave", v, iv, n);
    switch (n) {
        case 0: lambda2 = 1.54056f; break;
        case 1: lambda1 = lambda2 = v[0]; break;
        case 2: lambda1 = v[0]; lambda2 = v[1]; ratio = 0.5f; break;
        case 3: lambda1 = v[0]; lambda2 = v[1]; ratio = v[2]; break;
        default: break;
    }
}

// The item is optional and gives the range 0 to 1 when absent. A single number is the upper limit,
// so "rngsl 0.6" means 0 to 0.6.
void Read_CFL_SinTheta_Range(Line_Span lines, int N_Ini, int N_End, float& stl_min, float& stl_max) {
    Reset_File_Input_Error();
    int i = N_Ini;
    std::vector<float> v(2);
    std::vector<int> iv(2);
    int n = 0;
    Numbers_After_Keyword(lines, i, N_End, "rngsl", v, iv, n);
    switch (n) {
        case 0: stl_min = 0.0f; stl_max = 1.0f; break;
        case 1: stl_min = 0.0f; stl_max = v[0]; break;
        case 2: stl_min = v[0]; stl_max = v[1]; break;
        default: break;
    }
}

void Read_CFL_SpaceGroup_Symbol(Line_Span lines, int N_Ini, int N_End, std::string& symbol,
                                std::optional<bool> subgroup) {
    Reset_File_Input_Error();
    int i = N_Ini;
    std::string text;
    // The switch acts by its presence alone.
    Text_After_Keyword(lines, i, N_End, subgroup.has_value() ? "subg" : "spgr", text);
    // The second keyword is tried only when the first gave no text, so spgr or subg takes
    // precedence over spaceg.
    if (ftext::is_blank(text)) Text_After_Keyword(lines, i, N_End, "spaceg", text);
    symbol = std::string(ftext::trim_right(text));
    if (symbol.empty()) Set_File_Input_Error(" Problems reading the Space Group symbol/number");
}

// Accepts the setting either as twelve numbers or as a symbolic text. The numeric form is tried
// first, and the same call also returns the item's text for the second attempt.
void Read_CFL_Transformation(Line_Span lines, int N_Ini, int N_End, Mat3& matrix, Vec3& origin) {
    Reset_File_Input_Error();
    int i = N_Ini;
    std::vector<float> v(12);
    std::vector<int> iv(12);
    int n = 0;
    std::string text;
    Numbers_After_Keyword(lines, i, N_End, "trans", v, iv, n, '#', &text);
    text = ftext::fit(text, 80);
    if (n == 12 && !String_Error_Flag) {
        // The first nine numbers fill the matrix row by row, so v[5] goes to matrix[1][2]; the
        // last three are the origin.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                matrix[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = v[static_cast<std::size_t>(3 * r + c)];
        origin = {v[9], v[10], v[11]};
        return;
    }
    // No text at all means that the item is absent or empty, which is reported separately from a
    // text that cannot be parsed.
    if (ftext::is_blank(text)) {
        Set_File_Input_Error(" Bad matrix/origin setting...");
        return;
    }
    Setting_From_String(text, matrix, origin, "abc;");
    if (String_Error_Flag)
        Set_File_Input_Error(ftext::cat({" Bad matrix/origin setting in string: ", ftext::trim_right(text), " -> ",
                                         ftext::trim_right(String_Error_Message)}));
}

// Reads label, species and then up to seven values in fixed order: x, y, z, Biso, occupancy,
// moment, charge. Three are required, and the others keep what Default_Atom set. The line is cut
// word by word, so the caller should pass a copy if it still needs the text.
void Read_CFL_Atom_Line(std::string& line, Atom_Type& atom) {
    Reset_File_Input_Error();
    Default_Atom(atom);
    // What follows "#" is the atom's information; the number reading stops there.
    if (const std::size_t h = line.find('#'); h != std::string::npos)
        atom.Info = ftext::fit(std::string_view(line).substr(h + 1), 40);
    if (first_word_upper(line, 4) != "ATOM") {
        Set_File_Input_Error(" Error reading the ATOM keyword");
        return;
    }
    std::string word;
    Cut_First_Word(line, nullptr, &word, nullptr);
    atom.Label = ftext::fit(word, 5);
    Cut_First_Word(line, nullptr, &word, nullptr);
    const std::string species = ftext::fit(word, 5);
    atom.Scatt_Symbol = ftext::fit(species, 4);
    atom.Chem_Symbol = cfl_detail::Chem_Symbol_From_Species(species);
    // Numbers of the rest of the line (up to "#"), read as the item "atm" of a one-line
    // range; the line itself keeps what follows its third word.
    const std::string_view numbers = std::string_view(line).substr(0, line.find('#'));
    const std::string work = ftext::fit(ftext::cat({"atm ", ftext::trim_right(numbers)}), 132);
    std::vector<std::string> one{work};
    int first = 1;
    std::vector<float> v(10), s(10);
    int n = 0;
    Numbers_Sigma_After_Keyword(one, first, 1, "atm", v, s, n);
    std::string label20 = atom.Label;
    label20.resize(20, ' ');
    if (n < 1) {
        Set_File_Input_Error("Error reading parameters of atom:" + label20);
        return;
    }
    if (n < 3) {
        Set_File_Input_Error("Error reading Coordinates of atom:" + label20);
        return;
    }
    // A word after the coordinates that is no number (a Biso typed O.5) would silently
    // leave the values after it at zero.
    if (String_Error_Flag) {
        Set_File_Input_Error("Error reading parameters of atom:" + label20);
        return;
    }
    // A value beyond the range of a real (1e39) reads as infinite: a damaged line.
    for (int k = 0; k < std::min(n, 7); ++k) {
        // Checks just the values that are stored below, at most seven, although v and s have room
        // for ten. The check comes before the first assignment, so no infinite number reaches the
        // atom.
        if (!std::isfinite(v[static_cast<std::size_t>(k)]) || !std::isfinite(s[static_cast<std::size_t>(k)])) {
            Set_File_Input_Error("Error reading parameters of atom:" + label20);
                return;
        }
    }
    atom.Coords = {v[0], v[1], v[2]};
    atom.Coords_Sigma = {s[0], s[1], s[2]};
    // Values are known by position alone, so an occupancy can be given only after a Biso, and a
    // charge only after a moment.
    if (n >= 4) {
        atom.Biso = v[3];
        atom.Biso_Sigma = s[3];
    }
    if (n >= 5) {
        atom.Occ = v[4];
        atom.Occ_Sigma = s[4];
    }
    if (n >= 6) atom.Moment = v[5];
    if (n >= 7) atom.Charge = v[6];
    // A charge typed as 0 counts as not given, and the species then decides: O-2 with no charge
    // value gets -2.
    if (std::abs(atom.Charge) < 1.0e-5f) atom.Charge = cfl_detail::Charge_From_Species(species);
}

// Expects exactly six numbers after the keyword and stores them, with their sigmas, in the order
// read. An empty remainder leaves n at 0 and ends in the same error as a wrong count.
void Read_CFL_Anisotropic_Line(std::string_view line, Atom_Type& atom, std::string_view kind) {
    Reset_File_Input_Error();
    atom.Aniso_Kind = std::string(ftext::trim_right(kind));
    std::string rest(line);
    Cut_First_Word(rest);
    std::vector<float> v(6), s(6);
    int n = 0;
    if (!ftext::is_blank(rest)) Read_Numbers_Sigma(rest, v, s, n);
    if (n != 6) {
        std::string label20 = atom.Label;
        label20.resize(20, ' ');
        Set_File_Input_Error("  Error reading the anisotropic thermal parameters of atom:" + label20);
        return;
    }
    for (std::size_t k = 0; k < 6; ++k) {
        atom.U[k] = v[k];
        atom.U_Sigma[k] = s[k];
    }
    // Set last, so an atom is marked anisotropic only once all six terms are stored; Aniso_Kind,
    // by contrast, is already set when the reading fails.
    atom.Thermal_Kind = "aniso";
}

namespace cfl_detail {

// Walks the 1-based lines N_Ini to N_End, limited to the lines that exist. take is called only for
// atoms read without error, and failed gets the number of the line that was rejected; the scan
// continues after either.
void Scan_Atom_Lines(Line_Span lines, int N_Ini, int N_End, bool anisotropic,
                     const std::function<void(const Atom_Type&, int)>& take,
                     const std::function<void(int)>& failed) {
    const int last = std::min<int>(N_End, static_cast<int>(lines.size()));
    for (int i = std::max(N_Ini, 1); i <= last; ++i) {
        const std::string& raw = lines[static_cast<std::size_t>(i - 1)];
        if (raw.size() < 4 || Upper_Case(std::string_view(raw).substr(0, 4)) != "ATOM") continue;
        std::string line = ftext::adjustl(raw);
        Atom_Type atom;
        Read_CFL_Atom_Line(line, atom);
        // The atom reader clears the flag on entry, so at this point it speaks for this line
        // alone.
        if (File_Input_Error_Flag) {
            failed(i);
            continue;
        }
        // The next line may hold the anisotropic terms; the walk goes on with it
        // whatever it holds.
        if (anisotropic && i < static_cast<int>(lines.size())) {
            // Because i is 1-based, index i is the following line. It may lie just beyond N_End,
            // so the terms of the last atom in the range are still found.
            const std::string& next = lines[static_cast<std::size_t>(i)];
            const std::string kind = Anisotropic_Kind_Of_Line(next);
            if (!kind.empty()) {
                Read_CFL_Anisotropic_Line(ftext::adjustl(next), atom, kind);
                if (File_Input_Error_Flag) {
                    // Bad anisotropic terms reject the whole atom, and the line reported is the
                    // one with the terms, not the ATOM line.
                    failed(i + 1);
                    continue;
                }
            }
        }
        take(atom, i);
    }
}

}  // namespace cfl_detail

void Read_CFL_Atoms(Line_Span lines, int N_Ini, int N_End, Atom_List_Type& list) {
    int n = 0;
    cfl_detail::Scan_Atom_Lines(
        lines, N_Ini, N_End, true,
        [&](const Atom_Type& atom, int) {
            // The list grows when needed but never shrinks: reading 3 atoms into a list of 10
            // records leaves 10 records and N_Atoms 3. Users must therefore go by N_Atoms, not by
            // the vector's size.
            if (static_cast<int>(list.Atoms.size()) <= n) list.Atoms.resize(static_cast<std::size_t>(n) + 1);
            list.Atoms[static_cast<std::size_t>(n)] = atom;
            ++n;
        },
        [](int line) { File_Input_Error_Line = line; });
    list.N_Atoms = n;
}

void Read_CFL_Atom_Points(Line_Span lines, int N_Ini, int N_End, Point_List_Type& points) {
    int n = 0;
    // With false the scanner passes over anisotropic lines, so an error in them cannot cost a
    // point that needs only its coordinates.
    cfl_detail::Scan_Atom_Lines(
        lines, N_Ini, N_End, false,
        [&](const Atom_Type& atom, int) {
            const std::size_t k = static_cast<std::size_t>(n);
            // The three arrays are grown separately because the caller's may differ in length;
            // after this each has an entry k.
            if (points.Point_Name.size() <= k) points.Point_Name.resize(k + 1);
            if (points.Point_Flag.size() <= k) points.Point_Flag.resize(k + 1);
            if (points.Point_Coords.size() <= k) points.Point_Coords.resize(k + 1);
            points.Point_Name[k] = ftext::fit(atom.Label, 12);
            points.Point_Flag[k] = 0;
            points.Point_Coords[k] = atom.Coords;
            ++n;
        },
        [](int line) { File_Input_Error_Line = line; });
    points.N_Points = n;
}

}  // namespace odx
