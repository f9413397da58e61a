// Loader of the database of physically irreducible representations and the matrices
// of its entries.
#include "tensora/pir_database.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "text/fixed_text.h"

namespace tensora {

namespace ft = odx::ftext;

// A matrix element is kept as one byte, its position here plus 1, so reordering or inserting
// values changes the meaning of codes already stored. The irrational values carry single
// precision: 0.8660253882408142 differs from sqrt(3)/2 by about 2e-8, which passes into the
// matrices.
const std::array<double, 17> PIR_Constants{0.0,
                                           1.0,
                                           -1.0,
                                           0.5,
                                           -0.5,
                                           0.25,
                                           -0.25,
                                           0.8660253882408142,
                                           -0.8660253882408142,
                                           0.7071067690849304,
                                           -0.7071067690849304,
                                           0.4330126941204071,
                                           -0.4330126941204071,
                                           0.6830127239227295,
                                           -0.6830127239227295,
                                           0.1830127090215683,
                                           -0.1830127090215683};

// Ordered by space group number, group n at index n - 1. The spelling must match the symbols in
// the data file exactly, because pir_data_load finds the group of an entry by comparing strings.
const std::array<const char*, 230> Database_SG_Symbols{
    "P1", "P-1", "P2", "P2_1", "C2", "Pm", "Pc", "Cm", "Cc", "P2/m", "P2_1/m", "C2/m", "P2/c", "P2_1/c",
    "C2/c", "P222", "P222_1", "P2_12_12", "P2_12_12_1", "C222_1", "C222", "F222", "I222", "I2_12_12_1", "Pmm2",
    "Pmc2_1", "Pcc2", "Pma2", "Pca2_1", "Pnc2", "Pmn2_1", "Pba2", "Pna2_1", "Pnn2", "Cmm2", "Cmc2_1", "Ccc2",
    "Amm2", "Abm2", "Ama2", "Aba2", "Fmm2", "Fdd2", "Imm2", "Iba2", "Ima2", "Pmmm", "Pnnn", "Pccm", "Pban",
    "Pmma", "Pnna", "Pmna", "Pcca", "Pbam", "Pccn", "Pbcm", "Pnnm", "Pmmn", "Pbcn", "Pbca", "Pnma", "Cmcm",
    "Cmca", "Cmmm", "Cccm", "Cmma", "Ccca", "Fmmm", "Fddd", "Immm", "Ibam", "Ibca", "Imma", "P4", "P4_1",
    "P4_2", "P4_3", "I4", "I4_1", "P-4", "I-4", "P4/m", "P4_2/m", "P4/n", "P4_2/n", "I4/m", "I4_1/a", "P422",
    "P42_12", "P4_122", "P4_12_12", "P4_222", "P4_22_12", "P4_322", "P4_32_12", "I422", "I4_122", "P4mm",
    "P4bm", "P4_2cm", "P4_2nm", "P4cc", "P4nc", "P4_2mc", "P4_2bc", "I4mm", "I4cm", "I4_1md", "I4_1cd",
    "P-42m", "P-42c", "P-42_1m", "P-42_1c", "P-4m2", "P-4c2", "P-4b2", "P-4n2", "I-4m2", "I-4c2", "I-42m",
    "I-42d", "P4/mmm", "P4/mcc", "P4/nbm", "P4/nnc", "P4/mbm", "P4/mnc", "P4/nmm", "P4/ncc", "P4_2/mmc",
    "P4_2/mcm", "P4_2/nbc", "P4_2/nnm", "P4_2/mbc", "P4_2/mnm", "P4_2/nmc", "P4_2/ncm", "I4/mmm", "I4/mcm",
    "I4_1/amd", "I4_1/acd", "P3", "P3_1", "P3_2", "R3", "P-3", "R-3", "P312", "P321", "P3_112", "P3_121",
    "P3_212", "P3_221", "R32", "P3m1", "P31m", "P3c1", "P31c", "R3m", "R3c", "P-31m", "P-31c", "P-3m1",
    "P-3c1", "R-3m", "R-3c", "P6", "P6_1", "P6_5", "P6_2", "P6_4", "P6_3", "P-6", "P6/m", "P6_3/m", "P622",
    "P6_122", "P6_522", "P6_222", "P6_422", "P6_322", "P6mm", "P6cc", "P6_3cm", "P6_3mc", "P-6m2", "P-6c2",
    "P-62m", "P-62c", "P6/mmm", "P6/mcc", "P6_3/mcm", "P6_3/mmc", "P23", "F23", "I23", "P2_13", "I2_13",
    "Pm-3", "Pn-3", "Fm-3", "Fd-3", "Im-3", "Pa-3", "Ia-3", "P432", "P4_232", "F432", "F4_132", "I432",
    "P4_332", "P4_132", "I4_132", "P-43m", "F-43m", "I-43m", "P-43n", "F-43c", "I-43d", "Pm-3m", "Pn-3n",
    "Pm-3n", "Pn-3m", "Fm-3m", "Fm-3c", "Fd-3m", "Fd-3c", "Im-3m", "Ia-3d"
};

namespace {

// Marked noreturn so that callers can go on after a check without a return value; this relies on
// stop_program not coming back.
[[noreturn]] void fail(const std::string& message) {
    rt::write_record(rt::screen_unit, message);
    rt::stop_program(1);
}

// Free-format reads over the lines of a text file open on a unit: each read starts on a new
// line and takes as many lines as its items need; the rest of its last line is dropped. An
// end of the file inside a read, or an item that is no number, stops the program with the
// run time's own report of the failed read.
class Free_Reader {
  public:
    // The unit must already be open. The reader does not close it; pir_data_load does.
    explicit Free_Reader(int unit) : unit_(unit) {}
    // The result is ignored on purpose of simplicity for the caller: if the file ends here, the
    // next read meets the same end and deals with it.
    void skip_line() {
        std::string l;
        (void)rt::read_record(unit_, l);
    }
    // false at the end of the file before any item, or anywhere when `end_allowed`
    bool read(std::size_t n, std::vector<std::string>& items, bool end_allowed = false) {
        // With n = 0 the loop below does not run and no line is consumed, so an entry without k
        // vectors needs no blank line in its place.
        items.clear();
        text_.clear();
        std::string l;
        while (items.size() < n) {
            // An end of file gives false when nothing was collected or the caller allows a partial
            // read; another error, or an end in the middle of the items, stops the program.
            if (const rt::IoResult r = rt::read_record(unit_, l); !r.ok()) {
                if ((items.empty() || end_allowed) && r.end_of_file()) return false;
                rt::stop_program(1, r.message);
            }
            // Files with CR LF line ends would otherwise leave a carriage return glued to the last
            // item, and its number conversion would fail.
            if (!l.empty() && l.back() == '\r') l.pop_back();
            // The raw line is kept for list_read; the added blank stops the last item of one line
            // from merging with the first of the next.
            text_ += l;
            text_ += ' ';
            std::size_t i = 0;
            while (i < l.size() && items.size() < n) {
                while (i < l.size() && (l[i] == ' ' || l[i] == ',' || l[i] == '\t')) ++i;
                if (i >= l.size()) break;
                std::string item;
                // Quotes let an item contain blanks or commas. A quote that is not closed takes
                // the rest of the line, and the quote characters themselves are not kept.
                if (l[i] == '"' || l[i] == '\'') {
                    const char q = l[i++];
                    while (i < l.size() && l[i] != q) item += l[i++];
                    ++i;
                } else {
                    while (i < l.size() && l[i] != ' ' && l[i] != ',' && l[i] != '\t') item += l[i++];
                }
                items.push_back(item);
            }
        }
        return true;
    }
    // Returns exactly n values. If one item is not a plain integer, the values converted so far
    // are dropped and list_read converts the whole text again.
    std::vector<int> integers(std::size_t n) {
        std::vector<std::string> items;
        if (!read(n, items)) end_of_file();
        std::vector<int> v;
        for (const auto& s : items) {
            char* end = nullptr;
            const long x = std::strtol(s.c_str(), &end, 10);
            if (end == s.c_str() || *end != '\0') return list_read(std::vector<int>(n));
            v.push_back(static_cast<int>(x));
        }
        return v;
    }
    // Works like integers(). An item such as 0.5D0 stops strtod at the D, so the read is handed to
    // list_read instead of being cut to 0.5.
    std::vector<double> reals(std::size_t n) {
        std::vector<std::string> items;
        if (!read(n, items)) end_of_file();
        std::vector<double> v;
        for (const auto& s : items) {
            char* end = nullptr;
            const double x = std::strtod(s.c_str(), &end);
            if (end == s.c_str() || *end != '\0') return list_read(std::vector<double>(n));
            v.push_back(x);
        }
        return v;
    }

  private:
    // The false result of read() carries no message, so one more read past the end is made to
    // obtain the text for the report.
    [[noreturn]] void end_of_file() {
        std::string l;
        rt::stop_program(1, rt::read_record(unit_, l).message);
    }
    // An item the quick conversion refuses: the run time's list read of the same lines
    // takes the values or names the item that fails.
    template <class V>
    V list_read(V values) {
        // The size of values tells the run time how many items to take from the kept lines.
        if (const rt::IoResult r = rt::read_list_from(text_, values); !r.ok()) rt::stop_program(1, r.message);
        return values;
    }
    int unit_;
    std::string text_;  // the lines of the last read
};

// Unlike integers(), a failed conversion is reported to the caller and leaves v unchanged, which
// lets pir_data_load treat an unreadable header as the end of the data.
bool to_int(const std::string& s, int& v) {
    char* end = nullptr;
    const long x = std::strtol(s.c_str(), &end, 10);
    if (end == s.c_str() || *end != '\0') return false;
    v = static_cast<int>(x);
    return true;
}

// Entries are addressed by irnumber directly, so slot 0 is not reachable here. Only the range is
// checked: a number the file did not supply yields the default entry. The reference points into
// the database and its contents change with the next pir_data_load.
const PIR_Entry& entry_checked(int irnumber, const char* routine) {
    if (irnumber < 1 || irnumber > PIR_Max_Entries) fail(ft::cat({"Error in ", routine, ": invalid value of irnumber"}));
    return PIR_Database.entry[static_cast<std::size_t>(irnumber)];
}

// Greatest common divisor by trial: it cannot exceed the smallest nonzero magnitude, so the search
// goes down from there and the first common divisor is the greatest. For {6, -9, 0, 12} it tries
// 6, 5, 4 and returns 3. Zeros divide by everything, signs do not matter, and an all-zero input
// returns 1.
int gcd_of(int n, const int* v) {
    int smallest = 0;
    for (int i = 0; i < n; ++i)
        if (v[i] != 0 && (smallest == 0 || std::abs(v[i]) < smallest)) smallest = std::abs(v[i]);
    for (int m = smallest; m >= 2; --m) {
        bool all = true;
        for (int i = 0; i < n && all; ++i) all = v[i] % m == 0;
        if (all) return m;
    }
    return 1;
}

// In the order of the letters "PABCFIR" used by pir_data_get_irmatrix. Each matrix turns the
// lattice translations of its centring into whole numbers. For I, the sixth, (1,1,1)/2 becomes
// (2,2,2)/2 = (1,1,1), while the identity used for P leaves the halves in place.
const std::array<std::array<std::array<int, 3>, 3>, 7> Centring_Matrices{{
    {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
    {{{1, 0, 0}, {0, 1, 1}, {0, -1, 1}}},
    {{{1, 0, 1}, {0, 1, 0}, {-1, 0, 1}}},
    {{{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}},
    {{{-1, 1, 1}, {1, -1, 1}, {1, 1, -1}}},
    {{{0, 1, 1}, {1, 0, 1}, {1, 1, 0}}},
    {{{1, 0, 1}, {-1, 1, 1}, {0, -1, 1}}},
}};

// Work storage of the matrix operations (not reentrant): the translation and stored-operator
// matrices on 48 x 48, and the product before it is copied.
PIR_Matrix Work_Translation(static_cast<std::size_t>(PIR_Max_Dimension * PIR_Max_Dimension));
PIR_Matrix Work_Point(static_cast<std::size_t>(PIR_Max_Dimension * PIR_Max_Dimension));
PIR_Matrix Work_Product(static_cast<std::size_t>(PIR_Max_Dimension * PIR_Max_Dimension));
PIR_Complex_Matrix Work_Complex_Product(static_cast<std::size_t>(PIR_Max_Dimension * PIR_Max_Dimension));

}  // namespace

// Gives the lowest and highest irnumber loaded for group n. A pair of zeros stands for a number
// outside 1 to 230 and also for a group without entries.
std::array<int, 2> Database_SG_Ranges(int n) {
    if (n < 1 || n > 230) return {0, 0};
    return PIR_Database.ranges[static_cast<std::size_t>(n)];
}

// Mode 1 turns a code into its value; any other mode turns x into its code. A file value of
// 0.86603 lies within 1e-4 of the eighth constant, gets code 8, and comes back as
// 0.8660253882408142. The constants are much further apart than the tolerance, so at most one can
// match. Code 0 is invalid, which exposes a byte that was not set.
void pir_data_constant(int mode, std::uint8_t& code, double& x) {
    if (mode == 1) {
        if (code < 1 || code > 17) fail("Error in pir_data_constant: value of code not found.");
        x = PIR_Constants[static_cast<std::size_t>(code - 1)];
        return;
    }
    for (std::size_t c = 0; c < PIR_Constants.size(); ++c)
        if (std::fabs(x - PIR_Constants[c]) < 1e-4) {
            code = static_cast<std::uint8_t>(c + 1);
            return;
        }
    fail("Error in pir_data_constant: value of x not found.");
}

// The directory is put before the file name as it stands, so it must end with its own separator.
// Without a directory the name is relative to the current one.
void pir_data_load(const std::optional<std::string>& directory) {
    auto& db = PIR_Database;
    // Starting from an empty database keeps a second load from appending to the stores and from
    // mixing old group ranges with new ones.
    db = PIR_Database_Type{};
    const std::string name = directory ? ft::trimmed(*directory) + "PIR_data.txt" : std::string("PIR_data.txt");
    // Units already open belong to other code, so the first unused number from 20 upwards is
    // taken.
    int unit = 20;
    while (unit < rt::max_unit && rt::is_open(unit)) ++unit;
    if (const rt::IoResult r = rt::open_read(unit, name); !r.ok()) rt::stop_program(1, r.message);
    Free_Reader in(unit);
    for (int i = 0; i < 3; ++i) in.skip_line();
    for (;;) {
        // The nine header items are the entry number, group tag, symbol, label, dimension, kind,
        // star arms, number of k vectors and number of operators.
        std::vector<std::string> h;
        // A header cut by the end of the file ends the loading like a missing one.
        if (!in.read(9, h, true)) break;
        int irnumber = 0, tag = 0, dim = 0, kind = 0, arms = 0, nk = 0, nops = 0;
        // A number that does not convert ends the loading quietly; the entries read before it stay
        // valid.
        if (!to_int(h[0], irnumber) || !to_int(h[1], tag) || !to_int(h[4], dim) || !to_int(h[5], kind) ||
            !to_int(h[6], arms) || !to_int(h[7], nk) || !to_int(h[8], nops))
            break;
        // Entries beyond the capacities would be stored out of place.
        if (irnumber < 1 || irnumber > PIR_Max_Entries || dim < 0 || dim > PIR_Max_Dimension || nops > PIR_Max_Operators ||
            nk < 0 || nk > PIR_Max_Kspec)
            fail(" => Error in pir_data_load: entry " + h[0] + " exceeds the capacities of the database");
        // An entry number that occurs twice is replaced by the later one. The numbers of the
        // earlier one stay in the stores, but nothing points to them any more.
        auto& e = db.entry[static_cast<std::size_t>(irnumber)];
        e = PIR_Entry{};
        e.group_tag = tag;
        // The longest names in Database_SG_Symbols, such as P2_12_12_1, have 10 characters, so
        // this width keeps them whole for the comparison below.
        e.sg_symbol = ft::fit(h[2], 10);
        e.ir_label = ft::fit(h[3], 8);
        e.dimension = dim;
        e.ir_kind = kind;
        e.star_arms = arms;
        e.n_kspec = nk;
        e.n_ops = nops;
        // Start positions count from 1 and are taken before the data are appended; readers
        // subtract 1.
        e.k_start = static_cast<int>(db.k_store.size()) + 1;
        // Each k vector takes 16 integers in four groups of three numerators and a denominator:
        // first the constant part, then the coefficients of the three parameters.
        const auto kv = in.integers(static_cast<std::size_t>(16 * nk));
        // Values are held in one signed byte, so the file must keep them within -128 to 127.
        for (int v : kv) db.k_store.push_back(static_cast<std::int8_t>(v));
        if (nk > 0) {
            const std::size_t s = static_cast<std::size_t>(e.k_start - 1);
            // These are the parameter numerators of the first k vector; positions 7, 11 and 15 are
            // denominators and say nothing about dependence. The flag must be settled before the
            // operators are read, because it decides whether four shift integers follow each of
            // them.
            for (int b : {4, 5, 6, 8, 9, 10, 12, 13, 14})
                if (db.k_store[s + static_cast<std::size_t>(b)] != 0) e.k_fixed = false;
        }
        for (int j = 0; j < nops; ++j) {
            e.op_start[static_cast<std::size_t>(j)] = static_cast<int>(db.op_store.size()) + 1;
            // The 4 x 4 operator is stored row by row; its last number is the common denominator
            // of rotation and translation.
            for (int v : in.integers(16)) db.op_store.push_back(static_cast<std::int8_t>(v));
            if (!e.k_fixed) {
                const auto s = in.integers(4);
                e.op_shift[static_cast<std::size_t>(j)] = {s[0], s[1], s[2], s[3]};
            }
            e.mat_start[static_cast<std::size_t>(j)] = static_cast<int>(db.mat_store.size()) + 1;
            // The matrix comes row by row. A value that matches none of the constants stops the
            // program in pir_data_constant.
            for (double x : in.reals(static_cast<std::size_t>(dim * dim))) {
                std::uint8_t code = 0;
                pir_data_constant(2, code, x);
                db.mat_store.push_back(code);
            }
        }
        // Ranges of the groups from the symbols of their entries.
        const std::string sym = ft::trimmed(e.sg_symbol);
        for (int n = 1; n <= 230; ++n)
            if (sym == Database_SG_Symbols[static_cast<std::size_t>(n - 1)]) {
                auto& r = db.ranges[static_cast<std::size_t>(n)];
                // Zero means that no entry was seen yet. Entries 5, 3, 9 of one group give {5,5},
                // {3,5}, {3,9}; numbers inside the range are not checked to belong to the group.
                // An unknown symbol leaves the ranges as they are.
                if (r[0] == 0 || irnumber < r[0]) r[0] = irnumber;
                if (irnumber > r[1]) r[1] = irnumber;
                break;
            }
    }
    rt::close(unit);
}

// Widens the stored bytes to int, so that products of operators and denominators do not have to
// fit in a byte.
PIR_Operator pir_data_unpack_operatormatrix(int irnumber, int opnumber) {
    const auto& e = entry_checked(irnumber, "pir_data_unpack_operatormatrix");
    if (opnumber < 1 || opnumber > e.n_ops) fail("Error in pir_data_unpack_operatormatrix: invalid value of opnumber");
    PIR_Operator m{};
    const std::size_t s = static_cast<std::size_t>(e.op_start[static_cast<std::size_t>(opnumber - 1)] - 1);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = PIR_Database.op_store[s + static_cast<std::size_t>(4 * i + j)];
    return m;
}

// The store runs along rows while the result is column-major with leading dimension nr: for nr =
// 48, element (1,2) goes to index 48. Elements outside the block of the entry's dimension keep
// their old contents, so a caller reusing a matrix must clear it first.
void irr_data_unpack_irmatrix_pointoperator(int irnumber, int opnumber, PIR_Matrix& matrix, int nr) {
    const auto& e = entry_checked(irnumber, "irr_data_unpack_irmatrix_pointoperator");
    if (opnumber < 1 || opnumber > e.n_ops) fail("Error in irr_data_unpack_irmatrix_pointoperator: invalid value of opnumber");
    if (nr < e.dimension) fail("Error in irr_data_unpack_irmatrix_pointoperator: invalid value of nr");
    if (static_cast<int>(matrix.size()) < nr * nr) matrix.resize(static_cast<std::size_t>(nr * nr), 0.0);
    std::size_t p = static_cast<std::size_t>(e.mat_start[static_cast<std::size_t>(opnumber - 1)] - 1);
    for (int r = 1; r <= e.dimension; ++r)
        for (int c = 1; c <= e.dimension; ++c) {
            std::uint8_t code = PIR_Database.mat_store[p++];
            double x = 0.0;
            pir_data_constant(1, code, x);
            matrix[static_cast<std::size_t>((c - 1) * nr + (r - 1))] = x;
        }
}

// Evaluates the constant part plus each parameter times its coefficients. The groups 1 0 0 2 and 0
// 1 0 1, followed by zeros, give (0.5, p, 0) for a first parameter p. The caller must pass a valid
// irnumber and a form from 1 to n_kspec, as neither is checked.
std::array<double, 3> PIR_K_Vector(int irnumber, int form, const std::array<double, 3>& params,
                                   bool replace_zero_denominators) {
    const auto& e = PIR_Database.entry[static_cast<std::size_t>(irnumber)];
    const std::size_t s = static_cast<std::size_t>(e.k_start - 1 + 16 * (form - 1));
    auto K = [&](int i, int j) { return static_cast<int>(PIR_Database.k_store[s + static_cast<std::size_t>(4 * (j - 1) + (i - 1))]); };
    std::array<double, 3> k{};
    for (int i = 1; i <= 3; ++i) {
        double v = 0.0;
        for (int j = 1; j <= 4; ++j) {
            int den = K(4, j);
            // A zero denominator marks an unused group: it is skipped, or read as 1 when the
            // caller asks for replacement.
            if (den == 0) {
                if (!replace_zero_denominators) continue;
                den = 1;
            }
            const double term = static_cast<double>(K(i, j)) / den;
            // Without replacement, an entry with a fixed k vector ignores params, so their values
            // do not matter there.
            if (j == 1) v += term;
            else if (replace_zero_denominators || !e.k_fixed) v += params[static_cast<std::size_t>(j - 2)] * term;
        }
        k[static_cast<std::size_t>(i - 1)] = v;
    }
    return k;
}

// Builds a block-diagonal matrix with one block per k vector. With phi = 2 pi k.t, each block is
// {cos, sin; -sin, cos} in halves of size h, the real form of a conjugate pair of phases.
// Dimension 4 with two k vectors gives b = 2 and h = 1; k.t = 1/4 gives the block {0, 1; -1, 0}.
void pir_data_get_irmatrix_translation(int irnumber, const std::array<double, 3>& params, const PIR_Vector& tvector,
                                       PIR_Matrix& matrix, int nr) {
    const auto& e = entry_checked(irnumber, "pir_data_get_irmatrix_translation");
    if (tvector[3] == 0) fail("Error in pir_data_get_irmatrix_translation: invalid value of tvector(4)");
    if (nr < e.dimension) fail("Error in pir_data_get_irmatrix_translation: invalid value of nr");
    matrix.assign(static_cast<std::size_t>(nr * nr), 0.0);
    // Avoids the division by zero below; the result is then a zero matrix, not the identity.
    if (e.n_kspec < 1) return;
    const double d = tvector[3];
    const int b = e.dimension / e.n_kspec, h = b / 2;
    for (int j = 1; j <= e.n_kspec; ++j) {
        const auto k = PIR_K_Vector(irnumber, j, params, false);
        const double phi = 2.0 * 3.14159265358979323846 * (k[0] * tvector[0] / d + k[1] * tvector[1] / d + k[2] * tvector[2] / d);
        const int o = (j - 1) * b;
        for (int r = 1; r <= b; ++r) matrix[static_cast<std::size_t>((o + r - 1) * nr + (o + r - 1))] = std::cos(phi);
        // For phases that are multiples of pi the computed sine is rounding noise; skipping it
        // keeps exact zeros off the diagonal.
        if (std::fabs(std::sin(phi)) > 1e-6)
            for (int r = 1; r <= h; ++r) {
                matrix[static_cast<std::size_t>((o + h + r - 1) * nr + (o + r - 1))] = std::sin(phi);
                matrix[static_cast<std::size_t>((o + r - 1) * nr + (o + h + r - 1))] = -std::sin(phi);
            }
    }
}

// Divides numerators and denominator by their common factor and keeps the signs: (-2, 4, 0, -6)
// becomes (-1, 2, 0, -3). A negative denominator therefore stays negative.
void pir_data_reduce_vector(int n, int* v) {
    bool any = false;
    for (int i = 0; i < n; ++i) any = any || v[i] != 0;
    if (!any) return;
    const int g = gcd_of(n, v);
    if (g > 1)
        for (int i = 0; i < n; ++i) v[i] /= g;
}

// Vectors are three numerators over a common denominator. 1/2 + 1/2 gives (4,0,0,4), reduced to
// (1,0,0,1). The sum is not brought back into the unit cell, and the products must fit in int
// before the reduction.
PIR_Vector pir_data_vector_add(const PIR_Vector& a, const PIR_Vector& b) {
    PIR_Vector c{a[0] * b[3] + b[0] * a[3], a[1] * b[3] + b[1] * a[3], a[2] * b[3] + b[2] * a[3], a[3] * b[3]};
    pir_data_reduce_vector(4, c.data());
    return c;
}

PIR_Vector pir_data_vector_subtract(const PIR_Vector& a, const PIR_Vector& b) {
    return pir_data_vector_add(a, {-b[0], -b[1], -b[2], b[3]});
}

// The matrix is whole-numbered, so the denominator carries over and only the reduction can lower
// it. pir_data_get_irmatrix relies on this to recognise lattice translations by a denominator of
// 1.
PIR_Vector pir_data_matrix_times_vector(const std::array<std::array<int, 3>, 3>& c, const PIR_Vector& v) {
    PIR_Vector w{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) w[static_cast<std::size_t>(i)] += c[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * v[static_cast<std::size_t>(j)];
    w[3] = v[3];
    pir_data_reduce_vector(4, w.data());
    return w;
}

// The denominators multiply along with the other elements, so all 16 are reduced together to keep
// the scale common. Half a cell along x, with 2 on the diagonal and 1 in the last column, times
// itself gives 4 in both places and reduces to a shift of 1.
PIR_Operator pir_data_operator_product(const PIR_Operator& a, const PIR_Operator& b) {
    PIR_Operator p{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int l = 0; l < 4; ++l) p[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] += a[static_cast<std::size_t>(i)][static_cast<std::size_t>(l)] * b[static_cast<std::size_t>(l)][static_cast<std::size_t>(j)];
    pir_data_reduce_vector(16, &p[0][0]);
    return p;
}

// Multiplies an n x l by an l x m column-major matrix. The product is finished in the work storage
// before c is touched, so c may be the same matrix as a or b. The work storage is shared between
// calls, so two of them must not run at once.
void pir_data_real_matmul(const PIR_Matrix& a, int lda, const PIR_Matrix& b, int ldb, PIR_Matrix& c, int ldc, int n, int l,
                          int m) {
    PIR_Matrix& work = Work_Product;
    if (work.size() < static_cast<std::size_t>(n * m)) work.resize(static_cast<std::size_t>(n * m));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) {
            double s = 0.0;
            for (int q = 0; q < l; ++q) s += a[static_cast<std::size_t>(q * lda + i)] * b[static_cast<std::size_t>(j * ldb + q)];
            work[static_cast<std::size_t>(j * n + i)] = s;
        }
    // Only growth is needed here; elements of c outside the n x m block are not cleared.
    if (static_cast<int>(c.size()) < ldc * m) c.resize(static_cast<std::size_t>(ldc * m), 0.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) c[static_cast<std::size_t>(j * ldc + i)] = work[static_cast<std::size_t>(j * n + i)];
}

// Same scheme as the real product, with its own work storage; neither factor is conjugated.
void pir_data_complex_matmul(const PIR_Complex_Matrix& a, int lda, const PIR_Complex_Matrix& b, int ldb,
                             PIR_Complex_Matrix& c, int ldc, int n, int l, int m) {
    PIR_Complex_Matrix& work = Work_Complex_Product;
    if (work.size() < static_cast<std::size_t>(n * m)) work.resize(static_cast<std::size_t>(n * m));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) {
            std::complex<double> s = 0.0;
            for (int q = 0; q < l; ++q) s += a[static_cast<std::size_t>(q * lda + i)] * b[static_cast<std::size_t>(j * ldb + q)];
            work[static_cast<std::size_t>(j * n + i)] = s;
        }
    if (static_cast<int>(c.size()) < ldc * m) c.resize(static_cast<std::size_t>(ldc * m));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) c[static_cast<std::size_t>(j * ldc + i)] = work[static_cast<std::size_t>(j * n + i)];
}

// Splits mu into a stored operator with the same rotation and a remaining translation, and
// multiplies their two matrices. The result is column-major and filled with zeros outside the
// block; nr must be at least the dimension of the entry.
void pir_data_get_irmatrix(int irnumber, const std::array<double, 3>& params, const PIR_Operator& mu, PIR_Matrix& matrix,
                           int nr) {
    const auto& e = entry_checked(irnumber, "pir_data_unpack_operatormatrix");
    const std::string letters = "PABCFIR";
    const std::size_t ci = e.sg_symbol.empty() ? std::string::npos : letters.find(e.sg_symbol[0]);
    if (ci == std::string::npos) fail("Error in pir_data_get_irmatrix: centering type not found");
    if (mu[3][3] == 0) fail("Error in pir_data_get_irmatrix: operator not found");
    int s = 0;
    PIR_Operator ms{};
    for (int q = 1; q <= e.n_ops && s == 0; ++q) {
        const PIR_Operator m = pir_data_unpack_operatormatrix(irnumber, q);
        if (m[3][3] == 0) continue;
        bool same = true;
        // Dividing by each denominator makes differently scaled operators comparable: -2 over 2
        // equals -1 over 1. The division is on integers, so rotation elements must be whole
        // multiples of their denominator.
        for (int i = 0; i < 3 && same; ++i)
            for (int j = 0; j < 3 && same; ++j) same = mu[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] / mu[3][3] == m[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] / m[3][3];
        if (same) s = q, ms = m;
    }
    if (s == 0) fail("Error in pir_data_get_irmatrix: operator not found");
    // Translation of mu minus that of the stored operator over a common denominator: 3/2 - 1/2
    // becomes (3*2 - 1*2)/4 = 4/4, reduced to 1.
    PIR_Vector v{mu[0][3] * ms[3][3] - ms[0][3] * mu[3][3], mu[1][3] * ms[3][3] - ms[1][3] * mu[3][3],
                 mu[2][3] * ms[3][3] - ms[2][3] * mu[3][3], mu[3][3] * ms[3][3]};
    pir_data_reduce_vector(4, v.data());
    // w serves only this test. It must come before the shift is added below, since the shift need
    // not be a lattice translation and could fail it.
    const PIR_Vector w = pir_data_matrix_times_vector(Centring_Matrices[ci], v);
    if (w[3] != 1) fail("Error in pir_data_get_irmatrix: translational part of operator is invalid");
    if (!e.k_fixed) {
        const auto& sg = e.op_shift[static_cast<std::size_t>(s - 1)];
        // Adds the operator's shift as a fraction. It matters only where k depends on parameters,
        // the same case in which pir_data_load read it.
        v = {v[0] * sg[3] + sg[0] * v[3], v[1] * sg[3] + sg[1] * v[3], v[2] * sg[3] + sg[2] * v[3], v[3] * sg[3]};
        pir_data_reduce_vector(4, v.data());
    }
    constexpr int W = PIR_Max_Dimension;
    PIR_Matrix& t = Work_Translation;
    PIR_Matrix& p = Work_Point;
    if (e.dimension > W) fail("Error in pir_data_get_irmatrix_translation: invalid value of nr");
    // Unpacking writes just the block of this entry, so values from an earlier call are removed
    // first; the translation routine clears its own matrix.
    std::fill(p.begin(), p.end(), 0.0);
    pir_data_get_irmatrix_translation(irnumber, params, v, t, W);
    irr_data_unpack_irmatrix_pointoperator(irnumber, s, p, W);
    matrix.assign(static_cast<std::size_t>(nr * nr), 0.0);
    // The translation acts after the stored operator, so its matrix stands on the left; swapping
    // the factors would in general give another matrix.
    pir_data_real_matmul(t, W, p, W, matrix, nr, e.dimension, e.dimension, e.dimension);
}

}  // namespace tensora
