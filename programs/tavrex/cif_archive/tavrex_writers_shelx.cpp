/*
 * Turns the instruction file held in shelx_state into new SHELX files. take_INS_content runs after
 * the file has been read: it hands over composition, Z and crystal size, and counts the free
 * variables that write_fvar_line later prints. The two create functions share the writers of the
 * cell, content, FVAR and atom cards and put them out in that order. They differ in symmetry:
 * create_TRANSF_INS prints the operators of the current space group, while create_NEW_ins
 * transforms the file's own SYMM cards and makes the group they generate current.
 * Read_INS_and_ADD_ABIN stands apart and works on the text lines alone.
 */
#include "tavrex/cif_archive/tavrex_writers_shelx.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "spacegroups/set_spacegroup.h"
#include "text/string_utilities.h"
#include "tavrex/chemistry/tavrex_absorption.h"
#include "tavrex/chemistry/tavrex_chemistry.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/structure/tavrex_shelx.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex/structure/tavrex_symmetry.h"
#include "tavrex/cif_archive/tavrex_writers_common.h"
#include "tavrex/core/tavrex_writers_state.h"
#include "tavrex/cif_archive/tavrex_writers_structure.h"

namespace tavrex {

namespace {

constexpr int abin_in_unit = 81;
constexpr int abin_out_unit = 82;
constexpr int transf_unit = 83;
constexpr float eight_pi2 = 78.95684f;
// Set by take_INS_content and read by write_fvar_line; it stays 1 until an instruction file with
// SFAC symbols has been taken.
int INS_fvar_count = 1;

// Cuts as well as fills, so the column after the text keeps its place: "C" at width 4 gives "C"
// and three blanks, and a label of six characters loses its last two.
std::string padded(std::string_view text, std::size_t width) {
    std::string s(text.substr(0, std::min(text.size(), width)));
    s.resize(width, ' ');
    return s;
}

// The lines of the file, each cut to 256 characters; the result of the open, or of a read
// that failed before the end (the lines after it would be lost from the file rewritten).
rt::IoResult read_all_lines(int unit, const std::string& name, std::vector<std::string>& lines) {
    rt::close(unit);
    auto open = rt::open_read(unit, name);
    if (!open.ok()) return open;
    std::string line;
    rt::IoResult r;
    while ((r = rt::read_record(unit, line)).ok()) lines.push_back(line.substr(0, std::min<std::size_t>(256, line.size())));
    // The loop leaves in r the result that ended it. End of file is the normal end and is turned
    // into the good result of the open; anything else goes back as the failure, with the lines
    // read so far still in the list.
    rt::close(unit);
    return r.end_of_file() ? open : r;
}

// A Z given by keyword goes before the one of the instruction file; take_INS_content sets that
// keyword flag too, so its Z is then found here.
float z_of_file() {
    return chemical_content.keyword_ZUNIT ? chemical_content.Z_unit : static_cast<float>(shelx_state.Z_unit);
}

// The SYMM cards of the file: the reader adds the inversion and centring operators after them.
int file_symm_count() {
    // A positive LATT means a centric structure and counts one added operator; the magnitude gives
    // the centring ones. With LATT 7 and five operator texts, 5 - (1 + 1) leaves three SYMM cards.
    const auto& sh = shelx_state;
    int added = sh.LATT > 0 ? 1 : 0;
    switch (std::abs(sh.LATT)) {
        case 2: case 5: case 6: case 7: added += 1; break;
        case 3: added += 2; break;
        case 4: added += 3; break;
        default: break;
    }
    // Zero is the floor, so a list shorter than the expected additions gives no cards instead of a
    // negative count.
    return std::max(0, static_cast<int>(sh.operator_texts.size()) - added);
}

// The centring translations of a SHELX lattice type (the magnitude of LATT, 1 to 7).
std::vector<Real3> centring_translations(int type) {
    // Only the translations besides (0,0,0) are listed, so the primitive type 1 gives an empty
    // list, as does a magnitude out of range.
    const float h = 0.5f, t = 1.0f / 3.0f, u = 2.0f / 3.0f;
    switch (type) {
        case 2: return {{h, h, h}};
        case 3: return {{u, t, t}, {t, u, u}};
        case 4: return {{0, h, h}, {h, 0, h}, {h, h, 0}};
        case 5: return {{0, h, h}};
        case 6: return {{h, 0, h}};
        case 7: return {{h, h, 0}};
        default: return {};
    }
}

// Compares two sets in any order and modulo whole cells: 0.9999 and 0 count as equal, since the
// difference is taken to the nearest integer within 0.001. Equal sizes and a partner in b for each
// member of a are enough because the translations of one centring differ from each other.
bool same_translations(std::vector<Real3> a, std::vector<Real3> b) {
    if (a.size() != b.size()) return false;
    auto near = [](const Real3& x, const Real3& y) {
        for (int i = 0; i < 3; ++i) {
            float d = x[i] - y[i];
            if (std::fabs(d - std::round(d)) > 1.0e-3f) return false;
        }
        return true;
    };
    for (const auto& x : a)
        if (std::none_of(b.begin(), b.end(), [&](const Real3& y) { return near(x, y); })) return false;
    return true;
}

void write_cell_lines(output_file& f) {
    put_line(f, "CELL " + rt::format("(F8.5,6F9.4)", beam_state.wavelength, cell_state.new_cell));
    put_line(f, "ZERR " + rt::format("(F8.2,6F9.4)", z_of_file(), cell_state.new_cell_esd));
}

void write_content_lines(output_file& f) {
    std::string sfac = "SFAC ", unit = "UNIT ";
    for (const auto& s : shelx_state.sfac) sfac += "  " + padded(s, 2);
    const auto& u = shelx_state.unit;
    // A symbol without a UNIT value gets 0.0, so that SFAC and UNIT keep the same number of
    // entries.
    for (std::size_t i = 0; i < shelx_state.sfac.size(); ++i) unit += rt::format("(F6.1)", i < u.size() ? u[i] : 0.0f);
    put_line(f, sfac);
    put_line(f, unit);
}

void write_fvar_line(output_file& f) {
    std::string fvar = "FVAR ";
    const auto& v = shelx_state.fvar;
    // Bounded by the count of the card and by the values held, whichever is smaller; a count of 0
    // gives a bare FVAR card.
    for (int i = 0; i < INS_fvar_count && i < static_cast<int>(v.size()); ++i) fvar += rt::format("(F8.4)", v[i]);
    put_line(f, fvar);
}

// Writes the atoms and then the two closing cards, so it has to be the last writer called on a
// file. SHELX reads 10 added to a parameter as "keep fixed": an occupancy of 0.5 goes out as
// 10.50000. An atom without a U of its own (NaN) gets it from Biso.
void write_atom_lines(output_file& f, std::size_t label_width) {
    for (const auto& a : atom_list_state.atoms)
        put_line(f, padded(a.label, label_width) + " " + rt::format("(I4)", get_SFAC_number(a.typ)) +
                        rt::format("(5F10.5)", a.new_coord, 10.0f + a.occ,
                                   std::isnan(a.U_read) ? a.Biso / eight_pi2 : a.U_read));
    put_line(f, "HKLF  4");
    put_line(f, "END");
}

}  // namespace

void take_INS_content() {
    const auto& sh = shelx_state;
    // Without SFAC symbols nothing is taken, and the content and FVAR count of an earlier file
    // stay as they were.
    if (sh.sfac.empty()) return;
    take_species_content(sh.sfac, sh.unit);
    writer_switches.content_from_SFAC_card = true;
    auto& c = chemical_content;
    c.Z_unit = static_cast<float>(sh.Z_unit);
    c.Z_unit_int = sh.Z_unit;
    c.keyword_ZUNIT = true;
    if (sh.keyword_SIZE) {
        crystal_dimensions.d = sh.crystal_size;
        crystal_dimensions.keyword_SIZE = true;
    }
    // The number of free variables of the FVAR card.
    INS_fvar_count = 0;
    // The count is not taken from shelx_state but from the text, so the file is read a second
    // time. If that fails the count stays 0, while the content above has already been taken.
    std::vector<std::string> lines;
    if (!read_all_lines(abin_in_unit, trim_right(sh.INS_file_name), lines).ok()) return;
    for (const auto& l : lines) {
        std::string t = odx::Upper_Case(adjust_left(l));
        if (t.rfind("FVAR", 0) != 0) continue;
        std::string rest = t.substr(4);
        // What follows an exclamation mark is a remark and must not be counted: "FVAR 0.35 0.50 !
        // scale" leaves two fields.
        if (auto bang = rest.find('!'); bang != std::string::npos) rest.resize(bang);
        INS_fvar_count = get_number_of_fields(rest);
        break;
    }
}

void Read_INS_and_ADD_ABIN() {
    writer_trace("Read_INS_and_ADD_ABIN");
    const std::string name = trim_right(shelx_state.INS_file_name);
    // An instruction file that cannot be read ends the run with the system's message.
    std::vector<std::string> lines;
    if (auto r = read_all_lines(abin_in_unit, name, lines); !r.ok()) rt::stop_program(1, r.message);
    // The whole file is searched before the copy starts, because an ABIN card may stand after the
    // L.S. line where a new one would go.
    bool has_abin = std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("ABIN", 0) == 0; });
    std::vector<std::string> copy;
    bool added = false;
    for (const auto& l : lines) {
        std::string t = trim_right(l);
        if (t.rfind("L.S.", 0) == 0) {
            // A trailing 511 is taken off the L.S. line, so "L.S. 10 511" becomes "L.S. 10 "; the
            // change reaches the instruction file only together with an added ABIN.
            if (t.size() >= 3 && t.compare(t.size() - 3, 3, "511") == 0) t.resize(t.size() - 3);
            copy.push_back(t);
            if (!has_abin) {
                copy.push_back("ABIN");
                added = true;
            }
            continue;
        }
        copy.push_back(t);
    }
    // The copy replaces the instruction file only when ABIN was added; it is written
    // whole first, so that a failed write leaves the instruction file as it was.
    output_file f{abin_out_unit, "ABIN.ins", rt::Replace::in_place};
    open_output_file(f);
    for (const auto& l : copy) put_line(f, l);
    close_output_file(f);
    if (added) {
        if (std::rename(f.name.c_str(), name.c_str()) != 0) {
            // The reason is saved first, since the remove that follows may overwrite errno.
            const std::string reason = std::strerror(errno);
            std::remove(f.name.c_str());
            rt::stop_program(1, "Cannot replace '" + name + "' by '" + f.name + "': " + reason);
        }
        framed_message("ABIN keyword has been added in the " + name + " file.");
    }
    // Drops the copy when nothing was added; after a successful rename no file of that name is
    // left and the call does nothing.
    std::remove(f.name.c_str());
}

void create_TRANSF_INS() {
    writer_trace("create_TRANSF_INS");
    int latt = get_SHELX_nlatt();
    output_file f{transf_unit, "TAVREX_transf.ins"};
    open_output_file(f);
    const auto& g = space_group_state.space_group;
    put_line(f, "TITL new space group: " + trim_right(space_group_state.space_group_symbol));
    write_cell_lines(f);
    put_line(f, "LATT " + rt::format("(I4)", latt));
    // Starts at 1 to pass over the identity, which SHELX implies and which has no SYMM card.
    for (int i = 1; i < g.NumOps && i < static_cast<int>(g.SymopSymb.size()); ++i)
        put_line(f, "SYMM " + odx::Upper_Case(padded(g.SymopSymb[i], 50)));
    write_content_lines(f);
    // Keeps lines whose text starts within the first four columns. A blank line gives npos, which
    // is larger than 4, and is dropped as well.
    for (const auto& l : shelx_state.kept_lines)
        if (l.find_first_not_of(' ') < 4) put_line(f, trim_right(l));
    write_fvar_line(f);
    write_atom_lines(f, 4);
    // Reported after the close: a failed write ends the run before it is named as created.
    close_output_file(f);
    framed_message("   >> The TAVREX_transf.ins file has been created.");
}

// Besides writing the file this changes shared state: the first operator texts of shelx_state and
// the current space group are replaced by the transformed ones.
void create_NEW_ins() {
    writer_trace("create_NEW_ins");
    auto& sh = shelx_state;
    output_file f{transf_unit, "TAVREX_new.ins"};
    open_output_file(f);
    const auto& M = transformation_state.Mat;
    std::string title = "TITL  after transformation with matrix: ";
    for (int i = 0; i < 3; ++i) title += (i ? "  " : "") + rt::format("(3(1X,F7.4))", M[i][0], M[i][1], M[i][2]);
    put_line(f, title);
    write_cell_lines(f);
    // The centring translations go with the coordinates (x' = A x): a C lattice seen along
    // exchanged axes is an A lattice, and the LATT card says so.
    const auto& A = transformation_state.Mat_IT;
    std::vector<Real3> centring;
    for (const auto& c : centring_translations(std::abs(sh.LATT))) {
        Real3 t{};
        for (int i = 0; i < 3; ++i) {
            for (int l = 0; l < 3; ++l) t[i] += A[i][l] * c[l];
            // Brings each component into the range 0 to 1: -0.5 becomes 0.5. The small margin lets
            // 0.99999 fall to about 0 instead of staying next to 1.
            t[i] -= std::floor(t[i] + 1.0e-4f);
        }
        centring.push_back(t);
    }
    int latt = sh.LATT;
    for (int type = 1; type <= 7 && sh.LATT != 0; ++type)
        if (same_translations(centring, centring_translations(type))) {
            // The type changes and the sign stays, because the sign tells centric from acentric:
            // LATT -7 with a and c exchanged becomes -5. A primitive lattice has an empty list and
            // matches type 1.
            latt = sh.LATT < 0 ? -type : type;
            break;
        }
    put_line(f, "LATT " + rt::format("(I4)", latt));
    int m = file_symm_count();
    std::vector<std::string> cards;
    for (int k = 0; k < m; ++k) {
        std::string t;
        // Blanks go and commas become blanks, so "-y, x, z" turns into "-y x z" and the first and
        // last blank mark off the middle part.
        for (char c : sh.operator_texts[k])
            if (c != ' ') t += c == ',' ? ' ' : c;
        auto first = t.find(' '), last = t.rfind(' ');
        Op_Parts parts;
        parts[0] = t.substr(0, std::min<std::size_t>(first, 12));
        parts[2] = last == std::string::npos ? std::string() : t.substr(last + 1, 12);
        parts[1] = first == std::string::npos || last <= first ? std::string()
                                                               : t.substr(first + 1, std::min<std::size_t>(last - first - 1, 12));
        Real33 R{};
        Real3 tr{};
        decode_op_string(parts, R, tr);
        // Coordinates go with A = M^-T (x' = A x), so an operator (R, t) becomes
        // (A R A^-1, A t), with A^-1 = M^T.
        Real33 AR{}, T{};
        Real3 t2{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int l = 0; l < 3; ++l) AR[i][j] += A[i][l] * R[l][j];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int l = 0; l < 3; ++l) T[i][j] += AR[i][l] * M[j][l];
        for (int i = 0; i < 3; ++i) {
            for (int l = 0; l < 3; ++l) t2[i] += A[i][l] * tr[l];
            t2[i] -= std::floor(t2[i] + 1.0e-4f);
        }
        // Each component is written as it comes: keeping only its own coordinate letter in
        // it would turn the fourfold -y,x,z into the mirror -x,y,z and the threefold -y,x-y,z
        // into -x,y-y,z, cards that are no longer the group's.
        Op_Parts p = get_symm_op_string(T, t2);
        for (auto& c : p) c = trim_right(adjust_left(c));
        if (k == 0) {
            std::string latt = "  LATT: " + rt::format("(I2)", sh.LATT) + " (" + trim_right(sh.centrosymmetry);
            write_screen_and_log(std::abs(sh.LATT) == 1 ? latt + " )" : latt + " / " + trim_right(sh.centring));
        }
        std::string card = p[0] + "," + p[1] + "," + p[2];
        card.erase(std::remove(card.begin(), card.end(), ' '), card.end());
        sh.operator_texts[k] = card;
        cards.push_back(card);
        write_screen_and_log("  SYMM# " + rt::format("(I2)", k + 1) + ": " + p[0] + ",  " + p[1] + ",  " + p[2]);
        put_line(f, "SYMM " + card);
    }
    for (int k = 0; k < m; ++k) write_screen_and_log(rt::format_list(k + 1) + "  " + cards[k]);
    // The inversion commutes with every matrix: a centric file stays centric.
    std::vector<std::string> generators = cards;
    if (sh.LATT > 0) generators.push_back("-x,-y,-z");
    const Real33 identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (const auto& t : centring) {
        Op_Parts p = get_symm_op_string(identity, t);
        std::string g;
        for (auto& c : p) {
            c = trim_right(adjust_left(c));
            // A leading plus sign is removed so that each component starts with its number or
            // letter in the generator text.
            if (!c.empty() && c[0] == '+') c.erase(0, 1);
            g += (g.empty() ? "" : ",") + c;
        }
        g.erase(std::remove(g.begin(), g.end(), ' '), g.end());
        generators.push_back(g);
    }
    auto& s = space_group_state;
    // With no SYMM card, no inversion and no centring there is nothing to generate from, and the
    // current group stays.
    if (!generators.empty()) {
        odx::Set_SpaceGroup("", s.space_group, generators, static_cast<int>(generators.size()), "GEN");
        s.space_group_symbol = trim_right(s.space_group.SPG_Symb).substr(0, 20);
    }
    write_screen_and_log("");
    write_screen_and_log("  > New Space group: " + trim_right(s.space_group_symbol));
    write_content_lines(f);
    write_fvar_line(f);
    write_atom_lines(f, 16);
    close_output_file(f);
    framed_message("  TAVREX_new.INS file has been created ");
}

}  // namespace tavrex
