#include "control_file/read_phase_atoms.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "control_file/phase_atoms.h"
#include "control_file/phase_reading.h"
#include "control_file/read_control_file.h"
#include "state/run_log.h"
#include "text/string_utilities.h"

namespace korvane {

using namespace phase_reading;

namespace phase_atoms {

void Add_Message_Line(const std::string& line) {
    auto& m = odx::FindFMT_Message_Lines;
    std::string s = line.substr(0, static_cast<std::size_t>(odx::FindFMT_Message_Line_Length));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    if (m.nlines < 0) m.nlines = 0;
    if (m.nlines < static_cast<int>(m.line.size()))
        m.line[static_cast<std::size_t>(m.nlines++)] = s;
    else
        m.line.back() = s;
}

void Take_Note(Atom_Record& a) {
    // The atom's first line, for the set-up's messages on it.
    const std::ptrdiff_t slot = &a - &Atom_Records[0];
    if (slot >= 0 && slot < NATS) Pcr_Places.Atom[static_cast<std::size_t>(slot)] = odx::FindFMT_Line_Counter;
    const auto k = Pcr_Cursor.Line.find('#');
    if (k == std::string::npos) return;
    std::string note = Pcr_Cursor.Line.substr(k, 80);
    while (!note.empty() && note.back() == ' ') note.pop_back();
    a.Atom_Comment = note;
}

namespace {

void warn(std::string_view head, const Atom_Record& a, std::string_view tail) {
    std::string label = a.Atom.substr(0, 6);
    label.resize(6, ' ');
    std::string text = std::string(head) + " " + label + std::string(tail);
    Write_Message(text.substr(0, 80));
}

float col(const Atom_Record& a, int j) { return a.Atom_Parameter_Table[static_cast<std::size_t>(j - 1)]; }

}  // namespace

void Range_Warnings(const Atom_Record& a, bool skip_coordinates, std::string_view coordinate_head, bool occupation_below_minus_one) {
    if (!skip_coordinates)
        for (int j = 1; j <= 3; ++j)
            if (std::abs(col(a, j)) > 1.2f) warn(coordinate_head, a, " exceeds 1.2!");
    if (col(a, 4) < -1.0f) warn(" Warning!!, Isotropic temperature factor of atom", a, " is strongly negative !");
    // The editor warns of an occupation below -1 for nuclear, magnetic and rigid-body atoms.
    const float floor = occupation_below_minus_one && Editor_Reading_Rules ? -1.0f : 0.0f;
    if (col(a, 5) < floor) warn(" Warning!!, Occupation factor of atom", a, " is negative !");
}

void Beta_Check(const Atom_Record& a) {
    for (int j = 13; j <= 18; ++j)
        if (std::abs(col(a, j)) > 0.5f) warn(" Warning!!, Some anisotropic Beta of atom", a, " exceeds 0.5!");
}

void Moment_Check(const Atom_Record& a) {
    for (int j = 6; j <= 11; ++j)
        if (std::abs(col(a, j)) > 14.0f) warn(" Warning!!, Some magnetic moment component of atom", a, " exceeds 14 muB!");
}

bool Read_Columns(std::string_view fields, Atom_Record& a, std::initializer_list<int> columns, bool codes) {
    auto& target = codes ? a.Atom_Code_Table : a.Atom_Parameter_Table;
    std::vector<float> v(std::max(fields.size(), columns.size()), 0.0f);
    std::vector<rt::InItem> items;
    for (std::size_t k = 0; k < fields.size(); ++k) items.push_back({rt::InItem::Kind::real4, &v[k]});
    if (!Read_Items(fields, items)) return false;
    std::size_t k = 0;
    for (int c : columns) target[static_cast<std::size_t>(c - 1)] = v[k++];
    return true;
}

bool Read_Column_Range(std::string_view fields, Atom_Record& a, int first, int last, bool codes) {
    auto& target = codes ? a.Atom_Code_Table : a.Atom_Parameter_Table;
    std::vector<float> v(std::max<std::size_t>(fields.size(), static_cast<std::size_t>(last - first + 1)), 0.0f);
    std::vector<rt::InItem> items;
    for (std::size_t k = 0; k < fields.size(); ++k) items.push_back({rt::InItem::Kind::real4, &v[k]});
    if (!Read_Items(fields, items)) return false;
    for (int c = first; c <= last; ++c) target[static_cast<std::size_t>(c - 1)] = v[static_cast<std::size_t>(c - first)];
    return true;
}

bool Read_Betas(Atom_Record& a) {
    if (!Read_Column_Range("ffffff", a, 13, 18, false)) return false;
    Beta_Check(a);
    return Read_Column_Range("ffffff", a, 13, 18, true);
}

bool Read_Form_Factor_Lines(Atom_Record& a, int pairs) {
    for (int j = 1; j <= pairs; ++j) {
        const int first = 19 + 7 * (j - 1);
        if (!Read_Column_Range("fffffff", a, first, first + 6, false)) return false;
        if (!Read_Column_Range("fffffff", a, first, first + 6, true)) return false;
    }
    return true;
}

bool Read_SASH_Record(Atom_Record& a) {
    // Refused: a record past the last slot would be written beyond the fixed table (830
    // slots). The editor's model holds 50 of each kind and refuses the 51st.
    if (SASH_Count >= Max_Form_Factor_Objects()) {
        Set_Pcr_Error({rt::format_whole("(a,i4)", " Too many SASH species! Maximum number:", Max_Form_Factor_Objects())});
        return false;
    }
    SASH_Record& s = SASH_Records[static_cast<std::size_t>(SASH_Count)];
    ++SASH_Count;
    a.Spc = SASH_Count;
    std::array<float, 9> m{};
    if (!Read_Pcr_Record("4ifffffffff", s.Type_Word, s.Term_Count, m)) return false;
    float sum = 0.0f;
    for (float x : m) sum += std::abs(x);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) s.Orientation[r][c] = m[static_cast<std::size_t>(3 * c + r)];
    if (static_cast<int>(sum) == 0) {
        // The engine takes the identity; the editor sets the diagonal and keeps the rest.
        if (Editor_Reading_Rules)
            for (int i = 0; i < 3; ++i) s.Orientation[i][i] = 1.0f;
        else
            s.Orientation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    }
    s.Term_Indexes = {};
    odx::Lower_Case_Inplace(s.Type_Word);
    const bool ylmp = s.Type_Word == "ylmp";
    const bool klj = s.Type_Word == "klj";
    if (!ylmp && !klj) {
        // The editor's text ends in one blank more: message lines are held without trailing
        // blanks and the box trims each line, so both texts are this one.
        Set_Pcr_Error({" Error in the type of SASH! allowed types: ylmp or klj !"});
        return false;
    }
    // A count of 0 or less still takes the term line and sets no term.
    // Refused: a count above 12 would write terms past the 12 slots of Term_Indexes (and
    // take values past the 36 of the term line).
    if (s.Term_Count > Max_SASH_Terms) {
        Set_Pcr_Error({" Too many terms in a SASH species! Maximum number: 12"});
        return false;
    }
    std::array<int, 36> n{};
    if (!Read_Pcr_Record(Repeat('i', 36), n)) return false;
    const int per_term = ylmp ? 3 : 2;
    for (int t = 0; t < s.Term_Count; ++t)
        for (int i = 0; i < per_term; ++i)
            s.Term_Indexes[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)] = n[static_cast<std::size_t>(per_term * t + i)];
    return true;
}

bool Flag_Propagation_Vector(const Atom_Reading& r, const Atom_Record& a) {
    // Vek is taken as read; a negative one (the vector -k of a pair) or one beyond the
    // table flags nothing, since it names no entry of the table.
    const int v = a.Vek[0] == 0 ? 1 : a.Vek[0];
    if (a.Mag[0] != 0 && v >= 1 && v <= Max_K_Flags) Magnetic_K_Flags[static_cast<std::size_t>(r.phase - 1)][static_cast<std::size_t>(v)] = 1;
    return true;
}

bool Read_Nuclear_Atoms(const Atom_Reading& r) {
    const bool layered = r.rec->Layer_Axis != 0;
    for (int k = 1; k <= r.nat; ++k) {
        Atom_Record& a = r.atom(k);
        auto& p = a.Atom_Parameter_Table;
        if (!Read_Pcr_Record("64fffffiiii", a.Atom, a.Typ, p[0], p[1], p[2], p[3], p[4], a.In, a.Fin, a.N_t, a.Spc))
            return false;
        Take_Note(a);
        Range_Warnings(a, layered, Coordinate_Head, true);
        if (!Read_Column_Range("fffff", a, 1, 5, true)) return false;
        if (a.N_t == 2) {
            if (!Read_Betas(a)) return false;
        } else if (std::abs(a.N_t) == 4 || std::abs(a.N_t) == 5) {
            if (!Read_Form_Factor_Lines(a, 2)) return false;
            if (a.Typ == "SASH" && !Read_SASH_Record(a)) return false;
            if (a.N_t == 5 && !Read_Betas(a)) return false;
        }
        // Profile matching refines no atom parameter.
        if (std::abs(r.rec->Jbt) == 2 || std::abs(r.rec->Jbt) == 3) a.Atom_Code_Table.fill(0.0f);
    }
    return true;
}

}  // namespace phase_atoms

namespace {

using namespace phase_atoms;

bool is_sign(char c) { return c == '+' || c == '-'; }

// CONN notes name two bonded species: normalise their spelling (Fe, O) and drop charges.
void normalise_conn_note(std::string& note) {
    const auto k = odx::Upper_Case(note).find("CONN");
    if (k == std::string::npos) return;
    std::size_t i = k + 4;
    const std::size_t end = note.find_last_not_of(' ') + 1;
    for (int word = 0; word < 2; ++word) {
        while (i < end && note[i] == ' ') ++i;
        if (i >= end) return;
        const auto c = [&](std::size_t j) { return j < note.size() ? note[j] : ' '; };
        note[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(note[i])));
        if (c(i + 1) == ' ') {
            i += 1;
        } else if (is_sign(c(i + 1))) {
            note[i + 1] = ' ';
            if (i + 2 < note.size()) note[i + 2] = ' ';
            i += 3;
            while (i < end && note[i] != ' ') ++i;
        } else {
            note[i + 1] = static_cast<char>(std::tolower(static_cast<unsigned char>(note[i + 1])));
            if (is_sign(c(i + 2))) {
                note[i + 2] = ' ';
                if (i + 3 < note.size()) note[i + 3] = ' ';
            }
            // The rest of the word is passed over.
            i += 2;
            while (i < end && note[i] != ' ') ++i;
        }
    }
}

// The editor's scan of a CONN note, position by position: a token starts at each
// non-blank character reached, and the scan resumes right after what a token changed.
void normalise_conn_note_by_position(std::string& note) {
    const auto g = odx::Upper_Case(note).find("CONN");
    if (g == std::string::npos) return;
    const std::size_t last = note.find_last_not_of(' ');
    const std::size_t end = last == std::string::npos ? 0 : std::min<std::size_t>(last + 1, 80);
    const auto at = [&](std::size_t j) { return j < note.size() ? note[j] : ' '; };
    const auto put = [&](std::size_t j, char c) {
        if (j < note.size() && j < 80) note[j] = c;
    };
    int tokens = 0;
    for (std::size_t i = g + 4; i < end && tokens < 2;) {
        if (note[i] == ' ') {
            ++i;
            continue;
        }
        ++tokens;
        const char n = at(i + 1);
        put(i, static_cast<char>(std::toupper(static_cast<unsigned char>(note[i]))));
        if (n == ' ') {
            i += 1;
        } else if (is_sign(n)) {
            put(i + 1, ' ');
            put(i + 2, ' ');
            i += 3;
        } else {
            put(i + 1, static_cast<char>(std::tolower(static_cast<unsigned char>(n))));
            if (is_sign(at(i + 2))) {
                put(i + 2, ' ');
                put(i + 3, ' ');
                i += 5;
            } else {
                i += 2;
            }
        }
    }
}

}  // namespace

bool No_Nonzero_Digit(const std::string& text) {
    return std::none_of(text.begin(), text.end(), [](char c) { return c >= '1' && c <= '9'; });
}

bool Label_Number_Is_One(const std::string& label) {
    const std::string t = Trim(label);
    const auto digit = [&](std::size_t j) { return j < t.size() && t[j] >= '1' && t[j] <= '9'; };
    std::size_t from;
    if (digit(1)) from = 1;
    else if (digit(2)) from = 2;
    else return false;
    int n = 0;
    return Read_Free(t.substr(from), n) && n == 1;
}

void Read_Phase_Atoms(int phase, int nat) {
    if (phase < 1 || phase > NPHT) {
        Set_Pcr_Error({rt::format_whole("(a,i3)", " Too many phases! Maximum number of phases: ", NPHT)});
        return;
    }
    Atom_Reading r;
    r.phase = phase;
    r.nat = std::max(nat, 0);
    r.rec = &Phase_Records[static_cast<std::size_t>(phase - 1)];
    for (int q = 1; q < phase; ++q) r.offset += Phase_Records[static_cast<std::size_t>(q - 1)].Nat;
    if (r.offset + r.nat > NATS) {
        Set_Pcr_Error({rt::format_whole("(a,i4,a,i4)", " Too many atoms! Number of atoms up to this phase: ", r.offset + r.nat,
                                  "  Maximum: ", NATS)});
        return;
    }
    const int jbt = r.rec->Jbt;
    bool ok;
    // A Jbt -6 phase carries magnetic modes: its atoms have moments and take the
    // multipolar layout, as the engine writes and reads them.
    switch (jbt) {
        case 0: case 2: case -2: case 6: ok = Read_Nuclear_Atoms(r); break;
        case -6: case 10: case -10: ok = Read_Multipole_Atoms(r); break;
        case 15: case -15: ok = Read_Multi_K_Atoms(r); break;
        case 4: case -4: ok = Read_Rigid_Body_Atoms(r); break;
        default: ok = Read_Four_Line_Magnetic_Atoms(r); break;
    }
    if (!ok || odx::FindFMT_Status != 0) return;
    if (std::abs(jbt) == 6 && (!Read_Symmetry_Modes(r) || odx::FindFMT_Status != 0)) return;

    // Cell transformation of the phase.
    Cell_Transformation_Record& t = Cell_Transformation[static_cast<std::size_t>(phase - 1)];
    t.M = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    t.Origin_Shift = {};
    if (std::abs(r.rec->Jdi) == 2) {
        for (std::size_t i = 0; i < 3; ++i)
            if (!Read_Pcr_Record("ffff", t.M[i][0], t.M[i][1], t.M[i][2], t.Origin_Shift[i])) return;
    }
    for (int k = 1; k <= r.nat; ++k) {
        if (Editor_Reading_Rules) normalise_conn_note_by_position(r.atom(k).Atom_Comment);
        else normalise_conn_note(r.atom(k).Atom_Comment);
    }
}

}  // namespace korvane
