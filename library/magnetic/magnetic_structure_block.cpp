#include "magnetic/magnetic_structure_block.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "magnetic/magnetic_atoms_coefficients.h"
#include "magnetic/magnetic_domains.h"
#include "magnetic/magnetic_space_group_record.h"
#include "runtime/format.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/sound_rotation.h"
#include "spacegroups/symmetry_operators.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace odx {

namespace {

constexpr std::string_view No_Phase = " No magnetic phase found in file!";
constexpr std::size_t Working_Length = 132;

std::string line_at(const File_Lines_Type& f, int i) {
    const int n = std::min(f.N_Lines, static_cast<int>(f.Line.size()));
    if (i < 1 || i > n) return {};
    return f.Line[static_cast<std::size_t>(i - 1)];
}

std::string left_adjusted(std::string_view s) {
    const auto p = s.find_first_not_of(" \t");
    if (p == std::string_view::npos) return {};
    return std::string(s.substr(p));
}

// Lower-cased, shifted left over its blanks, cut to 132 characters.
std::string working(std::string_view raw) {
    std::string w = Lower_Case(left_adjusted(raw));
    if (w.size() > Working_Length) w.resize(Working_Length);
    return std::string(ftext::strip_right(w, " \t"));
}

bool starts(std::string_view s, std::string_view key) { return s.substr(0, key.size()) == key; }
bool is_comment(std::string_view w) { return !w.empty() && (w[0] == '!' || w[0] == '#'); }

std::string_view from_column(std::string_view s, std::size_t col) {
    return col - 1 < s.size() ? s.substr(col - 1) : std::string_view{};
}

std::string columns(std::string_view s, std::size_t first, std::size_t last) {
    if (first - 1 >= s.size()) return {};
    return std::string(ftext::strip_right(std::string(s.substr(first - 1, last - first + 1)), " \t"));
}

std::string i3(int n) { return rt::format("(i3)", n); }

void fail(std::string_view message) { Set_Magnetic_Symmetry_Error(message); }

void clear_symmetry(Magnetic_Symmetry_Type& s) {
    s = Magnetic_Symmetry_Type{};
    s.Model_Name.clear();
    s.Moment_Frame.clear();
    s.Lattice_Letter.clear();
    s.Centric_Code = 0;
    s.Magnetic_Centric_Code = 0;
    s.Centring_Count = 0;
}

void allocate_operators(Magnetic_Symmetry_Type& s, int n, int m) {
    s.Operator_Texts.assign(static_cast<std::size_t>(n), std::string{});
    s.Operators.assign(static_cast<std::size_t>(n), Symmetry_Operator_Type{});
    if (m > 0) {
        s.Magnetic_Operator_Texts.assign(static_cast<std::size_t>(n),
                                         std::vector<std::string>(static_cast<std::size_t>(m)));
        s.Magnetic_Operators.assign(static_cast<std::size_t>(n),
                                    std::vector<Moment_Operator_Type>(static_cast<std::size_t>(m),
                                                                      Moment_Operator_Type{Mat3i{}, 0.0f}));
    }
}

std::string basis_message(std::string_view head, int r, int op) {
    return std::string(head) + i3(r) + " for symmetry operator # " + i3(op);
}

// Resets what the reader fills. The domains are emptied here (no domain at all) and get
// their defaults, the identity domain, only once a block is found.
void clear_outputs(Magnetic_Symmetry_Type& sym, Magnetic_Atom_List_Type& atoms, Shubnikov_Group_Record* shubnikov_group,
                   Magnetic_Domain_Type* domains) {
    if (shubnikov_group) *shubnikov_group = Shubnikov_Group_Record{};
    if (domains) Clear_Magnetic_Domains(*domains);
    clear_symmetry(sym);
    atoms.N_Atoms = 0;
    atoms.Field_Applied = false;
    atoms.Field_Strength = 0.0f;
    atoms.Atoms.clear();
    Reset_Magnetic_Symmetry_Error();
}

// Locating the block: it ends at the first "end_mag" and starts at the last
// "mag_structure" before it. False with the error set (first_line and last_line then
// hold what was found).
bool locate_block(const File_Lines_Type& file, int& first_line, int& last_line) {
    if (last_line < first_line) {
        first_line = 0;
        last_line = 0;
        fail(No_Phase);
        return false;
    }
    int start = 0, end = 0;
    for (int i = first_line; i <= last_line; ++i) {
        const std::string raw = line_at(file, i);
        if (!raw.empty() && (raw[0] == '!' || raw[0] == '#')) continue;
        const std::string w = working(raw);
        if (starts(w, "mag_structure")) start = i;
        if (starts(w, "end_mag")) {
            end = i;
            break;
        }
    }
    if (end == 0 || start == 0) {
        first_line = end == 0 ? start : 0;
        last_line = end;
        fail(No_Phase);
        return false;
    }
    first_line = start;
    last_line = end;
    return true;
}

// Counting and allocation: operators (twice the "symm" lines, for the centre), the
// "msym" lines after the first "symm" and the magnetic atoms. Returns the moment
// operators per operator.
int count_and_allocate(const File_Lines_Type& file, int first_line, int last_line, Magnetic_Symmetry_Type& sym,
                       Magnetic_Atom_List_Type& atoms, Magnetic_Domain_Type* domains) {
    int n_symm = 0, m_per_op = 0, n_matom = 0;
    bool m_taken = false;
    for (int i = first_line; i <= last_line; ++i) {
        const std::string w = working(line_at(file, i));
        if (starts(w, "matom")) ++n_matom;
        if (!starts(w, "symm")) continue;
        ++n_symm;
        if (m_taken) continue;
        m_taken = true;
        for (int j = i + 1; j <= std::min(i + 8, last_line); ++j) {
            if (!starts(working(line_at(file, j)), "msym")) break;
            ++m_per_op;
        }
    }
    if (n_symm > 0) allocate_operators(sym, 2 * n_symm, m_per_op);
    Allocate_Magnetic_Atom_List(n_matom, atoms);
    if (domains) Init_Magnetic_Domains(*domains);
    return m_per_op;
}

// The lines of a block read one keyword at a time: the outputs, the line being read
// (raw and working form) and what the lines read so far allow.
struct Block_Reader {
    const File_Lines_Type& file;
    int last_line;
    Magnetic_Symmetry_Type& sym;
    Magnetic_Atom_List_Type& atoms;
    Magnetic_Domain_Type* domains;
    const Cell_Type* cell;
    int m_per_op;
    Magnetic_Block_Cell block_cell{magnetic_block::Cell_Lengths, magnetic_block::Cell_Orth_Cr_cel};
    Shubnikov_Group_Record own_group{};
    bool kvect_read = false, magdom_read = false, icomp_enabled = false, shubnikov = false;
    bool msym_enabled = false, basr_enabled = false, skp_enabled = false, bfcoef_enabled = false;
    int n_kvect = 0, n_ops = 0, n_msym = 0, n_atom = 0, n_coef = 0, dom_d = 0, dom_n = 0;
    int i = 0;
    std::string raw{}, w{};

    static bool failed(std::string_view message) {
        fail(message);
        return false;
    }

    // The next line from j on that is not a comment (the "end_mag" line at most).
    int next_line(int j) const {
        while (j < last_line && is_comment(working(line_at(file, j)))) ++j;
        return j;
    }

    // Runs a group of lines that begin with `key`, starting at line i. `handle` reads
    // one line and returns false on a failure; `echo` writes every following line that
    // is not a comment to the screen.
    template <class Handle>
    bool run_group(std::string_view key, Handle&& handle, bool echo = false) {
        while (true) {
            if (!handle()) return false;
            const int j = next_line(i + 1);
            const std::string next = working(line_at(file, j));
            if (echo) rt::write(6, "(i6,a,a)", j, std::string("  -> "), next);
            i = j;
            w = next;
            if (j >= last_line || !starts(next, key)) return true;
        }
    }

    // ---- Model, field, lattice and frame.
    bool magmod() {
        std::string word;
        if (!rt::read_list_from(from_column(w, 8), word).ok()) return failed(" Error reading magnetic model name in magnetic phase");
        sym.Model_Name = Cut_Text(left_adjusted(Cut_Text(word, 30)), 31);
        ++i;
        return true;
    }
    bool mag_field() {
        float field = 0.0f;
        Vec3 dir{};
        if (!rt::read_list_from(from_column(w, 10), field, dir).ok()) return failed(" Error reading magnetic field in magnetic phase");
        atoms.Field_Strength = field;
        atoms.Field_Direction = dir;
        if (field > 1.0e-4f) atoms.Field_Applied = true;
        ++i;
        return true;
    }
    bool lattice() {
        std::string word;
        if (!rt::read_list_from(from_column(w, 9), word).ok()) return failed(" Error reading lattice type in magnetic phase");
        word = Pad_Text(word, 2);
        if (word[0] == '-') {
            sym.Centric_Code = 2;
            sym.Lattice_Letter = Upper_Case(word.substr(1, 1));
        } else {
            sym.Centric_Code = 1;
            sym.Lattice_Letter = Upper_Case(word.substr(0, 1));
        }
        ++i;
        return true;
    }
    bool spherical() {
        sym.Moment_Frame = "Spherical_Frame";
        // Reported, and the reading goes on.
        if (!cell) fail(" Cell argument is needed when Spherical components are used for Fourier Coefficients!");
        ++i;
        return true;
    }
    bool magcent() {
        sym.Magnetic_Centric_Code = 2;
        ++i;
        return true;
    }

    // ---- Propagation vectors, domains, irreducible representations.
    bool kvect() {
        kvect_read = true;
        const bool ok = run_group("kvect", [&] {
            Vec3 k{};
            if (!rt::read_list_from(from_column(w, 6), k).ok() || n_kvect >= Max_Magnetic_Propagation_Vectors) return false;
            sym.Propagation_Vectors[static_cast<std::size_t>(n_kvect++)] = k;
            return true;
        });
        return ok || failed(" Error reading propagation vectors");
    }
    bool magdom() {
        magdom_read = true;
        const bool ok = run_group("magdom", [&] { return Read_Magnetic_Domain_Line(w, *domains, dom_d, dom_n); });
        return ok || failed(" Error reading magnetic S-domains");
    }
    bool irreps() {
        int count = 0;
        if (!rt::read_list_from(from_column(w, 7), count).ok() || count < 0 || count > Max_Magnetic_Irreps)
            return failed(" Error reading number of irreducible representations");
        std::vector<int> per(static_cast<std::size_t>(count), 0);
        bool ok = rt::read_list_from(from_column(w, 7), count, per).ok();
        for (int v : per) ok = ok && std::abs(v) <= Max_Basis_Functions;
        if (!ok) return failed(" Error reading number of basis functions of irreducible representations");
        sym.Irrep_Count = count;
        for (std::size_t k = 0; k < per.size(); ++k) sym.Basis_Function_Count[k] = per[k];
        icomp_enabled = true;
        ++i;
        return true;
    }
    bool icomp() {
        icomp_enabled = false;
        int k = 0;
        const bool ok = run_group("icomp", [&] {
            if (++k > Max_Magnetic_Irreps) return false;
            const auto r = static_cast<std::size_t>(k - 1);
            std::vector<int> v(static_cast<std::size_t>(std::abs(sym.Basis_Function_Count[r])), 0);
            if (!v.empty() && !rt::read_list_from(from_column(w, 6), v).ok()) return false;
            for (std::size_t b = 0; b < v.size(); ++b) sym.Imaginary_Indicators[r][b] = v[b];
            return true;
        });
        return ok || failed(" Error reading real/imaginary indicators of BF coeff. of irreducible representations");
    }

    // ---- Symmetry: a Shubnikov symbol, or operators with their moment parts and basis functions.
    bool shubnikov_symbol() {
        // The symbol keeps the case of the file, and is taken after the keyword of the line
        // shifted left, as every other keyword's value is: column 10 of the file line as it
        // stands holds the keyword's tail on an indented line ("  shubnikov P n' m a'" would
        // give the symbol "ov P n' m a'" and a group without a single operator).
        const std::string symbol = Cut_Text(left_adjusted(from_column(left_adjusted(raw), 10)), 30);
        Shubnikov_Group_From_Symbol(symbol, own_group, sym);
        if (Magnetic_Symmetry_Error_Flag) return false;
        shubnikov = true;
        ++i;
        return true;
    }
    bool symm() {
        ++n_ops;
        sym.Operator_Texts[static_cast<std::size_t>(n_ops - 1)] = columns(w, 5, 44);
        n_msym = 0;
        msym_enabled = true;
        basr_enabled = true;
        ++i;
        return true;
    }
    bool msym() {
        msym_enabled = false;
        const bool ok = run_group("msym", [&] {
            // The record holds, for every operator, the count of MSYM lines after the first SYMM.
            if (++n_msym > m_per_op) return false;
            sym.Magnetic_Operator_Texts[static_cast<std::size_t>(n_ops - 1)][static_cast<std::size_t>(n_msym - 1)] =
                columns(w, 5, 44);
            return true;
        });
        return ok || failed(" Too many MSYM lines for symmetry operator # " + i3(n_ops));
    }
    bool basr() {
        basr_enabled = false;
        int r = 0;
        while (true) {
            ++r;
            if (r > Max_Magnetic_Irreps || n_ops > Max_Basis_Operators)
                return failed(basis_message(" Error reading basis fuctions (BASR) of irrep ", r, n_ops));
            const int n = sym.Basis_Function_Count[static_cast<std::size_t>(r - 1)];
            const auto an = static_cast<std::size_t>(std::abs(n));
            std::vector<float> re(3 * an, 0.0f), im(3 * an, 0.0f);
            if (an > 0 && !rt::read_list_from(from_column(w, 5), re).ok())
                return failed(basis_message(" Error reading basis fuctions (BASR) of irrep ", r, n_ops));
            if (n < 0) {
                const std::string wi = i + 1 <= last_line ? working(line_at(file, i + 1)) : std::string{};
                if (!starts(wi, "basi")) return failed(basis_message(" Lacking BASI keyword of irrep ", r, n_ops));
                if (!rt::read_list_from(from_column(wi, 5), im).ok())
                    return failed(basis_message(" Error reading basis fuctions (BASI) of irrep ", r, n_ops));
                ++i;
            }
            auto& bf = sym.Basis_Functions[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(n_ops - 1)];
            for (std::size_t j = 0; j < an; ++j)
                for (std::size_t c = 0; c < 3; ++c) bf[j][c] = {re[3 * j + c], im[3 * j + c]};
            i = next_line(i + 1);
            w = working(line_at(file, i));
            if (i >= last_line || !starts(w, "basr")) return true;
        }
    }

    // ---- Magnetic atoms and their coefficients.
    bool matom() {
        ++n_atom;
        std::string line = left_adjusted(raw);
        if (line.size() > Working_Length) line.resize(Working_Length);
        if (n_atom > static_cast<int>(atoms.Atoms.size()) ||
            !Read_Magnetic_Atom_Line(line, atoms.Atoms[static_cast<std::size_t>(n_atom - 1)]))
            return failed(" Error reading magnetic atom #" + rt::format("(i4)", n_atom));
        n_coef = 0;
        skp_enabled = true;
        bfcoef_enabled = true;
        ++i;
        return true;
    }
    bool skp() {
        skp_enabled = false;
        bool first = true, too_many = false;
        auto& atom = atoms.Atoms[static_cast<std::size_t>(n_atom - 1)];
        const bool ok = run_group("skp", [&] {
            ++n_coef;
            if (!first && n_coef > 12) {
                too_many = true;
                return false;
            }
            first = false;
            return Read_Fourier_Coefficient_Line(w, n_coef, sym.Moment_Frame == "Spherical_Frame", block_cell, atom);
        });
        if (too_many) return failed(" Too many Fourier Coefficients, the maximum allowed is 12! ");
        return ok || failed(" Error reading Fourier Coefficient #" + i3(n_coef));
    }
    bool chi() {
        if (!Read_Susceptibility_Line(w, atoms.Atoms[static_cast<std::size_t>(n_atom - 1)]))
            return failed(" Error reading Local Susceptibility Coefficient for atom #" + i3(n_atom));
        ++i;
        return true;
    }
    bool bfcoef() {
        bfcoef_enabled = false;
        bool first = true, too_many = false;
        auto& atom = atoms.Atoms[static_cast<std::size_t>(n_atom - 1)];
        const bool ok = run_group(
            "bfcoef",
            [&] {
                ++n_coef;
                if (!first && n_coef > 12) {
                    too_many = true;
                    return false;
                }
                first = false;
                return Read_Basis_Coefficient_Line(w, n_coef, sym.Basis_Function_Count, atom);
            },
            true);
        if (too_many) return failed(" Too many sets of Coefficients, the maximum allowed is 12! ");
        return ok || failed(" Error reading Coefficient of Basis Functions #" + i3(n_coef));
    }
};

// The keywords of a block, tried in this order: a line is read by the first rule whose
// keyword begins it and whose condition (none: always) the lines before allow.
struct Keyword_Rule {
    std::string_view key;
    bool (*allowed)(const Block_Reader&);
    bool (Block_Reader::*read)();
};

const Keyword_Rule keyword_rules[] = {
    {"magmod", nullptr, &Block_Reader::magmod},
    {"mag_field", nullptr, &Block_Reader::mag_field},
    {"lattice", nullptr, &Block_Reader::lattice},
    {"spherical", nullptr, &Block_Reader::spherical},
    {"magcent", nullptr, &Block_Reader::magcent},
    {"kvect", [](const Block_Reader& r) { return !r.kvect_read; }, &Block_Reader::kvect},
    {"magdom", [](const Block_Reader& r) { return r.domains && !r.magdom_read; }, &Block_Reader::magdom},
    {"irreps", nullptr, &Block_Reader::irreps},
    {"icomp", [](const Block_Reader& r) { return r.icomp_enabled; }, &Block_Reader::icomp},
    {"shubnikov", nullptr, &Block_Reader::shubnikov_symbol},
    {"symm", [](const Block_Reader& r) { return !r.shubnikov; }, &Block_Reader::symm},
    {"msym", [](const Block_Reader& r) { return r.msym_enabled && !r.shubnikov; }, &Block_Reader::msym},
    {"basr", [](const Block_Reader& r) { return r.basr_enabled && !r.shubnikov; }, &Block_Reader::basr},
    {"matom", nullptr, &Block_Reader::matom},
    {"skp", [](const Block_Reader& r) { return r.skp_enabled; }, &Block_Reader::skp},
    {"chi", [](const Block_Reader& r) { return r.n_atom > 0; }, &Block_Reader::chi},
    {"bfcoef", [](const Block_Reader& r) { return r.bfcoef_enabled; }, &Block_Reader::bfcoef},
};

// The dispatch loop over the lines after "mag_structure"; false at the first failure
// (the error set).
bool read_keyword_lines(Block_Reader& r, int first_line) {
    r.i = first_line + 1;
    while (r.i < r.last_line) {
        r.raw = line_at(r.file, r.i);
        r.w = working(r.raw);
        if (ftext::strip_right(r.raw, " \t").empty() || is_comment(r.w)) {
            ++r.i;
            continue;
        }
        const Keyword_Rule* rule = nullptr;
        for (const Keyword_Rule& k : keyword_rules)
            if (starts(r.w, k.key) && (!k.allowed || k.allowed(r))) {
                rule = &k;
                break;
            }
        if (!rule) {
            ++r.i;
        } else if (!(r.*rule->read)()) {
            return false;
        }
    }
    return true;
}

// A structure induced by an applied field takes its operators from the crystal space
// group named anywhere in the file. False with the error set.
bool field_induced_operators(const File_Lines_Type& file, Block_Reader& r) {
    Magnetic_Symmetry_Type& sym = r.sym;
    const int n_lines = std::min(file.N_Lines, static_cast<int>(file.Line.size()));
    for (int l = 1; l <= n_lines; ++l) {
        const std::string wl = working(line_at(file, l));
        if (!starts(wl, "spaceg") && !starts(wl, "spg")) continue;
        const std::string line = std::string(ftext::strip_right(left_adjusted(line_at(file, l)), " \t"));
        const auto blank = line.find(' ');
        const std::string text = blank == std::string::npos ? std::string{} : left_adjusted(line.substr(blank + 1));
        Space_Group_Type spg;
        Reset_Symmetry_Error();
        Set_SpaceGroup(text, spg);
        // A group that cannot be built leaves no operators: going on would give the
        // field-induced structure no symmetry at all and report it as read (a failure
        // reported as success).
        if (Symmetry_Error_Flag || spg.NumOps <= 0)
            return Block_Reader::failed(" Error reading symmetry: " +
                                        std::string(ftext::strip_right(Symmetry_Error_Message, " \t")));
        r.n_ops = spg.NumOps;
        // A group whose centre lies off the origin (code 0) would size the arrays
        // NumOps x 0 and leave no room for its operators (writes past the arrays);
        // that centre is among the listed operators, so such a group counts as 1.
        sym.Centric_Code = spg.Centred == 2 ? 2 : 1;
        sym.Magnetic_Centric_Code = 1;
        sym.Lattice_Letter = spg.SPG_Symb.empty() ? std::string("P") : spg.SPG_Symb.substr(0, 1);
        allocate_operators(sym, r.n_ops * sym.Centric_Code, 1);
        for (int k = 0; k < r.n_ops; ++k) {
            const auto kk = static_cast<std::size_t>(k);
            sym.Operator_Texts[kk] = Cut_Text(spg.SymopSymb[kk], 40);
            std::string t = Operator_To_Text(spg.SymOp[kk].Rot, Vec3{});
            for (char& c : t) {
                if (c == 'x') c = 'u';
                else if (c == 'y') c = 'v';
                else if (c == 'z') c = 'w';
            }
            sym.Magnetic_Operator_Texts[kk][0] = t + ", 0.0";
        }
        r.n_msym = 1;
        break;
    }
    return true;
}

// The operators and their moment parts from their texts. False with the error set.
bool decode_operators(Magnetic_Symmetry_Type& sym, int n_ops, int n_msym) {
    for (int k = 0; k < n_ops; ++k) {
        const auto kk = static_cast<std::size_t>(k);
        Mat3i rot{};
        Vec3 tr{};
        Read_Symmetry_Operator(sym.Operator_Texts[kk], 1, rot, tr);
        if (Symmetry_Error_Flag)
            return Block_Reader::failed(" Error reading symmetry: " +
                                        std::string(ftext::strip_right(Symmetry_Error_Message, " \t")));
        // A text that reads but whose rotation is not of determinant 1 or -1 ("x,x,z") is no
        // isometry: read as the block's symmetry, it would put images of the atoms and moments
        // on sites of no crystal (x,x,z folds the cell onto a plane), so the orbits, the
        // multiplicities and every structure factor of the phase would come out wrong while
        // the block reads as a success.
        if (!Is_Sound_Rotation(rot))
            return Block_Reader::failed(" Error reading symmetry: " + Remove_Blanks(sym.Operator_Texts[kk]) +
                                        " is no symmetry operator (its determinant is not 1 or -1)");
        sym.Operators[kk] = Symmetry_Operator_Type{rot, tr};
        for (int j = 0; j < n_msym; ++j) {
            const auto jj = static_cast<std::size_t>(j);
            float phase = 0.0f;
            Read_Magnetic_Operator(sym.Magnetic_Operator_Texts[kk][jj], rot, phase);
            if (Symmetry_Error_Flag)
                return Block_Reader::failed(" Error reading symmetry: " +
                                            std::string(ftext::strip_right(Symmetry_Error_Message, " \t")));
            sym.Magnetic_Operators[kk][jj] = Moment_Operator_Type{rot, phase};
        }
    }
    return true;
}

// Operators multiplied by the inversion at the origin, after the n_ops read.
void add_inverted_operators(Magnetic_Symmetry_Type& sym, int n_ops, int n_msym) {
    for (int k = 0; k < n_ops; ++k) {
        const auto kk = static_cast<std::size_t>(k);
        const auto nk = static_cast<std::size_t>(n_ops + k);
        Symmetry_Operator_Type op = sym.Operators[kk];
        for (auto& row : op.Rot)
            for (int& e : row) e = -e;
        op.Tr = Reduce_Vector_To_Cell(Vec3{-op.Tr[0], -op.Tr[1], -op.Tr[2]});
        sym.Operators[nk] = op;
        sym.Operator_Texts[nk] = Operator_To_Text(op.Rot, op.Tr);
        for (int j = 0; j < n_msym; ++j) {
            const auto jj = static_cast<std::size_t>(j);
            Moment_Operator_Type m = sym.Magnetic_Operators[kk][jj];
            if (sym.Magnetic_Centric_Code == 1) {
                for (auto& row : m.Moment_Rotation)
                    for (int& e : row) e = -e;
                m.Time_Reversal = -m.Time_Reversal;
            }
            sym.Magnetic_Operators[nk][jj] = m;
        }
    }
}

// Centring translations of the lattice letter, and the multiplicity.
void set_centring(Magnetic_Symmetry_Type& sym) {
    sym.Centring_Count = 1;
    sym.Centring_Vectors = {};
    const char letter = sym.Lattice_Letter.empty() ? ' ' : sym.Lattice_Letter[0];
    auto& lv = sym.Centring_Vectors;
    switch (letter) {
        case 'A': sym.Centring_Count = 2; lv[1] = {0.0f, 0.5f, 0.5f}; break;
        case 'B': sym.Centring_Count = 2; lv[1] = {0.5f, 0.0f, 0.5f}; break;
        case 'C': sym.Centring_Count = 2; lv[1] = {0.5f, 0.5f, 0.0f}; break;
        case 'I': sym.Centring_Count = 2; lv[1] = {0.5f, 0.5f, 0.5f}; break;
        case 'R':
            sym.Centring_Count = 3;
            lv[1] = {2.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f};
            lv[2] = {1.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f};
            break;
        case 'F':
            sym.Centring_Count = 4;
            lv[1] = {0.0f, 0.5f, 0.5f};
            lv[2] = {0.5f, 0.0f, 0.5f};
            lv[3] = {0.5f, 0.5f, 0.0f};
            break;
        default: break;
    }
    sym.Multip = (sym.Centric_Code == 2 ? 2 : 1) * sym.Reduced_Operator_Count * sym.Centring_Count;
}

}  // namespace

void Read_Magnetic_Structure_Block(const File_Lines_Type& file, int& first_line, int& last_line,
                                   Magnetic_Symmetry_Type& sym, Magnetic_Atom_List_Type& atoms,
                                   Shubnikov_Group_Record* shubnikov_group, Magnetic_Domain_Type* domains,
                                   const Cell_Type* cell) {
    clear_outputs(sym, atoms, shubnikov_group, domains);
    const int n_lines = std::min(file.N_Lines, static_cast<int>(file.Line.size()));
    if (first_line == 0) first_line = 1;
    if (last_line == 0) last_line = n_lines;
    if (cell) {
        magnetic_block::Cell_Lengths = cell->lengths;
        magnetic_block::Cell_Orth_Cr_cel = cell->Orth_Cr_cel;
    }
    if (!locate_block(file, first_line, last_line)) return;
    Init_Magnetic_Symmetry(sym);
    const int m_per_op = count_and_allocate(file, first_line, last_line, sym, atoms, domains);

    Block_Reader r{file, last_line, sym, atoms, domains, cell, m_per_op};
    if (!read_keyword_lines(r, first_line)) return;
    if (atoms.Field_Applied && !field_induced_operators(file, r)) return;

    Set_Magnetic_Form_Indices(atoms);
    sym.Magnetic_Matrix_Count = r.n_msym;
    sym.Reduced_Operator_Count = r.n_ops;
    sym.Propagation_Vector_Count = r.n_kvect;
    if (!decode_operators(sym, r.n_ops, r.n_msym)) return;
    if (sym.Centric_Code == 2) add_inverted_operators(sym, r.n_ops, r.n_msym);
    set_centring(sym);

    if (shubnikov_group) {
        if (!r.shubnikov) {
            fail(" Shubnikov Group has not been provided ");
            return;
        }
        *shubnikov_group = r.own_group;
    }
}

}  // namespace odx
