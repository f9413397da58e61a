/*
 * Turns the symmetry-mode amplitudes of one phase into atom positions and writes them to viewer
 * files, two listings and a keyword file. Write_Mode_Structures fills a Mode_Phase with the
 * phase's text lines, operators and mode vectors, and the helpers read it without changing it.
 * mode_form or representation_form then goes through the modes or the representations, handing
 * single_structure a test that picks the mode vectors displacement has to sum. The final structure
 * sums the vectors without such a test and adds standard deviations from the refined amplitudes.
 * These steps start from the reference positions in the shared atom table, so the table is
 * overwritten only after the last of them.
 */
#include "export/mode_structures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "cycles/magnetic_update.h"
#include "export/export_support.h"
#include "export/viewer_file.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "spacegroups/symmetry_operators.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/run_log.h"
#include "text/findfmt.h"
#include "text/string_utilities.h"
#include "text/value_sigma.h"

namespace korvane {

namespace ftext = odx::ftext;
using namespace export_support;

namespace {

// Units of the two listings. This code writes to both but neither opens nor closes them. Out gets
// the tables with the displacement columns, Sum only the global amplitudes and the final
// positions.
constexpr int Out = 7;
constexpr int Sum = 8;

std::string vs(float v, float s) { return ftext::trimmed(odx::Value_Sigma_String(v, s, 80)); }

// The buffer cut or padded to its first n characters, then the text. A word that runs up
// to the column keeps one blank before a text that has none: written flush, a four-character
// species (FE3+) and a negative x, or a z that runs to the column and a dx that fills its
// field, would join into one word that neither the viewer nor a reader of the structure
// file can split again.
std::string put(const std::string& buffer, std::size_t n, const std::string& text) {
    std::string b = ftext::pad(buffer, n);
    if (n > 0 && b[n - 1] != ' ' && !text.empty() && text[0] != ' ') b += ' ';  // an empty text has no text[0] to read
    return b + text;
}

std::string upper_text(std::string s) { return odx::Upper_Case(s); }

// One-based position of the text, with 0 for absent. The 0 lets callers test for presence, and the
// position of a one-character mark is also the zero-based index of the character after it.
std::size_t pos(const std::string& text, const char* what) {
    const auto k = text.find(what);
    return k == std::string::npos ? 0 : k + 1;
}

// Display text of an atom: after "#", up to the first drawing keyword; a colour name
// replaced by the colour.
std::string display_text(const Atom_Record& a) {
    // Positions are found in the upper-case copy and applied to the original, so the letter case
    // of the text is kept. For "#red BOND" h is 1 and e is 6, so four characters from index 1 give
    // "red". Without "#" h is 0 and the text begins at the start of the comment; a keyword
    // directly after "#" or before it leaves the text empty. The padding to 80 keeps h within the
    // string for substr.
    const std::string t = ftext::pad(a.Atom_Comment, 80);
    const std::string u = upper_text(t);
    const std::size_t h = pos(u, "#"), b = pos(u, "BOND"), k = pos(u, "CONN"), q = pos(u, "POLY");
    const std::size_t e = b > 0 ? b : k > 0 ? k : q;
    std::string text;
    if (e == 0) text = t.substr(h);
    else if (e > h + 1) text = t.substr(h, e - 1 - h);
    if (upper_text(text).find("COLOR") != std::string::npos) text = Viewer_Colour_Text(text, false);
    return ftext::trimmed(text);
}

// Species of the single-structure files: a magnetic form-factor name gives its element.
std::string single_species(const Atom_Record& a) {
    if (a.N_t == 1 || a.N_t == 3) return element_of(a.Typ, 1);
    return ftext::pad(a.Typ, 4);
}

// Species of the final keyword file: the bond-valence species name with "BVS".
std::string final_species(const Phase_Record& r, const Atom_Record& a) {
    if (ftext::trimmed(r.BVS_Switch) != "BVS") return ftext::pad(a.Typ, 4);
    // Spc is one-based and runs through the cations first, then the anions: with two cations, 2 is
    // the second cation and 3 the first anion. A number outside both lists falls back on the
    // atom's own species name.
    const int s = a.Spc;
    if (s >= 1 && s <= r.N_cations) return ftext::pad(r.Cation_Names[static_cast<std::size_t>(s - 1)], 4);
    if (s > r.N_cations && s - r.N_cations <= Max_Bond_Valence_Ions)
        return ftext::pad(r.Anion_Names[static_cast<std::size_t>(s - r.N_cations - 1)], 4);
    return ftext::pad(a.Typ, 4);
}

// Length of a difference in cell fractions, from the metric tensor: the root of d·GD·d. With a = 4
// and d = (0.1, 0, 0), GD[0][0] is 16, the sum 0.16 and the length 0.4. Rounding can bring the sum
// just below zero, so it is held at zero before the root.
float distance(const odx::Cell_Type& cell, const odx::Vec3& d) {
    float s = 0.0f;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) s += d[i] * cell.GD[i][j] * d[j];
    return std::sqrt(std::max(s, 0.0f));
}

// Rotation part of an operator as a moment transformation in the u,v,w form.
std::string rotation_text(const odx::Symmetry_Operator_Type& op) {
    // A zero translation is passed so that the text holds the rotation part alone; -x,y,-z becomes
    // -u,v,-w.
    std::string t = odx::Operator_To_Text(op.Rot, odx::Vec3{});
    for (char& c : t) c = c == 'x' ? 'u' : c == 'y' ? 'v' : c == 'z' ? 'w' : c;
    return ftext::trimmed(t);
}

// Working data of one call. ph is one-based, and atom i of the phase (from 1) is atom(first + i).
// The record and the vectors are only pointed to, so both must stay in place while this is in use.
struct Mode_Phase {
    int ph = 0, first = 0, nat = 0;
    const Phase_Record* r = nullptr;
    bool shubnikov = false;
    std::string base;
    std::string cell_line, group_line;
    std::vector<std::string> symm, msym, magnetic_msym;
    float m_max = 0.0f;
    const std::vector<Mode_Vector>* vectors = nullptr;
    int n_v = 0, n_a = 0;

    // Mode n counts from 1 and its amplitude lies at index Last_Fixed_Slot + n - 1, so mode 1
    // takes index Last_Fixed_Slot itself. amplitude and number read this slot in the first
    // pattern's entry of the phase and return 0 outside the table, so a vector with a mode number
    // below 1 adds no displacement.
    std::size_t slot(int n) const { return static_cast<std::size_t>(Last_Fixed_Slot + n - 1); }
    float amplitude(int n) const {
        return n >= 1 && slot(n) < N_Phase_Slots ? Phase_Pattern_Parameters[static_cast<std::size_t>(ph - 1)][0].Value[slot(n)] : 0.0f;
    }
    int number(int n) const {
        return n >= 1 && slot(n) < N_Phase_Slots ? Phase_Pattern_Numbers[static_cast<std::size_t>(ph - 1)][0][slot(n)] : 0;
    }
    std::string name(int n) const {
        return slot(n) < r->Parameter_Labels.size() ? ftext::trimmed(r->Parameter_Labels[slot(n)]) : std::string();
    }
    // A mode without a stored flag gets 0, which mode_form takes as a viewer file with displaced
    // positions and no arrows.
    int code(int n) const { return n >= 1 && n <= Max_Amplitude_Flags ? r->Mode_Codes()[static_cast<std::size_t>(n - 1)] : 0; }
    const Mode_Vector& vector(int v) const { return (*vectors)[static_cast<std::size_t>(v - 1)]; }
};

// Displacement of atom a by the vectors that `take` selects, each scaled by its mode's
// amplitude.
template <class Take>
odx::Vec3 displacement(const Mode_Phase& m, const Atom_Record& a, Take take) {
    // The result is in cell fractions, ready to be added to the coordinates. Each chosen vector
    // adds Coeff × component × amplitude: 0.5 × 0.2 × 0.1 moves the atom by 0.01. Vectors belong
    // to atoms by label, compared over six characters, so an atom whose label no vector carries
    // stays where it is.
    odx::Vec3 d{};
    for (int v = 1; v <= m.n_v; ++v) {
        const Mode_Vector& mv = m.vector(v);
        if (!ftext::equal_padded(ftext::pad(mv.Atm, 6), ftext::pad(a.Atom, 6)) || !take(mv)) continue;
        for (int k = 0; k < 3; ++k) d[k] += mv.Coeff * mv.Components[k] * m.amplitude(mv.Nm);
    }
    return d;
}

// The label and species fields end after 5 + 6 + 1 + 4 = 16 characters, which is why x starts at
// index 16; y and z follow at 28 and 40. Each put cuts the line at its column, so a number has at
// most 12 places before the next one.
std::string single_atom_line(const Atom_Record& a, const odx::Vec3& x) {
    std::string b = "Atom " + ftext::pad(a.Atom, 6) + " " + single_species(a);
    for (int k = 0; k < 3; ++k) b = put(b, static_cast<std::size_t>(16 + 12 * k), vs(x[k], 0.0f));
    return b;
}

void viewer_head(const Mode_Phase& m, int u) {
    auto L = [u](std::string_view s) { rt::write_record(u, s); };
    if (m.shubnikov) {
        L("! Symmetry operators of the Shubnikov Group " + ftext::trimmed(m.r->Magnetic_Group.BNS_Symbol));
        const auto& g = m.r->Space_Group;
        for (int j = 0; j < g.Multip && j < static_cast<int>(g.SymopSymb.size()); ++j)
            L("SYMM  " + ftext::trimmed(g.SymopSymb[static_cast<std::size_t>(j)]));
        L("!");
    } else {
        L(m.group_line);
    }
    L(m.cell_line);
    L("box -0.29 1.29  -0.31 1.31 -0.25 1.25");
}

// Copies the drawing instructions held in the atom comments into the viewer file, from the keyword
// to the end of the 80 characters. The keyword is found in any letter case, but the record keeps
// the original spelling.
void instruction_records(const Mode_Phase& m, int u) {
    for (int i = 1; i <= m.nat; ++i) {
        const Atom_Record& a = atom(m.first + i);
        if (ftext::is_blank(a.Atom_Comment)) continue;
        const std::string t = ftext::pad(a.Atom_Comment, 80);
        const std::string w = upper_text(t);
        for (const char* key : {"BOND", "CONN", "POLY"})
            if (const std::size_t p = pos(w, key); p > 0) rt::write_record(u, t.substr(p - 1));
    }
}

// Reference structure with the displacements (times 10 and the cell lengths) as arrows.
void arrow_block(const Mode_Phase& m, int u, const std::vector<odx::Vec3>& arrows) {
    auto L = [u](std::string_view s) { rt::write_record(u, s); };
    float big = 0.0f;
    for (const auto& v : arrows)
        for (float c : v) big = std::max(big, std::fabs(c));
    // Brings the largest arrow component to 1.2. A shift of 0.01 along a = 4 arrives here as 0.01
    // × 10 × 4 = 0.4, and the scale 1.2 / 0.4 = 3 gives 0.4 × 3 = 1.2.
    const float scale = big > 0.0f ? 1.2f / big : 1.0f;  // no displacement: nothing to scale
    L("arrow_disp");
    L("{");
    const std::string letter = ftext::pad(m.r->Space_Group.SPG_lat, 1).substr(0, 1);
    // For a Shubnikov group the operator list runs over the full multiplicity, centring
    // translations included, so the lattice is given as P; a centred letter would apply them
    // twice. Otherwise the list leaves them out and the letter has to supply them.
    L(m.shubnikov ? std::string("LATTICE  P") : "LATTICE " + letter);
    L("K   0.0   0.0   0.0");
    for (std::size_t j = 0; j < m.symm.size(); ++j) {
        L(m.symm[j]);
        L(m.msym[j]);
        if (m.shubnikov) L(m.magnetic_msym[j]);
    }
    const char* zeros = "  0.00000  0.00000  0.00000    0.00000";
    const auto& moments = Phase_Moment_List[static_cast<std::size_t>(m.ph - 1)];
    // Counts the magnetic atoms only, because the moment list has no entries for the others: if
    // atoms 1 and 3 are magnetic, atom 3 takes the second moment. The list must therefore follow
    // the order of the atoms. A magnetic atom beyond its end gets a zero moment.
    int k = 0;
    for (int i = 1; i <= m.nat; ++i) {
        const Atom_Record& a = atom(m.first + i);
        const std::string b = put("MATOM " + ftext::pad(a.Atom, 6) + " " + single_species(a), 17,
                                  rt::format("(3F10.5)", a.Atom_Parameter_Table[0], a.Atom_Parameter_Table[1],
                                             a.Atom_Parameter_Table[2]));
        rt::write(u, "(A,F8.4)", ftext::trimmed(b) + "   Scale ", scale);
        const odx::Vec3& v = arrows[static_cast<std::size_t>(i - 1)];
        rt::write(u, "(A,3F10.5,A)", "SKP    1   1     ", v[0], v[1], v[2], zeros);
        // The second vector goes with the second MSYM line, which the operators have only in a
        // Shubnikov group. Non-magnetic atoms get a zero vector there, so that each atom has the
        // same number of vectors.
        if (!m.shubnikov) continue;
        if (a.N_t == 1 || a.N_t == 3) {
            ++k;
            odx::Vec3 mm = static_cast<std::size_t>(k) <= moments.size() ? moments[static_cast<std::size_t>(k - 1)].Moment
                                                                         : odx::Vec3{};
            // Moments are given relative to the phase's largest component, which becomes 1 in
            // size; with no moment at all the divisor is 1 to avoid dividing by zero.
            const float d = m.m_max > 0.0f ? m.m_max : 1.0f;
            rt::write(u, "(A,3F10.5,A)", "SKP    1   2     ", mm[0] / d, mm[1] / d, mm[2] / d, zeros);
        } else {
            L("SKP    1   2        0.00000   0.00000   0.00000  0.00000  0.00000  0.00000    0.00000");
        }
    }
    L("}");
}

// Positions of one structure (mode or representation): the viewer file (u > 0) and the
// .out table; arrows when `arrows_wanted`, reference positions when `reference`; the
// `global` line (a representation's amplitude) to both listings after the atoms.
template <class Take>
void single_structure(const Mode_Phase& m, int u, Take take, bool reference, bool arrows_wanted,
                      const std::string* global = nullptr) {
    // Takes over the unit: when u is positive the file is flushed and closed here, and the caller
    // must not use it again. With u at 0 only the listing is written. The displacement columns
    // show the calculated shifts even where the coordinates printed are the reference ones.
    std::vector<odx::Vec3> arrows(static_cast<std::size_t>(std::max(m.nat, 0)));
    for (int i = 1; i <= m.nat; ++i) {
        const Atom_Record& a = atom(m.first + i);
        const odx::Vec3 x0{a.Atom_Parameter_Table[0], a.Atom_Parameter_Table[1], a.Atom_Parameter_Table[2]};
        const odx::Vec3 d = displacement(m, a, take);
        const odx::Vec3 x{x0[0] + d[0], x0[1] + d[1], x0[2] + d[2]};
        std::string b = single_atom_line(a, reference ? x0 : x);
        if (u > 0) rt::write_record(u, ftext::trimmed(b) + "  " + display_text(a));
        b = put(b, 51, rt::format("(3F10.5,F12.5)", d[0], d[1], d[2], distance(m.r->Cell, d)));
        rt::write(Out, "(5X,A)", ftext::trimmed(b));
        for (int k = 0; k < 3; ++k) arrows[static_cast<std::size_t>(i - 1)][k] = d[k] * 10.0f * m.r->Cell.lengths[k];
    }
    if (global) {
        rt::write(Out, "(/,A)", *global);
        rt::write(Sum, "(A)", *global);
    }
    if (u <= 0) return;
    instruction_records(m, u);
    if (arrows_wanted) arrow_block(m, u, arrows);
    rt::flush(u);
    rt::close(u);
}

// The headings are spaced for the rows of single_structure: five blanks, coordinates from index 16
// and displacements from index 51. A change to those columns has to be made here too.
const char* Single_Header = "                         X           Y           Z           dx         dy        dz       Dist(A)";

// Opens a viewer file of one mode or representation on a free unit. The open is not trapped:
// a file that cannot be opened (or no free unit, -1) ends the run, naming the file.
int open_viewer_file(const std::string& name) {
    const int u = odx::Find_Free_Unit();
    if (const rt::IoResult r = rt::open_write(u, name, rt::Replace::at_close); !r.ok())
        Stop_Warning(ftext::cat({" => Error opening file: ", name, " (", r.message, ")"}), 1);
    return u;
}

void mode_form(const Mode_Phase& m) {
    for (int n = 1; n <= m.n_a; ++n) {
        const int c = m.code(n);
        const std::string text = " with amplitude " + m.name(n) + " :";
        int u = 0;
        // The mode's own code decides the output. A negative code leaves u at 0, so only the
        // listing table appears; 0 gives a viewer file with the displaced positions; 1 gives the
        // reference positions with the displacements as arrows.
        if (c >= 0) {
            const std::string name = m.base + "_mode_" + std::to_string(n) + ".kvs";
            u = open_viewer_file(name);
            rt::write(u, "(A,I3,A,F10.5)", "!Title: Structure corresponding to the single mode #", n, text,
                      m.amplitude(n));
            viewer_head(m, u);
        }
        rt::write(Out, "(/,A,I3,A,F10.5)", " => Structure corresponding to the single mode #", n, text, m.amplitude(n));
        rt::write(Out, "(A)", Single_Header);
        single_structure(m, u, [n](const Mode_Vector& v) { return v.Nm == n; }, c == 1, c == 1);
        rt::write_record(Out, "");
    }
}

void representation_form(const Mode_Phase& m) {
    // Distinct representation names in the order in which the vectors first show them, compared
    // over 12 characters; the files and tables follow this order.
    std::vector<std::string> reps;
    for (int v = 1; v <= m.n_v; ++v) {
        const std::string r = ftext::pad(m.vector(v).Irrep, 12);
        if (std::find(reps.begin(), reps.end(), r) == reps.end()) reps.push_back(r);
    }
    int top = 0;
    for (int v = 1; v <= m.n_v; ++v) top = std::max(top, m.vector(v).Nm);
    // One flag per mode number, with index 0 unused. A mode usually has vectors for several atoms,
    // but its amplitude may enter the sum of squares only once: a mode with three vectors would
    // otherwise count three times. The flags are kept from one representation to the next, so a
    // mode counts for the first that lists it.
    std::vector<char> counted(static_cast<std::size_t>(top) + 1, 0);
    std::vector<float> first(reps.size(), 0.0f), second(reps.size(), 0.0f);
    for (std::size_t k = 0; k < reps.size(); ++k)
        for (int v = 1; v <= m.n_v; ++v) {
            const Mode_Vector& mv = m.vector(v);
            if (ftext::pad(mv.Irrep, 12) != reps[k]) continue;
            const int n = mv.Nm;
            // A mode number below 1 names no mode: its flag would lie before the first.
            if (n < 1 || counted[static_cast<std::size_t>(n)]) continue;
            counted[static_cast<std::size_t>(n)] = 1;
            // A fixed amplitude counts with its value and no deviation.
            const int q = m.number(n);
            const float val = q != 0 ? valx(q) : m.amplitude(n), sig = svalx(q);
            first[k] += val * val;
            second[k] += (val * sig) * (val * sig);
        }
    const int c1 = m.code(1);
    for (std::size_t k = 0; k < reps.size(); ++k) {
        const std::string label = ftext::trimmed(reps[k]);
        const float g = std::sqrt(first[k]);
        // Deviation of the root of a sum of squares, with the amplitudes taken as independent. For
        // 0.3 and 0.4 with deviations 0.01 and 0.02, g is 0.5 and s = sqrt(0.003² + 0.008²) / 0.5
        // = 0.017. A vanishing g would divide by zero, so the near-zero sum itself is used then.
        const float s = g > 1.0e-6f ? std::sqrt(second[k]) / g : second[k];
        const int u = open_viewer_file(m.base + "_Irrep_" + label + ".kvs");
        rt::write_record(u, "!Title: Structure corresponding to the single Irreducible representation:" + label);
        viewer_head(m, u);
        rt::write(Out, "(/,A)", " => Structure corresponding to the single Irreducible representation:" + label);
        rt::write(Out, "(A)", Single_Header);
        const std::string rep = reps[k];
        const std::string global = "   => Global Amplitude of Representation " + rep + " : " + vs(g, s);
        // The code of mode 1 decides for all representations: 2 draws arrows on the reference
        // positions, -2 writes the displaced positions without arrows. A viewer file is written in
        // both cases.
        const bool arrows = c1 == 2;
        single_structure(m, u, [&rep](const Mode_Vector& v) { return ftext::pad(v.Irrep, 12) == rep; }, arrows, arrows,
                         &global);
        rt::write_record(Out, "");
    }
    rt::write_record(Sum, " ");
}

}  // namespace

// ph is one-based and must name an existing phase, since it indexes the tables as ph - 1. The
// largest moment and the operator lines are prepared before the single structures because their
// viewer files use them, and the new positions are stored only when nothing more needs the
// reference ones.
void Write_Mode_Structures(int ph, int nat) {
    const Phase_Record& r = phase(ph);
    Mode_Phase m;
    m.ph = ph;
    m.r = &r;
    m.nat = nat;
    m.first = atom_offset(ph);
    m.shubnikov = r.Magnetic_Group_Block;
    m.n_a = r.N_Amplitudes;
    static const std::vector<Mode_Vector> none;
    // The empty list is static so that the pointer stays valid for a phase without vectors. The
    // count is then limited to the vectors really held, which keeps each later vector(v) inside
    // the list.
    m.vectors = static_cast<std::size_t>(ph - 1) < Polarisation_Vectors.size() ? &Polarisation_Vectors[static_cast<std::size_t>(ph - 1)] : &none;
    m.n_v = std::min<int>(r.N_vector_modes, static_cast<int>(m.vectors->size()));

    // 1. Largest moment component, for the moment arrows.
    for (const auto& s : Phase_Moment_List[static_cast<std::size_t>(ph - 1)])
        for (float c : s.Moment) m.m_max = std::max(m.m_max, std::fabs(c));

    // 2. Header.
    const std::string rule = "   " + std::string(71, '=');
    rt::write(Out, "(/,A)", rule);
    rt::write(Out, "(A,I3)", "   === FINAL ATOMS POSITIONS CALCULATED FROM SYMMETRY MODES FOR PHASE: ", ph);
    rt::write(Out, "(A)", "   ===    Preceded by the structures corresponding to single modes     ===");
    rt::write(Out, "(A,/)", rule);
    rt::write(Sum, "(/,A)", rule);
    rt::write(Sum, "(A,I3)", "   === FINAL ATOMS POSITIONS CALCULATED FROM SYMMETRY MODES FOR PHASE: ", ph);
    rt::write(Sum, "(A,/)", rule);

    // 4, 5. Base name and the head of the keyword file.
    m.base = ftext::trimmed(CODFIL[0]) + "_" + std::to_string(ph);
    const odx::Space_Group_Type& g = r.Space_Group;
    const std::string hm = ftext::is_blank(g.SPG_Symb) ? r.Space_Group_Symbol : g.SPG_Symb;
    int cfl = odx::Find_Free_Unit();
    // A keyword file that cannot be opened does not end the run, unlike a viewer file: the unit
    // becomes 0, C drops its lines, the closing part is skipped and the listings are still
    // written.
    if (cfl < 1 || !rt::open_write(cfl, m.base + ".cfl", rt::Replace::at_close).ok()) cfl = 0;
    auto C = [cfl](std::string_view s) {
        if (cfl > 0) rt::write_record(cfl, ftext::trimmed(s));
    };
    C("!");
    C("Title " + ftext::trimmed(" CFL-file generated from Korvane for phase: " + ftext::pad(r.Phase_Name, 164)));
    std::string cell = "CELL";
    for (int k = 0; k < 3; ++k) cell = ftext::trimmed(cell) + " " + vs(r.Cell.lengths[k], r.Cell.lengths_sigma[k]);
    for (int k = 0; k < 3; ++k) cell = ftext::trimmed(cell) + " " + vs(r.Cell.angles[k], r.Cell.angles_sigma[k]);
    C(cell.substr(0, std::min<std::size_t>(cell.size(), 80)));
    C("!");
    if (m.shubnikov) {
        C("! Symmetry operators of the Shubnikov Group " + ftext::trimmed(r.Magnetic_Group.BNS_Symbol));
        for (int j = 0; j < g.Multip && j < static_cast<int>(g.SymopSymb.size()); ++j)
            C("SYMM  " + ftext::trimmed(g.SymopSymb[static_cast<std::size_t>(j)]));
    } else {
        C("SpGR  " + ftext::trimmed(hm));
    }
    C("!");

    // 6. Lines of the viewer files.
    m.cell_line = ftext::pad(rt::format("(A,3F11.5,3F11.4)", "CELL ", r.Cell.lengths[0], r.Cell.lengths[1],
                                        r.Cell.lengths[2], r.Cell.angles[0], r.Cell.angles[1], r.Cell.angles[2]),
                             80);
    m.group_line = ftext::pad("SPACEG " + ftext::pad(hm, 20), 80);
    // Outside a Shubnikov group the operators are doubled for Centred 0 or 2 and taken once for 1:
    // NumOps 4 with Centred 2 gives 8. The count never exceeds the operators stored.
    const int n_op = std::min<int>(m.shubnikov ? g.Multip : g.NumOps * (g.Centred == 0 ? 2 : std::max(g.Centred, 1)),
                                   static_cast<int>(g.SymOp.size()));
    for (int j = 0; j < n_op; ++j) {
        const auto jj = static_cast<std::size_t>(j);
        m.symm.push_back(ftext::pad("SYMM " + ftext::pad(jj < g.SymopSymb.size() ? g.SymopSymb[jj] : std::string(), 50), 80));
        m.msym.push_back(ftext::pad("MSYM " + rotation_text(g.SymOp[jj]) + ", 0.0", 80));
        if (m.shubnikov) {
            // An operator without a magnetic text still gets a line, because arrow_block reads the
            // three lists with one index and they must have equal length.
            const auto& t = r.Magnetic_Group.Magnetic_Operator_Texts;
            m.magnetic_msym.push_back(ftext::pad("MSYM " + (jj < t.size() ? ftext::trimmed(t[jj]) : std::string()) + ", 0.0", 80));
        }
    }

    // 7. Single modes or single representations, on the reference positions.
    if (nat >= 1) {
        // The code of mode 1 picks the form for the whole phase and its sign is dropped here; the
        // forms read it again to decide on files and arrows. Any size above 2 writes no single
        // structures, only the final one.
        const int c1 = std::abs(m.code(1));
        if (c1 <= 1 && m.n_a >= 1) mode_form(m);
        else if (c1 == 2) representation_form(m);
    }

    // 8. The final structure.
    rt::write(Out, "(/,A)", " => Final Complete Structure with contribution of all modes ");
    rt::write(Out, "(A)",
              std::string("                           X             Y             Z           Biso           Occ      "
                          "       dx        dy        dz") +
                  "       Dist(A)");
    rt::write(Sum, "(/,A)", "                           X             Y             Z           Biso           Occ     ");
    C("!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]");
    std::vector<odx::Vec3> final_positions;
    for (int i = 1; i <= nat; ++i) {
        const int n = m.first + i;
        const Atom_Record& a = atom(n);
        const auto& nums = Atom_Numbers[static_cast<std::size_t>(n - 1)];
        const odx::Vec3 x0{a.Atom_Parameter_Table[0], a.Atom_Parameter_Table[1], a.Atom_Parameter_Table[2]};
        std::string b = "Atom " + ftext::pad(a.Atom, 6) + " " + final_species(r, a);
        odx::Vec3 X{};
        for (int k = 0; k < 3; ++k) {
            // Sums the same terms as displacement, over all vectors of the atom, but also needs
            // the deviation of each coordinate. Refined amplitudes add their variances without
            // correlations: two terms of 0.5 × 0.002 and 0.2 × 0.005 give sqrt(0.001² + 0.001²) =
            // 0.0014. Fixed amplitudes, with number 0, shift the atom but add no deviation.
            float sum = 0.0f, s2 = 0.0f;
            for (int v = 1; v <= m.n_v; ++v) {
                const Mode_Vector& mv = m.vector(v);
                if (!ftext::equal_padded(ftext::pad(mv.Atm, 6), ftext::pad(a.Atom, 6))) continue;
                const float c = mv.Coeff * mv.Components[k];
                sum += c * m.amplitude(mv.Nm);
                if (const int p = m.number(mv.Nm); p != 0) s2 += (c * svalx(p)) * (c * svalx(p));
            }
            X[k] = x0[k] + sum;
            b = put(b, static_cast<std::size_t>(18 + 14 * k), vs(X[k], std::sqrt(s2)));
        }
        b = put(b, 60, vs(a.Atom_Parameter_Table[3], svalx(nums[3])));
        b = put(b, 74, vs(a.Atom_Parameter_Table[4], svalx(nums[4])));
        // The keyword file and Sum take the line at this point, before the displacement columns
        // are added from index 87; only Out gets the full row.
        C(b);
        rt::write(Sum, "(5X,A)", ftext::trimmed(b));
        const odx::Vec3 d{X[0] - x0[0], X[1] - x0[1], X[2] - x0[2]};
        b = put(b, 87, rt::format("(3F10.5,F12.5)", d[0], d[1], d[2], distance(r.Cell, d)));
        rt::write(Out, "(5X,A)", ftext::trimmed(b));
        final_positions.push_back(X);
    }
    // From here on the atom table holds the final positions while the amplitudes keep their
    // values. Another call would add the shifts again: 0.25 with a shift of 0.01 becomes 0.26 now
    // and 0.27 the next time.
    for (int i = 1; i <= nat; ++i)
        for (int k = 0; k < 3; ++k)
            atom(m.first + i).Atom_Parameter_Table[static_cast<std::size_t>(k)] = final_positions[static_cast<std::size_t>(i - 1)][k];
    C("!");
    rt::write_record(Sum, "");
    rt::write_record(Out, "");

    // 9. The closing part of the keyword file.
    if (cfl > 0) {
        rt::write_record(cfl, "!   Valsum instructions ");
        // Jdi 4 leaves out the two calculation keywords, while the distance limits and the
        // tolerance are written in any case.
        if (r.Jdi != 4) {
            rt::write_record(cfl, "DISTANCE ");
            rt::write_record(cfl, "RESTRAINTS ");
        }
        rt::write(cfl, "(A,2F8.4)", "DMAX ", r.Max_dst, r.Max_dst_Angles);
        rt::write(cfl, "(A,F8.4)", "TOL  ", r.Tolerance);
        rt::flush(cfl);
        rt::close(cfl);
    }
}

}  // namespace korvane
