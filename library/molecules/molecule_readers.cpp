/*
 * Parses molecule blocks and free atoms from text into records, leaving failures in the shared
 * molecule error state. One Block_Reader serves both lines in memory and a file channel: a
 * Block_Source hands it the lines, a limit on those left, the error texts and the torsion rule.
 * Control runs from the instruction line through the placement of a MOLEX block to the atoms, and
 * stops at the first step that returns false. Free atoms go through a separate loop with narrower
 * lines. The public functions also turn standard exceptions into the molecule error.
 */
#include "molecules/molecule_readers.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <string_view>

#include "molecules/molecule_orientation.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "text/fixed_text.h"
#include "text/number_reading.h"
#include "text/string_utilities.h"

namespace odx {

namespace {

constexpr std::size_t line_width = 150;
constexpr std::size_t word_width = 20;
// Also the length of the arrays in Numbers, so it must not fall below nine: a line of the tensor S
// fills elements 0 to 8.
constexpr int word_capacity = 10;

// A text shorter than n comes back whole, so it cannot match a keyword of n letters.
std::string upper_prefix(std::string_view s, std::size_t n) { return Upper_Case(s.substr(0, std::min(n, s.size()))); }

// Gives "1 2 3" for "1 2 3 ! note", and an empty string for a line that starts with the mark.
std::string cut_at_comment(std::string_view s) {
    const std::size_t k = s.find('!');
    return std::string(ftext::trim_right(k == std::string_view::npos ? s : s.substr(0, k)));
}

// The differences between the reader of lines in memory and that of a file.
struct Block_Source {
    // Next line, prepared (left-adjusted, 150 characters); false when there is none.
    std::function<bool(std::string&)> next;
    // Most lines that can follow the line read last; negative when unknown.
    std::function<long long()> lines_left;
    const char* not_found;
    const char* bad_instruction;
    // True for the file reader only; the reader of lines in memory keeps torsions as written.
    bool fold_torsions;
};

// v and iv hold the numbers of one line as reals and as integers at the same positions. n is the
// count of the latest read, and callers test it before they use an element.
struct Numbers {
    std::vector<float> v = std::vector<float>(word_capacity, 0.0f);
    std::vector<int> iv = std::vector<int>(word_capacity, 0);
    int n = 0;
    void read(std::string_view text) { GETNUM(text, v, iv, n); }
};

// Reads one block through the steps shared by both readers; each step returns false
// after setting the error.
class Block_Reader {
public:
    Block_Reader(const Block_Source& src, Molecule_Type& m) : src_(src), m_(m) {}

    bool run() {
        // A failure before New_Molecule leaves this default value, whose texts hold zero
        // characters, rather than blank texts.
        m_ = Molecule_Type{};
        Reset_Molecule_Error();

        std::string line;
        for (;;) {
            if (!src_.next(line)) return fail(src_.not_found);
            if (upper_prefix(line, 4) == "MOLE") break;
        }
        // The search above accepts any word starting with MOLE, so "MOLECULE" opens a plain block;
        // only a fifth letter X asks for a placement.
        const bool molex = upper_prefix(line, 5) == "MOLEX";
        // The comment goes first, since its words would otherwise count towards the four required.
        const std::string instruction = cut_at_comment(line);
        std::vector<std::string> words(word_capacity);
        int nw = 0;
        Split_Words(instruction, words, nw, word_width);
        if (nw != 4) return fail(src_.bad_instruction);

        int n_atoms = 0;
        if (!rt::read_list_from(words[1], n_atoms).ok() || n_atoms <= 0)
            return fail(ftext::cat({"Error reading the number of atoms in a molecule: ", instruction}));

        // The record gets the count's atoms at once. A count beyond the lines that can
        // follow (or with that unknown) cannot be backed by the block, and making its
        // arrays would claim memory without bound from a damaged count: then the atoms
        // are held only as their lines are read, and the block fails before its end.
        const long long left = src_.lines_left();
        // With 20 lines left, a count of 5 dimensions the arrays at once, while a count of 1000000
        // starts from none and adds one atom per line.
        const bool backed = left >= 0 && n_atoms <= left;
        New_Molecule(m_, backed ? n_atoms : 0);
        // Must follow New_Molecule, which clears the texts.
        m_.Molecule_Name = ftext::trim_right(words[2]);
        switch (words[3].empty() ? ' ' : words[3][0]) {  // words[3][0] of an empty word would read past it
            case 'C': case 'c': m_.Coordinates_Type = "C"; break;
            case 'F': case 'f': m_.Coordinates_Type = "F"; break;
            case 'S': case 's': m_.Coordinates_Type = "S"; break;
            case 'Z': case 'z': m_.Coordinates_Type = "Z"; break;
            default: return fail("Coordinates Type for Molecule Unknown! ");
        }

        if (molex && !read_placement()) return false;
        // Assumed true until read_atom finds an atom whose references fail its test; nothing sets
        // it back afterwards.
        m_.Connectivity_Defined = true;
        for (int i = 1; i <= n_atoms; ++i) {
            if (!backed) Resize_Molecule_Atoms(m_, i);
            if (!read_atom(i)) return false;
        }
        return true;
    }

private:
    bool fail(std::string_view message) {
        detail::set_molecule_error(message);
        return false;
    }
    // Useful only once run has stored the name; the earlier steps call fail.
    bool fail_named(std::string_view message) { return fail(ftext::cat({message, m_.Molecule_Name})); }

    // Next line that does not begin with "!", cut at its comment.
    bool next_data_line(std::string& out, std::string_view message_past_end, bool named) {
        std::string line;
        do {
            // The test of the first character relies on next having left-adjusted the line. A
            // blank line is not skipped but handed on as data.
            if (!src_.next(line)) return named ? fail_named(message_past_end) : fail(message_past_end);
        } while (!line.empty() && line[0] == '!');  // line[0] of an empty line would read past it
        out = cut_at_comment(line);
        return true;
    }

    // Reads one data line and demands exactly the required count. Running out of lines gives the
    // general message, a wrong count the caller's message with the molecule name.
    bool numbers_line(Numbers& num, int required, std::string_view message) {
        std::string line;
        if (!next_data_line(line, "Error reading Molecule information! ", false)) return false;
        num.read(line);
        if (num.n != required) return fail_named(message);
        return true;
    }

    bool read_placement() {
        static constexpr std::string_view pos_msg = "Error reading the position and angles of the molecule: ";
        std::string line;
        if (!next_data_line(line, "Error reading Molecule information! ", false)) return false;
        std::vector<std::string> w(word_capacity);
        int nw = 0;
        Split_Words(line, w, nw, word_width);
        // Three centre values, three angles, the angle kind and the tensor word make eight.
        if (nw != 8) return fail_named(pos_msg);
        Numbers num;
        // The words are joined again with blanks so that GETNUM can count them: a count other than
        // three rejects the centre, and likewise the angles below.
        num.read(ftext::cat({w[0], "   ", w[1], "   ", w[2]}));
        if (num.n != 3) return fail_named(pos_msg);
        m_.Centre = {num.v[0], num.v[1], num.v[2]};
        num.read(ftext::cat({w[3], "   ", w[4], "   ", w[5]}));
        if (num.n != 3) return fail_named(pos_msg);
        m_.Orientation = {num.v[0], num.v[1], num.v[2]};
        m_.TypeAngles = ftext::trim_right(upper_prefix(w[6], 1));
        m_.TypeThermal = ftext::trim_right(upper_prefix(w[7], 3));

        if (!numbers_line(num, 6, pos_msg)) return false;
        m_.Centre_Codes = {num.v[0], num.v[1], num.v[2]};
        m_.Orientation_Codes = {num.v[3], num.v[4], num.v[5]};
        // Set only after both the values and their codes were accepted, so a failure above leaves
        // it false.
        m_.In_Crystal = true;

        // Any letter but E means polar angles. This comes before the matrix is built, because the
        // kind selects the angle convention there.
        if (m_.TypeAngles != "E") m_.TypeAngles = "P";
        Orientation_Matrix_From_Angles(m_.TypeAngles, m_.Orientation[0], m_.Orientation[1], m_.Orientation[2],
                                       m_.Orientation_Matrix);
        m_.Matrix_Defined = true;

        const std::string& tt = m_.TypeThermal;
        // Each letter counts only at its own position: "TLS" reads three tensors, "T" just the
        // first, and "LS" none, as its L is not second nor its S third. The lines must come in the
        // order T, L, S, each tensor followed by its codes.
        if (tt.size() > 0 && tt[0] == 'T') {
            if (!numbers_line(num, 6, "Error reading the tensor T of the molecule: ")) return false;
            for (int k = 0; k < 6; ++k) m_.T_Tensor[k] = num.v[k];
            if (!numbers_line(num, 6, "Error reading the codes of tensor T of the molecule: ")) return false;
            for (int k = 0; k < 6; ++k) m_.T_Codes[k] = num.v[k];
        }
        if (tt.size() > 1 && tt[1] == 'L') {
            if (!numbers_line(num, 6, "Error reading the tensor L of the molecule: ")) return false;
            for (int k = 0; k < 6; ++k) m_.L_Tensor[k] = num.v[k];
            if (!numbers_line(num, 6, "Error reading the codes of the tensor L of the molecule: ")) return false;
            for (int k = 0; k < 6; ++k) m_.L_Codes[k] = num.v[k];
        }
        if (tt.size() > 2 && tt[2] == 'S') {
            if (!numbers_line(num, 9, "Error reading the tensor S of the molecule: ")) return false;
            // Number k = 5 goes to row 1, column 2.
            for (int k = 0; k < 9; ++k) m_.S_Tensor[k / 3][k % 3] = num.v[k];  // row by row
            if (!numbers_line(num, 9, "Error reading the code of tensor S of the molecule: ")) return false;
            for (int k = 0; k < 9; ++k) m_.S_Codes[k / 3][k % 3] = num.v[k];
        }
        return true;
    }

    // Fills element i-1 from one atom line, plus a codes line when the atom ends in VARY. The
    // label and species are cut off the front first, so that only numbers and a possible VARY
    // remain in rest.
    bool read_atom(int i) {
        const std::size_t a = static_cast<std::size_t>(i - 1);
        std::string rest;
        if (!next_data_line(rest, "Error reading Molecule information! ", false)) return false;
        std::string word;
        Cut_First_Word(rest, nullptr, &word, nullptr);
        m_.Atom_Label[a] = ftext::fit(word, 20);
        Cut_First_Word(rest, nullptr, &word, nullptr);
        m_.Atom_Species[a] = ftext::fit(word, 4);

        std::vector<std::string> w(word_capacity);
        int nw = 0;
        Split_Words(rest, w, nw, word_width);
        bool vary = false;
        if (nw >= 1) {
            // With more words than the list holds, the last word of the text is tested.
            const std::string_view trimmed = ftext::trim_right(rest);
            const std::string_view last =
                nw <= word_capacity ? std::string_view(w[static_cast<std::size_t>(nw - 1)])
                                    : trimmed.substr(trimmed.rfind(' ') == std::string_view::npos
                                                         ? 0
                                                         : trimmed.rfind(' ') + 1);
            // Matched on four letters in either case. The word has to be removed before the
            // numbers are read.
            if (upper_prefix(last, 4) == "VARY") {
                const std::size_t blank = trimmed.rfind(' ');
                if (blank == std::string_view::npos) return fail("Error reading Molecule information (II)! ");
                // "0.1 0.2 0.3 VARY" becomes "0.1 0.2 0.3 ".
                rest = std::string(trimmed.substr(0, blank + 1));
                vary = true;
            }
        }

        Numbers num;
        num.read(rest);
        // Eight is three coordinates, three references, Biso and occupancy. Fewer are accepted,
        // and the missing ones take the defaults below.
        if (num.n > 8) return fail_named("Error reading the atoms in the molecule: ");
        const int m = num.n;
        Vec3 c{};
        for (int k = 0; k < 3 && k < m; ++k) c[k] = num.v[k];
        Vec3i conn{};
        // Five numbers give two references and leave the third at 0; the integer reading is used
        // because these are atom numbers.
        for (int k = 0; k < 3 && k + 3 < m; ++k) conn[k] = num.iv[k + 3];
        m_.Atom_Coor[a] = c;
        m_.Atom_Conn[a] = conn;
        m_.Atom_Biso[a] = m >= 7 ? num.v[6] : 0.5f;
        m_.Atom_Occ[a] = m >= 8 ? num.v[7] : 1.0f;

        const bool zmatrix = m_.Coordinates_Type == "Z";
        if (zmatrix) {
            // The second atom can only refer to the first, so a Z-matrix may omit it. The local
            // conn stays zero, which the checks below accept for atom 2.
            if (i == 2 && conn == Vec3i{0, 0, 0}) m_.Atom_Conn[a][0] = 1;
            if (src_.fold_torsions) {
                float& t = m_.Atom_Coor[a][2];
                // 270 becomes -90. Get_Cartesian_From_Z takes the side of the atom from the sign
                // of the torsion, so the range matters there.
                if (t > 180.0f) t -= 360.0f;
                if (t < -180.0f) t += 360.0f;
            }
        }
        bool bad = false;
        // References must point to earlier atoms: atom 4 may use 3, 2, 1 but not 4. Atom 3 needs
        // its first two references, and later atoms need all three.
        for (int k = 0; k < 3; ++k)
            if (conn[k] >= i) bad = true;
        if (i == 3 && (conn[0] == 0 || conn[1] == 0)) bad = true;
        if (i > 3 && (conn[0] == 0 || conn[1] == 0 || conn[2] == 0)) bad = true;
        if (bad) {
            // A Z-matrix cannot be placed without valid references, so it fails; for the other
            // types the molecule is only marked as lacking connectivity.
            if (zmatrix) return fail(ftext::cat({"The Z-matrix connectivity is wrong: ", ftext::trim_right(rest)}));
            m_.Connectivity_Defined = false;
        }

        // Zero codes stand unless a codes line follows; with three codes, those of Biso and
        // occupancy stay zero.
        m_.Atom_Coor_Codes[a] = {};
        m_.Atom_Biso_Code[a] = 0.0f;
        m_.Atom_Occ_Code[a] = 0.0f;
        if (vary) {
            static constexpr std::string_view codes_msg = "Error reading the refinement codes of atoms in the molecule: ";
            std::string line;
            if (!next_data_line(line, codes_msg, true)) return false;
            num.read(line);
            if (num.n != 3 && num.n != 5) return fail_named(codes_msg);
            m_.Atom_Coor_Codes[a] = {num.v[0], num.v[1], num.v[2]};
            if (num.n == 5) {
                m_.Atom_Biso_Code[a] = num.v[3];
                m_.Atom_Occ_Code[a] = num.v[4];
            }
        }
        return true;
    }

    // References, so the source and the molecule must outlive the reader; read_guarded uses it
    // within one statement.
    const Block_Source& src_;
    Molecule_Type& m_;
};

// No exception leaves a reader: a failure of memory or of the runtime becomes the
// molecule error.
void read_guarded(const Block_Source& src, Molecule_Type& molecule) {
    try {
        // The result of run is dropped because the error state already tells of a failure.
        Block_Reader(src, molecule).run();
    } catch (const std::exception& e) {
        detail::set_molecule_error(ftext::cat({"Error reading Molecule information! ", e.what()}));
    }
}

}  // namespace

void Read_Molecule_Lines(std::span<const std::string> lines, int& current_line, int last_line,
                         Molecule_Type& molecule) {
    // next advances before it reads, so the count starts one lower: an entry value of 5 becomes 4,
    // and the first call reads lines[4].
    --current_line;
    Block_Source src{
        [&](std::string& out) {
            ++current_line;
            if (current_line > last_line || current_line < 1 ||
                current_line > static_cast<int>(lines.size()))
                return false;
            // Leading blanks go before the cut, so they do not use up the 150 characters.
            out = ftext::fit(ftext::skip_blanks(lines[static_cast<std::size_t>(current_line - 1)]), line_width);
            return true;
        },
        // a last line past the file would count lines not held
        [&] { return static_cast<long long>(std::min(last_line, static_cast<int>(lines.size()))) - current_line; },
        "Not found Molecule", "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found! ", false};
    read_guarded(src, molecule);
}

void Read_Molecule_File(int unit, Molecule_Type& molecule) {
    Block_Source src{
        [unit](std::string& out) {
            std::string record;
            // Any failed read, not just the end of the file, counts as no more lines.
            if (!rt::read_record(unit, record).ok()) return false;
            // Here the cut comes first, so leading blanks do count towards the 150 characters.
            out = ftext::adjustl(ftext::fit(record, line_width));
            return true;
        },
        // The next record, and a byte at least (its end of line) for each after it.
        [unit] {
            // With 30 bytes left the limit is 31 lines. A negative result is passed on as unknown,
            // which makes the atoms grow line by line.
            const long long beyond = rt::remaining_bytes(unit);
            return beyond < 0 ? -1 : beyond + 1;
        },
        "Molecule not found in file! ",
        "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found in file! ", true};
    read_guarded(src, molecule);
}

namespace {

// Looks for the ATOM header, takes its count, then reads one line per atom. Lines starting with
// "!" are passed over only before a codes line, so atom lines must follow one another directly.
void read_free_atoms(int unit, std::vector<Atom_Type>& atoms, int& n) {
    Reset_Molecule_Error();
    n = 0;
    constexpr std::size_t free_line_width = 80;
    auto read_line = [unit](std::string& out) {
        std::string record;
        if (!rt::read_record(unit, record).ok()) return false;
        out = ftext::fit(record, free_line_width);
        return true;
    };

    std::string line;
    for (;;) {
        if (!read_line(line)) {
            detail::set_molecule_error("Atoms Information not found in file! ");
            return;
        }
        line = ftext::adjustl(line);
        if (upper_prefix(line, 4) == "ATOM") break;
    }
    // Drops the keyword, so that the count is the only number expected in the rest.
    Cut_First_Word(line);
    std::vector<float> v(5, 0.0f);
    std::vector<int> iv(5, 0);
    int count = 0;
    GETNUM(line, v, iv, count);
    if (count != 1) {
        detail::set_molecule_error("Number of Free atoms not found in file! ");
        return;
    }
    n = iv[0];
    // A count of zero or less is no error and leaves atoms untouched.
    if (n <= 0) return;
    // n keeps the header's count also after a failure; atoms grows only as the lines are
    // read, so a count the file does not back allocates nothing.
    for (int i = 0; i < n; ++i) {
        if (!read_line(line)) {
            detail::set_molecule_error("Free atoms Information was incomplete ");
            return;
        }
        // Records already present are reused and overwritten; those beyond n stay in the vector.
        if (atoms.size() <= static_cast<std::size_t>(i)) atoms.resize(static_cast<std::size_t>(i) + 1);
        std::string label, symbol;
        Cut_First_Word(line, nullptr, &label, nullptr);
        Cut_First_Word(line, nullptr, &symbol, nullptr);
        label = ftext::fit(label, 6);
        symbol = ftext::fit(symbol, 4);
        std::string rest = Upper_Case(line);
        bool vary = false;
        // Searched after label and symbol are cut off, so a VARY inside them does not count.
        // Everything from the word onwards is dropped.
        if (const std::size_t k = rest.find("VARY"); k != std::string::npos) {
            rest.resize(k);
            vary = true;
        }
        GETNUM(rest, v, iv, count);
        Atom_Type& atom = atoms[static_cast<std::size_t>(i)];
        atom.Label = label;
        // "Fe3+" is stored as "Fe".
        atom.Chem_Symbol = ftext::fit(symbol, 2);
        // Fewer than three numbers give a zero position, unlike read_atom, which keeps a partial
        // one. Biso defaults to 0 here, not 0.5.
        atom.Coords = count >= 3 ? Vec3{v[0], v[1], v[2]} : Vec3{};
        atom.Biso = count >= 4 ? v[3] : 0.0f;
        atom.Occ = count >= 5 ? v[4] : 1.0f;

        if (vary) {
            do {
                if (!read_line(line)) {
                    detail::set_molecule_error("Error reading the refinement codes of free atoms ");
                    return;
                }
            // [0] of a blank line would read past it
            } while (!ftext::skip_blanks(line).empty() && ftext::skip_blanks(line)[0] == '!');
            GETNUM(line, v, iv, count);
            if (count != 3 && count != 5) {
                detail::set_molecule_error("Error reading the refinement codes of free atoms  ");
                return;
            }
            // With only three codes, Biso_Mult and Occ_Mult keep what the record held.
            atom.Coords_Mult = {v[0], v[1], v[2]};
            if (count == 5) {
                atom.Biso_Mult = v[3];
                atom.Occ_Mult = v[4];
            }
        }
    }
}

}  // namespace

void Read_Free_Atoms(int unit, std::vector<Atom_Type>& atoms, int& n) {
    // n and atoms are the caller's own, so what was read before an exception remains.
    try {
        read_free_atoms(unit, atoms, n);
    } catch (const std::exception& e) {
        detail::set_molecule_error(ftext::cat({"Free atoms Information was incomplete ", e.what()}));
    }
}

}  // namespace odx
