/*
 * Builds the symmetry part of one phase record: reference rotation indices with translations,
 * magnetic and displacement matrices, basis functions and time-reversal signs. Read_Phase_Symmetry
 * takes the operators from the space group already held when Isy is 0; otherwise read_header reads
 * counts and limits, and each operator is then read with its matrices. Rotations are turned into
 * reference indices, centring copies are sifted out, and the table and Nsym are settled at the
 * end. The helpers share a Symmetry_Reading, and the current lattice centring is global state that
 * must be set before the operator loop. Failures set the global error state and end the reading
 * early, leaving the record partly filled.
 */
#include "control_file/pcr_lines.h"
#include "control_file/read_phase_symmetry.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "control_file/phase_reading.h"
#include "control_file/read_control_file.h"
#include "geometry3d/math3d.h"
#include "spacegroups/lattice_centring.h"
#include "spacegroups/reference_rotations.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/sound_rotation.h"
#include "spacegroups/symmetry_operators.h"
#include "state/run_log.h"
#include "text/string_utilities.h"

namespace korvane {

using namespace phase_reading;

namespace {

// The sign of Jbt plays no part here, so -10 counts as magnetic just as 10 does.
bool is_magnetic(int jbt) {
    const int a = std::abs(jbt);
    return a == 1 || a == 5 || a == 10 || a == 15;
}

// The number is set in a fixed Fortran-style field, so phase 3 in width 2 comes out as " 3" with
// its leading blank.
std::string numbered(std::string_view text, int n, int width) {
    return std::string(text) + rt::format("(i" + std::to_string(width) + ")", n);
}

// The factor is determinant times time inversion, since a magnetic moment is an axial vector. For
// -x,-y,-z with time inversion -1 it is (-1)(-1) = 1, and the moment matrix equals the rotation
// itself.
odx::Mat3i scaled(const odx::Mat3i& r, int f) {
    odx::Mat3i m{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = f * r[i][j];
    return m;
}

// Matrices of one operator read from the file before they get their indices.
struct Operator_Matrices {
    // Matrix k belongs with phase k of the vector below it, so the two have to grow together; the
    // displacement pair follows the same rule.
    std::vector<odx::Mat3i> magnetic;
    std::vector<float> magnetic_phase;
    std::vector<odx::Mat3i> displacement;
    std::vector<float> displacement_phase;
};

// The magnetic-symmetry state of the reading of one phase.
struct Symmetry_Reading {
    int phase;
    Phase_Record& rec;
    bool magnetic;
    // True for a magnetic phase with Isy -2. Its operators then carry basis vectors, stored
    // straight into BASR and BASI, in place of magnetic matrices.
    bool basis;
    int slot_base = 0;            // representation slots of earlier phases
    bool generators = false;      // first operator line began with GEN
    bool theta_as_number = false; // a Shubnikov third word was once a plain number
    int lines = 0;                // lines read directly for the current operator
};

// Next line that does not begin with "!"; comment lines are counted. Kept lines go
// to Symmetry_Lines.
bool next_operator_line(Symmetry_Reading& s, std::string& line, bool keep_comments) {
    // An empty line is no comment and is returned as an operator line. Each line read raises
    // s.lines, skipped comments included, so that the line counter stays in step with the file.
    for (;;) {
        if (!Read_Plain_Line(line)) return false;
        ++s.lines;
        line = Left_Adjust(line);
        const bool comment = !line.empty() && line[0] == '!';
        if (!comment || keep_comments) {
            // Lines past the limit are still read and returned; they are just not kept, and kept
            // ones are cut at 256 characters.
            if (static_cast<int>(s.rec.Symmetry_Lines.size()) < Max_Symmetry_Lines)
                s.rec.Symmetry_Lines.push_back(line.substr(0, 256));
        }
        if (!comment) return true;
    }
}

// Returns false in every case, so that a reader can report the end of the file and fail in one
// statement. The lines read so far are added first, which puts the counter at the place where the
// file ended.
bool end_of_file(Symmetry_Reading& s) {
    odx::Add_To_Line_Counter(s.lines);
    odx::FindFMT_Status = -1;
    odx::FindFMT_Message_Lines.nlines = 1;
    odx::FindFMT_Message_Lines.line[0] = Pcr_End_Of_File_Message();
    return false;
}

// The first word is a label and is passed over. Two words mean that the time inversion follows the
// last comma of the operator, as in "SYMM x,y,z,-1"; three or four mean that the third word holds
// either a signed number or the moment matrix. The caller adds s.lines to the counter on failure,
// so nothing is added here.
bool shubnikov_operator(Symmetry_Reading& s, const std::string& line, std::string& op_text, odx::Mat3i& rot,
                        odx::Vec3& tr, Operator_Matrices& m) {
    std::string text = line.substr(0, line.find('!'));
    std::vector<std::string> words(10);
    int count = 0;
    odx::Split_Words(text, words, count, 40);
    const std::string trimmed = Trim(line);
    odx::Mat3i mag{};
    // The message names the line; the editor's names the word that holds the time inversion.
    auto theta_error = [&](const std::string& word) {
        Set_Pcr_Error({" Error Reading the time inversion part of the operator: " + (Editor_Reading_Rules ? Trim(word) : trimmed) +
                       numbered("  for phase: ", s.phase, 2)});
        return false;
    };
    if (count == 2) {
        const std::string& w = words[1];
        const auto comma = w.find_last_of(',');
        int theta = 0;
        // The last comma is the one that counts: "-x,y,-z,-1" splits into the operator "-x,y,-z"
        // and the time inversion -1. The stored text must lose the fourth part, because the space
        // group is later built from it.
        if (comma == std::string::npos || !Read_Free(w.substr(comma + 1), theta)) return theta_error(w);
        op_text = w.substr(0, comma);
        odx::Read_Symmetry_Operator(op_text, rot, tr);
        mag = scaled(rot, odx::Determinant_3x3_I(rot) * theta);
    } else if (count == 3 || count == 4) {
        op_text = words[1];
        odx::Read_Symmetry_Operator(op_text, rot, tr);
        const std::string& w = words[2];
        const bool u_form = Contains(w, "u") || Contains(w, "U");
        const bool m_form = Contains(w, "mx") || Contains(w, "MX");
        // Once a third word has been taken as a number, the later operators of the phase must give
        // numbers too; a matrix there is then reported as an error.
        if (s.theta_as_number || (!u_form && !m_form)) {
            s.theta_as_number = true;
            int theta = 0;
            if (!Read_Free(w, theta)) return theta_error(w);
            mag = scaled(rot, odx::Determinant_3x3_I(rot) * theta);
        } else if (u_form) {
            float value = 0.0f;
            // The text gives the moment matrix directly, so no determinant is applied. The added
            // ",0.0" supplies the phase part that is otherwise read from the line.
            odx::Read_Magnetic_Operator(w + ",0.0", mag, value);
        } else {
            // Rewrites the mx,my,mz form in the u,v,w letters of the other form: "mx,-my,mz"
            // becomes " u,- v, w", and removing the blanks leaves "u,-v,w".
            std::string t = w;
            for (char& ch : t) {
                if (ch == 'm' || ch == 'M') ch = ' ';
                else if (ch == 'x' || ch == 'X') ch = 'u';
                else if (ch == 'y' || ch == 'Y') ch = 'v';
                else if (ch == 'z' || ch == 'Z') ch = 'w';
            }
            float value = 0.0f;
            odx::Read_Magnetic_Operator(odx::Remove_Blanks(t) + ",0.0", mag, value);
        }
    } else {
        Set_Pcr_Error({" Error in Shubnikov operator: " + trimmed + numbered(", for phase: ", s.phase, 2)});
        return false;
    }
    // One matrix with zero phase per operator, which agrees with the MagMat of 1 that read_header
    // sets for Isy 2.
    m.magnetic.assign(1, mag);
    m.magnetic_phase.assign(1, 0.0f);
    return true;
}

// Each representation has one line of real parts and, when MagMat is negative, a second line of
// imaginary parts. With MagMat -3 and N_Bas 2, one operator takes six lines of six numbers.
bool basis_functions(Symmetry_Reading& s, int j) {
    const int nrep = std::abs(s.rec.MagMat);
    for (int r = 1; r <= nrep; ++r) {
        // Slots of all phases lie in one shared table. If earlier phases take 3 slots,
        // representation 2 of this phase goes to slot 4, counted from 0.
        const auto slot = static_cast<std::size_t>(s.slot_base + r - 1);
        for (int part = 0; part < (s.rec.MagMat < 0 ? 2 : 1); ++part) {
            std::string line;
            if (!next_operator_line(s, line, false)) return end_of_file(s);
            std::vector<float> v(static_cast<std::size_t>(3 * s.rec.N_Bas), 0.0f);
            const std::string rest = Columns(line, 5, 256);
            if (!rt::read_list_from(rest, v).ok()) {
                // The count is handed over and zeroed here because the caller returns at once
                // without adding it.
                odx::Add_To_Line_Counter(s.lines);
                s.lines = 0;
                Set_Pcr_Error({std::string(part == 0 ? " Error Reading BASR!" : " Error Reading BASI!") +
                               numbered(" ...less Basis Functions than asked. Phase: ", s.phase, 2)});
                return false;
            }
            // Operators beyond the table still have their lines read, or the next operator would
            // start on a basis-function line; their values are dropped.
            if (j > N_EQ) continue;
            auto& table = part == 0 ? BASR : BASI;
            for (int b = 0; b < s.rec.N_Bas; ++b)
                for (int c = 0; c < 3; ++c)
                    table[slot][static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(b)][static_cast<std::size_t>(c)] =
                        v[static_cast<std::size_t>(3 * b + c)];
        }
    }
    return true;
}

// Displacement matrices come before magnetic ones in the file, and both loops must keep that
// order. Comment lines are kept with the displacement lines but not with the magnetic ones.
bool text_matrices(Symmetry_Reading& s, Operator_Matrices& m) {
    if (std::abs(s.rec.Jbt) == 15) {
        for (int k = 0; k < s.rec.DepMat; ++k) {
            std::string line;
            // Displacement lines are kept with the comment lines before them; a comment takes
            // no matrix place, else the lines after it (the magnetic matrices, the next
            // operator) would each be read one place too early.
            if (!next_operator_line(s, line, true)) return end_of_file(s);
            odx::Mat3i d{};
            float ph = 0.0f;
            odx::Read_Magnetic_Operator(line, d, ph);
            m.displacement.push_back(d);
            m.displacement_phase.push_back(ph);
        }
    }
    if (s.magnetic) {
        for (int k = 0; k < s.rec.MagMat; ++k) {
            std::string line;
            if (!next_operator_line(s, line, false)) return end_of_file(s);
            odx::Mat3i d{};
            float ph = 0.0f;
            odx::Read_Magnetic_Operator(line, d, ph);
            m.magnetic.push_back(d);
            m.magnetic_phase.push_back(ph);
        }
    }
    return true;
}

// Nine integers row by row and then the phase. Matrices read before a failing record stay in the
// vectors, but the caller gives up the whole phase then.
bool matrix_lines(int count, std::vector<odx::Mat3i>& mats, std::vector<float>& phases) {
    for (int k = 0; k < count; ++k) {
        odx::Mat3i d{};
        float ph = 0.0f;
        if (!Read_Pcr_Record("IIIIIIIIIF", d[0][0], d[0][1], d[0][2], d[1][0], d[1][1], d[1][2], d[2][0], d[2][1],
                             d[2][2], ph))
            return false;
        mats.push_back(d);
        phases.push_back(ph);
    }
    return true;
}

// Step 1a: header of user-given symmetry.
bool read_header(Symmetry_Reading& s, const std::string& symbol, int matrix_limit, int& first, int& last) {
    Phase_Record& rec = s.rec;
    if (std::abs(rec.Jbt) == 15) {
        if (!Read_Pcr_Record("iiiii", rec.Nsym, rec.Cen, rec.Laue, rec.DepMat, rec.MagMat)) return false;
    } else if (rec.Isy == -2) {
        if (!Read_Pcr_Record("iiiii", rec.Nsym, rec.Cen, rec.Laue, rec.MagMat, rec.N_Bas)) return false;
        if (rec.N_Bas > NBASIS || rec.N_Bas < 0) {
            Set_Pcr_Error({numbered(" Too many basis functions (limit 12) in phase ", s.phase, 2)});
            return false;
        }
        std::array<int, NBASIS> kind{};
        // The record has places for twelve values whatever N_Bas is; the first N_Bas of them are
        // kept.
        if (!Read_Pcr_Record("iiiiiiiiiiii", kind)) return false;
        for (int b = 0; b < rec.N_Bas; ++b) rec.Ci_Kind[static_cast<std::size_t>(b)] = kind[static_cast<std::size_t>(b)];
    } else {
        if (!Read_Pcr_Record("iiii", rec.Nsym, rec.Cen, rec.Laue, rec.MagMat)) return false;
    }
    // A code below 1 means no centre: kept as read it would make the symmetry factors
    // c*Cen zero, and every calculated intensity with them.
    if (rec.Cen < 1) rec.Cen = 1;
    // Each Isy 2 operator line yields exactly one magnetic matrix, whatever count the header gave.
    if (rec.Isy == 2) rec.MagMat = 1;
    if (s.basis) {
        int earlier = 0;
        // The slots of earlier phases are summed anew from their records, so reading a phase again
        // does not count it twice. It does require the earlier phases to have been read first:
        // MagMat values of 2 and -3 there give slot_base 5.
        for (int q = 1; q < s.phase; ++q) earlier += std::abs(Phase_Records[static_cast<std::size_t>(q - 1)].MagMat);
        s.slot_base = earlier;
        Irreps_Total = earlier + std::abs(rec.MagMat);
        if (Irreps_Total > NIREPS) {
            Set_Pcr_Error({numbered(" Too many irreducible representations. Phase: ", s.phase, 3)});
            return false;
        }
    }
    // Counts given for a phase that has no use for them are cleared, so that the operator loop
    // does not look for matrix lines. This has to come before the limit checks, which would
    // otherwise refuse a count that is not used.
    if (!s.magnetic) {
        rec.MagMat = 0;
        rec.DepMat = 0;
    } else if (std::abs(rec.Jbt) != 15) {
        rec.DepMat = 0;
    }
    if (rec.MagMat > matrix_limit) {
        Set_Pcr_Error({numbered(" Too many magnetic rotation matrices in phase ", s.phase, 2)});
        return false;
    }
    if (rec.DepMat > matrix_limit) {
        Set_Pcr_Error({numbered(" Too many atomic shifts rotation matrices in phase ", s.phase, 2)});
        return false;
    }
    odx::Lattice_Centring_Vectors(symbol);
    // Taken before Num_Lattice may be set to 1 below, since the factors need the real number of
    // lattice points. With n = 4 and Cen = 2 the factor is 8 and its square 64; with magnetic
    // matrices Cen is left out and they are 4 and 16.
    const int n = odx::Current_Lattice_Centring.Num_Lattice;
    if (rec.MagMat != 0) {
        rec.Symmetry_Factor = static_cast<float>(n);
        rec.Symmetry_Factor_Squared = n * n;
    } else {
        rec.Symmetry_Factor = static_cast<float>(n * rec.Cen);
        rec.Symmetry_Factor_Squared = (n * rec.Cen) * (n * rec.Cen);
        // A count of 1 switches off the search for centring duplicates in the operator loop, so a
        // user's list without magnetic matrices is stored as given.
        odx::Current_Lattice_Centring.Num_Lattice = 1;
    }
    // Laue codes 8 to 12 are matched against reference rotations 25 to 36, the others against 1 to
    // 24.
    const bool hexagonal = rec.Laue >= 8 && rec.Laue <= 12;
    first = hexagonal ? 25 : 1;
    last = hexagonal ? 36 : 24;
    odx::Hexagonal_Reference_Flag = hexagonal;
    rec.Operator_Texts.fill(std::string());
    return true;
}

// Tells whether a stored operator with the same rotation index differs from the new one by a
// centring vector alone. Translation 0 is the lattice origin and is left out. With (0.5, 0, 0.5)
// stored and centring (0.5, 0.5, 0.5), the wrapped sum is (0, 0.5, 0), so a new operator with that
// translation is a duplicate.
bool centring_duplicate(const Phase_Record& rec, int stored, int index, const odx::Vec3& t) {
    const auto& lattice = odx::Current_Lattice_Centring;
    for (int q = stored; q >= 1; --q) {
        const Phase_Operator& op = rec.Operator_Table[static_cast<std::size_t>(q - 1)];
        if (op.Rotation_Index != index) continue;
        for (int c = 1; c < lattice.Num_Lattice && c < static_cast<int>(lattice.Translations.size()); ++c) {
            float diff = 0.0f;
            for (int i = 0; i < 3; ++i) {
                float sum = op.Translation[static_cast<std::size_t>(i)] +
                            lattice.Translations[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)];
                // One subtraction is enough as long as both translations lie from 0 up to but not
                // including 1; t itself is compared as it stands.
                if (sum >= 1.0f) sum -= 1.0f;
                diff += std::abs(t[static_cast<std::size_t>(i)] - sum);
            }
            if (diff < 1.0e-4f) return true;
        }
    }
    return false;
}

// Uses the finished operator table: symbol m belongs to table row m, so this must run after the
// table has been compacted and Nsym set. A centric group needs one symbol more, for the centre,
// after those of its operators.
bool time_reversal_line(Symmetry_Reading& s) {
    Phase_Record& rec = s.rec;
    rec.MagMat = 1;
    const int n = rec.Cen != 1 ? rec.Nsym + 1 : rec.Nsym;
    if (n > Max_Time_Reversal_Symbols) {
        Set_Pcr_Error({numbered(" Too many operators for the time reversal symbols (limit 24). Phase: ", s.phase, 3)});
        return false;
    }
    std::array<int, Max_Time_Reversal_Symbols> symbols{};
    if (!Read_Pcr_Record(Repeat('i', Max_Time_Reversal_Symbols), symbols)) return false;
    rec.Time_Reversal_Symbols.fill(0);
    std::copy(symbols.begin(), symbols.end(), rec.Time_Reversal_Symbols.begin());
    for (int m = 0; m < n; ++m) {
        // A zero cannot be a sign, so it is taken as a symbol that was not given. Symbols after
        // the first n are not checked.
        if (symbols[static_cast<std::size_t>(m)] == 0) {
            Set_Pcr_Error({numbered(" Error Reading time reversal symbols! ...please provide +1 or -1 for the first ", n, 2) +
                           " symmetry operators"});
            return false;
        }
    }
    for (int m = 0; m < rec.Nsym; ++m) {
        rec.Magnetic_Matrix_Index[0][static_cast<std::size_t>(m)] =
            symbols[static_cast<std::size_t>(m)] * std::abs(rec.Operator_Table[static_cast<std::size_t>(m)].Rotation_Index);
        rec.Magnetic_Matrix_Phase[0][static_cast<std::size_t>(m)] = 0.0f;
    }
    // A last symbol -1 (the centre's when the group is centric) gives the second half
    // of the operators the negated matrices; the editor takes only the centre's.
    if (n > 0 && symbols[static_cast<std::size_t>(n - 1)] == -1 && (!Editor_Reading_Rules || rec.Cen != 1)) {
        for (int m = rec.Nsym; m < 2 * rec.Nsym; ++m) {
            rec.Magnetic_Matrix_Index[0][static_cast<std::size_t>(m)] =
                -rec.Magnetic_Matrix_Index[0][static_cast<std::size_t>(m - rec.Nsym)];
            rec.Magnetic_Matrix_Phase[0][static_cast<std::size_t>(m)] = 0.0f;
        }
    }
    return true;
}

}  // namespace

// Phases are counted from 1. Nothing is returned, so a caller learns of a failure from the error
// state.
void Read_Phase_Symmetry(int phase, const std::string& symbol, int matrix_limit) {
    Phase_Record& rec = Phase_Records[static_cast<std::size_t>(phase - 1)];
    // The values follow the order of the struct's first four fields; the others take their
    // defaults, which starts each phase with no generators and no numeric time inversion seen.
    Symmetry_Reading s{phase, rec, is_magnetic(rec.Jbt), is_magnetic(rec.Jbt) && rec.Isy == -2};

    // Step 0.
    odx::Current_Lattice_Centring.Num_Lattice = 1;

    int first = 1, last = 24;
    if (rec.Isy != 0) {
        if (!read_header(s, symbol, matrix_limit, first, last)) return;
    } else {
        const odx::Space_Group_Type& g = rec.Space_Group;
        rec.Nsym = g.NumOps;
        rec.Laue = odx::Laue_Class_Number(g.Laue);
        // Centred values below 2 all count as no centre, so that Cen can serve as a multiplier.
        rec.Cen = g.Centred >= 2 ? g.Centred : 1;
        odx::Lattice_Centring_Vectors(symbol);
        const int n = odx::Current_Lattice_Centring.Num_Lattice;
        rec.Symmetry_Factor = static_cast<float>(n * rec.Cen);
        rec.Symmetry_Factor_Squared = (n * rec.Cen) * (n * rec.Cen);
        first = g.Hexa ? 25 : 1;
        last = g.Hexa ? 36 : 24;
        odx::Hexagonal_Reference_Flag = g.Hexa;
    }
    // A negative count would skip the loop below but would also put the end of the operator texts
    // before their beginning in step 3.
    if (rec.Nsym < 0) rec.Nsym = 0;

    // Step 2: the operators.
    int stored = 0;
    // Here j counts the operators as they are read and stored the rows of the table; stored falls
    // behind when a duplicate is dropped.
    for (int j = 1; j <= rec.Nsym; ++j) {
        odx::Mat3i rot{};
        odx::Vec3 tr{};
        Operator_Matrices m;
        s.lines = 0;
        if (rec.Isy == 0) {
            if (j - 1 < static_cast<int>(rec.Space_Group.SymOp.size())) {
                rot = rec.Space_Group.SymOp[static_cast<std::size_t>(j - 1)].Rot;
                tr = rec.Space_Group.SymOp[static_cast<std::size_t>(j - 1)].Tr;
            }
        } else if (rec.Isy == 1) {
            // Each row of the rotation is followed by its translation: 0 -1 0 0.5 as the first
            // four numbers means -y+1/2.
            if (!Read_Pcr_Record("iiifiiifiiif", rot[0][0], rot[0][1], rot[0][2], tr[0], rot[1][0], rot[1][1],
                                 rot[1][2], tr[1], rot[2][0], rot[2][1], rot[2][2], tr[2]))
                return;
            // This form has no operator text in the file, yet step 3 builds the space group from
            // texts, so one is made from the matrix.
            if (j <= N_EQ) rec.Operator_Texts[static_cast<std::size_t>(j - 1)] = odx::Operator_To_Text(rot, tr);
            if (std::abs(rec.Jbt) == 15 && !matrix_lines(rec.DepMat, m.displacement, m.displacement_phase)) return;
            if (s.magnetic && !matrix_lines(rec.MagMat, m.magnetic, m.magnetic_phase)) return;
        } else {
            std::string line;
            if (!next_operator_line(s, line, false)) {
                end_of_file(s);
                return;
            }
            // Checked on the first operator line alone, and in these two spellings; it decides in
            // step 3 how the whole list is handed on.
            if (j == 1 && (line.rfind("GEN", 0) == 0 || line.rfind("gen", 0) == 0)) s.generators = true;
            if (rec.Isy == 2) {
                // Operators beyond the table are read to keep the file in step.
                std::string beyond;
                std::string& op_text = j <= N_EQ ? rec.Operator_Texts[static_cast<std::size_t>(j - 1)] : beyond;
                if (!shubnikov_operator(s, line, op_text, rot, tr, m)) {
                    odx::Add_To_Line_Counter(s.lines);
                    return;
                }
            } else {
                const std::string text = Columns(line, 6, 85);
                if (j <= N_EQ) rec.Operator_Texts[static_cast<std::size_t>(j - 1)] = Trim(text);
                odx::Read_Symmetry_Operator(line, 6, rot, tr);
                if (s.basis) {
                    if (!basis_functions(s, j)) return;
                } else if (!text_matrices(s, m)) {
                    return;
                }
            }
            // Lines taken through next_operator_line are added once per operator, after its
            // matrices are read. The Isy 1 branch reads through Read_Pcr_Record and adds nothing
            // here.
            odx::Add_To_Line_Counter(s.lines);
        }

        // x,x,x or 2x,y,z is no symmetry operator: kept with rotation index 0 it would act
        // as a zero rotation in the structure factors, every atom sent to its translation,
        // and the refinement would start from wrong intensities without a word. The editor
        // computes no structure factors and reads on with the number the rotation gets.
        if (!Editor_Reading_Rules && rec.Isy != 0 && !odx::Is_Sound_Rotation(rot)) {
            Set_Pcr_Error({" The operator " + odx::Operator_To_Text(rot, tr) +
                           " is no symmetry operator (its determinant is not 1 or -1)" +
                           numbered(", for phase: ", s.phase, 2)});
            return;
        }
        int index = 0;
        odx::Check_Reference_Rotations(rot, first, last, index);
        // Clears the error of a failed match, so that the test of the flag at the magnetic
        // matrices does not see an old one.
        odx::Reset_Symmetry_Error();

        bool store = true;
        // Centring copies are dropped because the symmetry factor already counts the lattice
        // points. Isy 2 keeps them: there a copy can carry a time inversion, and so a magnetic
        // matrix, different from that of its partner.
        if (j > 1 && odx::Current_Lattice_Centring.Num_Lattice > 1 && stored > 0 &&
            centring_duplicate(rec, stored, index, tr))
            store = rec.Isy == 2;
        bool matrices = true;
        if (store) {
            if (stored >= N_EQ) {
                // A full table does not end the loop; the remaining operators are still read so
                // that the file position stays right, but their matrices are not stored.
                Write_Message(" Warning!!, symmetry op. are possibly wrong!");
                Write_Message(" Please, supply your own symmetry operators");
                matrices = false;
            } else {
                rec.Operator_Table[static_cast<std::size_t>(stored)] = {index, tr};
                ++stored;
            }
        }
        if (!matrices || j > N_EQ) continue;
        const auto jj = static_cast<std::size_t>(j - 1);
        // The bound NMAGM holds even if the caller passed a larger matrix_limit, since the tables
        // have NMAGM rows.
        for (std::size_t k = 0; k < m.displacement.size() && k < NMAGM; ++k) {
            int d = 0;
            // The whole range 1 to 36 is searched here, not first to last, so a matrix may match a
            // reference rotation of either set.
            odx::Check_Reference_Rotations(m.displacement[k], 1, 36, d);
            odx::Reset_Symmetry_Error();
            rec.Displacement_Matrix_Index[k][jj] = d;
            rec.Displacement_Matrix_Phase[k][jj] = m.displacement_phase[k];
        }
        // Basis functions are already in BASR and BASI by now, so such a phase has no matrices to
        // index.
        if (s.magnetic && !s.basis) {
            for (std::size_t k = 0; k < m.magnetic.size() && k < NMAGM; ++k) {
                int d = 0;
                odx::Check_Reference_Rotations(m.magnetic[k], 1, 36, d);
                // An unmatched magnetic matrix is reported in the run log and reading goes on with
                // the index it got.
                if (odx::Symmetry_Error_Flag) {
                    Write_Message(odx::Symmetry_Error_Message);
                    odx::Reset_Symmetry_Error();
                }
                rec.Magnetic_Matrix_Index[k][jj] = d;
                rec.Magnetic_Matrix_Phase[k][jj] = m.magnetic_phase[k];
            }
        }
    }

    // Step 3: the space group of user-given operators.
    if (rec.Isy != 0) {
        const int n = std::min(rec.Nsym, N_EQ);  // Nsym past N_EQ would read past the operators held
        // These are the operators as read, including any that were dropped from the table as
        // centring copies. Nsym must still be the count of operators read, so this step has to
        // come before step 5 changes it.
        std::vector<std::string> texts(rec.Operator_Texts.begin(), rec.Operator_Texts.begin() + n);
        rec.Fixed_Operator_List = !s.generators;
        odx::Set_SpaceGroup(symbol, rec.Space_Group, texts, n, s.generators ? "GEN" : "FIX");
    }

    // Step 4.
    rec.Symmetry_Line_Count = static_cast<int>(rec.Symmetry_Lines.size());

    // Step 5: the operator table.
    if (rec.Isy == 0 && rec.Space_Group.Centred == 2) {
        // With Cen 2 the centre is already in the symmetry factor, so operators with a negative
        // index would be counted twice. Indices 1, 2, -1, -2 leave 1, 2 and an Nsym of 2. Moving
        // rows in place works because kept never runs ahead of q, and the rows left over are
        // reset.
        int kept = 0;
        for (int q = 0; q < stored; ++q) {
            if (rec.Operator_Table[static_cast<std::size_t>(q)].Rotation_Index >= 0)
                rec.Operator_Table[static_cast<std::size_t>(kept++)] = rec.Operator_Table[static_cast<std::size_t>(q)];
        }
        for (int q = kept; q < stored; ++q) rec.Operator_Table[static_cast<std::size_t>(q)] = Phase_Operator{};
        rec.Nsym = kept;
    } else {
        // From here on Nsym is the number of table rows, which can be less than the number of
        // operators read.
        rec.Nsym = stored;
    }

    // Step 6: time reversal of a magnetic phase described by its space group.
    if ((std::abs(rec.Jbt) == 10 || std::abs(rec.Jbt) == 15) && rec.Isy == 0 && rec.Magnetic_Symmetry_Below == 1)
        time_reversal_line(s);
}

}  // namespace korvane
