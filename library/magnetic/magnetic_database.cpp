#include "magnetic/magnetic_database.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "runtime/unformatted.h"
#include "spacegroups/symmetry_operators.h"
#include "text/fixed_text.h"
#include "text/findfmt.h"

namespace odx {
using namespace ftext;

namespace {

void set_database_error(std::string_view message) {
    Database_Error_Flag = true;
    if (message.size() > Database_Message_Length) message = message.substr(0, Database_Message_Length);
    Database_Error_Message = std::string(trim_right(message));
}

// List-directed reads over the lines of the file: each read starts on a new
// line and takes as many lines as its values need; the rest of its last line
// is ignored; a read of no values still takes one line. Values are separated by
// blanks or commas; texts may be quoted.
struct List_Reader {
    std::vector<std::string> lines;
    std::size_t next = 0;
    bool failed = false;
    std::vector<std::string_view> values;

    bool read(std::size_t n) {
        values.clear();
        bool first = true;
        while (first || values.size() < n) {
            first = false;
            if (next >= lines.size()) { failed = true; return false; }
            std::string_view s = lines[next++];
            std::size_t i = 0;
            while (i < s.size() && values.size() < n) {
                char c = s[i];
                if (c == ' ' || c == ',' || c == '\t' || c == '\r') { ++i; continue; }
                if (c == '"' || c == '\'') {
                    std::size_t j = s.find(c, i + 1);
                    if (j == std::string_view::npos) j = s.size();
                    values.push_back(s.substr(i + 1, j - i - 1));
                    i = j + 1;
                    continue;
                }
                std::size_t j = i;
                while (j < s.size() && s[j] != ' ' && s[j] != ',' && s[j] != '\t' && s[j] != '\r') ++j;
                values.push_back(s.substr(i, j - i));
                i = j;
            }
        }
        return true;
    }
    int integer(std::size_t k) {
        std::string_view v = values[k];
        if (!v.empty() && v[0] == '+') v.remove_prefix(1);
        int x = 0;
        auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), x);
        if (ec != std::errc() || p != v.data() + v.size()) failed = true;
        return x;
    }
    std::string text(std::size_t k, std::size_t width) {
        std::string_view v = values[k];
        if (v.size() > width) v = v.substr(0, width);
        return std::string(trim_right(v));
    }
    // One read of a count; false (with failure) beyond `limit`.
    bool count(int& n, int limit) {
        if (!read(1)) return false;
        n = integer(0);
        if (failed) return false;
        if (n < 0 || n > limit) { failed = true; return false; }
        return true;
    }
};

Mat3i matrix_in_column_order(List_Reader& r, std::size_t first) {
    Mat3i m{};
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row) m[row][c] = r.integer(first + static_cast<std::size_t>(3 * c + row));
    return m;
}

// The database arrays of one description.
struct Description {
    Database_Array<int, Magnetic_Group_Count>& lattice_count;
    Database_Array<int, 3, Max_Database_Lattice, Magnetic_Group_Count>& lattice_vectors;
    Database_Array<int, Max_Database_Lattice, Magnetic_Group_Count>& lattice_denominators;
    Database_Array<int, Max_Database_Operators, Magnetic_Group_Count>& point_op;
    Database_Array<int, 3, Max_Database_Operators, Magnetic_Group_Count>& translation;
    Database_Array<int, Max_Database_Operators, Magnetic_Group_Count>& denominator;
    Database_Array<int, Max_Database_Operators, Magnetic_Group_Count>& time_reversal;
    Database_Array<int, 3, Max_Database_Triplets, Max_Database_Sites, Magnetic_Group_Count>& shift;
    Database_Array<int, Max_Database_Triplets, Max_Database_Sites, Magnetic_Group_Count>& shift_denominator;
    Database_Array<int, 3, 3, Max_Database_Triplets, Max_Database_Sites, Magnetic_Group_Count>& position_matrix;
    Database_Array<int, 3, 3, Max_Database_Triplets, Max_Database_Sites, Magnetic_Group_Count>& moment_matrix;
};
const Description bns_arrays{BNS_Lattice_Count, BNS_Lattice_Vectors, BNS_Lattice_Denominators, BNS_Op_Point_Op,
                             BNS_Op_Translation, BNS_Op_Denominator, BNS_Op_Time_Reversal, BNS_Wyckoff_Shift,
                             BNS_Wyckoff_Shift_Denominator, BNS_Wyckoff_Position_Matrix, BNS_Wyckoff_Moment_Matrix};
const Description og_arrays{OG_Lattice_Count, OG_Lattice_Vectors, OG_Lattice_Denominators, OG_Op_Point_Op,
                            OG_Op_Translation, OG_Op_Denominator, OG_Op_Time_Reversal, OG_Wyckoff_Shift,
                            OG_Wyckoff_Shift_Denominator, OG_Wyckoff_Position_Matrix, OG_Wyckoff_Moment_Matrix};

// n is 0-based below.
bool read_operators(List_Reader& r, int count, int n, const Description& d) {
    if (!r.read(static_cast<std::size_t>(6 * count))) return false;
    for (int k = 0; k < count; ++k) {
        std::size_t b = static_cast<std::size_t>(6 * k);
        d.point_op(k, n) = r.integer(b);
        for (int i = 0; i < 3; ++i) d.translation(i, k, n) = r.integer(b + 1 + static_cast<std::size_t>(i));
        d.denominator(k, n) = r.integer(b + 4);
        d.time_reversal(k, n) = r.integer(b + 5);
    }
    return !r.failed;
}

bool read_lattice(List_Reader& r, int count, int n, const Description& d) {
    if (!r.read(static_cast<std::size_t>(4 * count))) return false;
    for (int v = 0; v < count; ++v) {
        std::size_t b = static_cast<std::size_t>(4 * v);
        for (int i = 0; i < 3; ++i) d.lattice_vectors(i, v, n) = r.integer(b + static_cast<std::size_t>(i));
        d.lattice_denominators(v, n) = r.integer(b + 3);
    }
    return !r.failed;
}

void store_matrix(const Mat3i& m, Database_Array<int, 3, 3, Max_Database_Triplets, Max_Database_Sites,
                                                 Magnetic_Group_Count>& a, int p, int j, int n) {
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c) a(row, c, p, j, n) = m[row][c];
}

// Sites of one description; their counts go to the shared count arrays.
bool read_sites(List_Reader& r, int n, const Description& d) {
    int s = 0;
    if (!r.count(s, Max_Database_Sites)) return false;
    Wyckoff_Site_Count(n) = s;
    for (int j = 0; j < s; ++j) {
        if (!r.read(3)) return false;
        int count = r.integer(0);
        if (r.failed || count < 0 || count > Max_Database_Triplets) { r.failed = true; return false; }
        Wyckoff_Position_Count(j, n) = count;
        Wyckoff_Multiplicity(j, n) = r.integer(1);
        Wyckoff_Letter(j, n) = r.text(2, 1);
        for (int p = 0; p < count; ++p) {
            if (!r.read(22)) return false;
            for (int i = 0; i < 3; ++i) d.shift(i, p, j, n) = r.integer(static_cast<std::size_t>(i));
            d.shift_denominator(p, j, n) = r.integer(3);
            store_matrix(matrix_in_column_order(r, 4), d.position_matrix, p, j, n);
            store_matrix(matrix_in_column_order(r, 13), d.moment_matrix, p, j, n);
            if (r.failed) return false;
        }
    }
    return !r.failed;
}

// A count read checked against the extent of its arrays.
bool read_count(List_Reader& r, int& slot, int limit) {
    int c = 0;
    if (!r.count(c, limit)) return false;
    slot = c;
    return true;
}

bool read_group_block(List_Reader& r, int n) {
    if (!r.read(9)) return false;
    BNS_Number_Parts(0, n) = r.integer(0);
    BNS_Number_Parts(1, n) = r.integer(1);
    BNS_Number_Text(n) = r.text(2, 12);
    BNS_Symbol(n) = r.text(3, 14);
    for (int i = 0; i < 3; ++i) OG_Number_Parts(i, n) = r.integer(4 + static_cast<std::size_t>(i));
    OG_Number_Text(n) = r.text(7, 12);
    OG_Symbol(n) = r.text(8, 14);
    if (!r.read(1)) return false;
    Magnetic_Type(n) = r.integer(0);
    const bool type4 = Magnetic_Type(n) == 4;
    if (type4) {
        if (!r.read(13)) return false;
        const Mat3i m = matrix_in_column_order(r, 0);
        for (int row = 0; row < 3; ++row)
            for (int c = 0; c < 3; ++c) BNS_To_OG_Matrix(row, c, n) = m[row][c];
        for (int i = 0; i < 3; ++i) BNS_To_OG_Origin(i, n) = r.integer(9 + static_cast<std::size_t>(i));
        BNS_To_OG_Denominator(n) = r.integer(12);
    }
    if (!read_count(r, Operator_Count(n), Max_Database_Operators)) return false;
    if (!read_operators(r, Operator_Count(n), n, bns_arrays)) return false;
    if (!read_count(r, BNS_Lattice_Count(n), Max_Database_Lattice)) return false;
    if (!read_lattice(r, BNS_Lattice_Count(n), n, bns_arrays)) return false;
    if (!read_sites(r, n, bns_arrays)) return false;
    if (type4) {
        // The OG block: its counts replace the BNS ones.
        if (!read_count(r, Operator_Count(n), Max_Database_Operators)) return false;
        if (!read_operators(r, Operator_Count(n), n, og_arrays)) return false;
        if (!read_count(r, OG_Lattice_Count(n), Max_Database_Lattice)) return false;
        if (!read_lattice(r, OG_Lattice_Count(n), n, og_arrays)) return false;
        if (!read_sites(r, n, og_arrays)) return false;
    }
    return !r.failed;
}

Mat3i matrix_of(const Database_Array<int, 3, 3, Max_Database_Triplets, Max_Database_Sites, Magnetic_Group_Count>& a,
                int p, int j, int n) {
    Mat3i m{};
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c) m[row][c] = a(row, c, p, j, n);
    return m;
}

std::vector<Magnetic_Database_Operator> operators_of(int count, int n, const Description& d) {
    std::vector<Magnetic_Database_Operator> ops(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k)
        ops[static_cast<std::size_t>(k)] = {d.point_op(k, n), {d.translation(0, k, n), d.translation(1, k, n), d.translation(2, k, n)},
                                            d.denominator(k, n), d.time_reversal(k, n)};
    return ops;
}

std::vector<Magnetic_Database_Lattice_Vector> lattice_of(int count, int n, const Description& d) {
    std::vector<Magnetic_Database_Lattice_Vector> lat(static_cast<std::size_t>(count));
    for (int v = 0; v < count; ++v)
        lat[static_cast<std::size_t>(v)] = {{d.lattice_vectors(0, v, n), d.lattice_vectors(1, v, n), d.lattice_vectors(2, v, n)},
                                            d.lattice_denominators(v, n)};
    return lat;
}

Magnetic_Database_Triplet triplet_of(int p, int j, int n, const Description& d) {
    return {{d.shift(0, p, j, n), d.shift(1, p, j, n), d.shift(2, p, j, n)}, d.shift_denominator(p, j, n),
            matrix_of(d.position_matrix, p, j, n), matrix_of(d.moment_matrix, p, j, n)};
}

int bounded(int count, int limit) { return count < 0 ? 0 : (count > limit ? limit : count); }

// The record of group n (0-based) from the arrays. The OG lists are taken for every
// type: a group of type 1-3 carries what its OG arrays hold.
Magnetic_Database_Group record_of(int n) {
    Magnetic_Database_Group g;
    g.BNS_Number_Parts = {BNS_Number_Parts(0, n), BNS_Number_Parts(1, n)};
    g.BNS_Number_Text = BNS_Number_Text(n);
    g.BNS_Symbol = BNS_Symbol(n);
    g.OG_Number_Parts = {OG_Number_Parts(0, n), OG_Number_Parts(1, n), OG_Number_Parts(2, n)};
    g.OG_Number_Text = OG_Number_Text(n);
    g.OG_Symbol = OG_Symbol(n);
    g.Magnetic_Type = Magnetic_Type(n);
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c) g.BNS_To_OG_Matrix[row][c] = BNS_To_OG_Matrix(row, c, n);
    g.BNS_To_OG_Origin = {BNS_To_OG_Origin(0, n), BNS_To_OG_Origin(1, n), BNS_To_OG_Origin(2, n)};
    g.BNS_To_OG_Denominator = BNS_To_OG_Denominator(n);
    g.Operator_Count = bounded(Operator_Count(n), Max_Database_Operators);
    g.Wyckoff_Site_Count = bounded(Wyckoff_Site_Count(n), Max_Database_Sites);
    g.BNS_Operators = operators_of(g.Operator_Count, n, bns_arrays);
    g.OG_Operators = operators_of(g.Operator_Count, n, og_arrays);
    g.BNS_Lattice_Count = bounded(BNS_Lattice_Count(n), Max_Database_Lattice);
    g.BNS_Lattice = lattice_of(g.BNS_Lattice_Count, n, bns_arrays);
    g.OG_Lattice_Count = bounded(OG_Lattice_Count(n), Max_Database_Lattice);
    g.OG_Lattice = lattice_of(g.OG_Lattice_Count, n, og_arrays);
    g.Sites.resize(static_cast<std::size_t>(g.Wyckoff_Site_Count));
    for (int j = 0; j < g.Wyckoff_Site_Count; ++j) {
        auto& site = g.Sites[static_cast<std::size_t>(j)];
        site.Position_Count = bounded(Wyckoff_Position_Count(j, n), Max_Database_Triplets);
        site.Multiplicity = Wyckoff_Multiplicity(j, n);
        site.Letter = Wyckoff_Letter(j, n).empty() ? ' ' : Wyckoff_Letter(j, n)[0];
        for (int p = 0; p < site.Position_Count; ++p) {
            site.BNS.push_back(triplet_of(p, j, n, bns_arrays));
            site.OG.push_back(triplet_of(p, j, n, og_arrays));
        }
    }
    return g;
}


template <int N>
bool read_point_operators(List_Reader& r, Database_Array<std::string, N>& symbols, Database_Array<std::string, N>& texts,
                          Database_Array<int, 3, 3, N>& matrices, const char* numbering_error) {
    for (int k = 1; k <= N; ++k) {
        if (!r.read(12)) return false;
        int seq = r.integer(0);
        symbols(k - 1) = r.text(1, 8);
        texts(k - 1) = r.text(2, 10);
        const Mat3i m = matrix_in_column_order(r, 3);
        for (int row = 0; row < 3; ++row)
            for (int c = 0; c < 3; ++c) matrices(row, c, k - 1) = m[row][c];
        if (r.failed) return false;
        if (seq != k) {
            set_database_error(numbering_error);
            return false;
        }
    }
    return true;
}

}  // namespace

namespace {
// The arrays in the order of allocation and release.
template <class F>
void for_each_array(F f) {
    f(Point_Op_Symbol), f(Point_Op_XYZ), f(Point_Op_Matrix), f(Hex_Point_Op_Symbol), f(Hex_Point_Op_XYZ);
    f(Hex_Point_Op_Matrix);
    f(BNS_Number_Text), f(BNS_Number_Parts), f(BNS_Symbol), f(OG_Number_Text), f(OG_Number_Parts), f(OG_Symbol);
    f(Magnetic_Type), f(BNS_To_OG_Matrix), f(BNS_To_OG_Origin), f(BNS_To_OG_Denominator), f(Operator_Count);
    f(Wyckoff_Site_Count), f(Wyckoff_Position_Count), f(Wyckoff_Multiplicity), f(Wyckoff_Letter);
    f(BNS_Lattice_Count), f(BNS_Lattice_Vectors), f(BNS_Lattice_Denominators), f(BNS_Op_Point_Op);
    f(BNS_Op_Translation), f(BNS_Op_Denominator), f(BNS_Op_Time_Reversal), f(BNS_Wyckoff_Shift);
    f(BNS_Wyckoff_Shift_Denominator), f(BNS_Wyckoff_Position_Matrix), f(BNS_Wyckoff_Moment_Matrix);
    f(OG_Lattice_Count), f(OG_Lattice_Vectors), f(OG_Lattice_Denominators), f(OG_Op_Point_Op), f(OG_Op_Translation);
    f(OG_Op_Denominator), f(OG_Op_Time_Reversal), f(OG_Wyckoff_Shift), f(OG_Wyckoff_Shift_Denominator);
    f(OG_Wyckoff_Position_Matrix), f(OG_Wyckoff_Moment_Matrix);
}
}  // namespace

void Allocate_Magnetic_Database() {
    if (Database_Allocated) return;
    for_each_array([](auto& a) {
        if (!a.allocated()) a.allocate();
    });
    Database_Allocated = true;
}

void Deallocate_Magnetic_Database() {
    if (!Database_Allocated) return;
    for_each_array([](auto& a) {
        if (a.allocated()) a.release();
    });
    Database_Allocated = false;
}

std::string Magnetic_Database_Path() {
    // The suite directory is this platform's: KORVANE, or the installed data folder when KORVANE
    // is unset (the platform rule for every program of the suite).
    std::string dir = rt::suite_directory();
    if (dir.empty()) return {};
    // "/" in place of "\": on Linux "\" is an ordinary file-name character, so a path joined with
    // it names no folder and the database would never be found.
    if (dir.back() != '/') dir += '/';
    return dir + "Docs/magnetic_data.txt";
}

void Load_Magnetic_Database() {
    Database_Error_Flag = false;
    Database_Error_Message.clear();
    const std::string path = Magnetic_Database_Path();
    // Without KORVANE the suite's data folder is read: failing at once on a blank KORVANE would leave
    // an installed suite with no database, and every magnetic-group lookup failing, though the file
    // is installed. Only when that folder lacks the file too does the report name the variable.
    const bool named = rt::get_env("KORVANE").find_first_not_of(" \t") != std::string::npos;
    std::error_code ec;
    if (path.empty() || (!named && !std::filesystem::is_regular_file(path, ec))) {
        set_database_error(
            " => The KORVANE environment variable is not defined! \r\n"
            "    This is needed for localizing the data base: magnetic_data.txt\r\n"
            "    that should be within the %KORVANE%/Docs directory");
        return;
    }
    Load_Magnetic_Database_File(path);
}

void Load_Magnetic_Database_File(const std::string& path) {
    Database_Error_Flag = false;
    Database_Error_Message.clear();
    int lun = Find_Free_Unit();
    if (lun < 0 || !rt::open_read(lun, path).ok()) {
        set_database_error("     Error opening the data base: " + path);
        return;
    }
    List_Reader r;
    r.lines.reserve(170000);
    std::string line;
    while (rt::read_record(lun, line).ok()) r.lines.push_back(line);
    rt::close(lun);
    if (!Database_Allocated) Allocate_Magnetic_Database();
    if (!read_point_operators(r, Point_Op_Symbol, Point_Op_XYZ, Point_Op_Matrix,
                              "Error in numbering of nonhexagonal point operators")) {
        if (!Database_Error_Flag) set_database_error("     Error reading the non-hexagonal point operators of: " + path);
        return;
    }
    if (!read_point_operators(r, Hex_Point_Op_Symbol, Hex_Point_Op_XYZ, Hex_Point_Op_Matrix,
                              "Error in numbering of hexagonal point operators")) {
        if (!Database_Error_Flag) set_database_error("     Error reading the hexagonal point operators of: " + path);
        return;
    }
    // A load reads over the arrays as they are: a group of type 1-3 leaves its OG and
    // transformation values as they were.
    for (int n = 0; n < Magnetic_Group_Count; ++n) {
        if (!read_group_block(r, n)) {
            // The group read in part is marked empty: listed, it would mix this file's values
            // with those the arrays held before.
            Magnetic_Type(n) = 0;
            set_database_error(rt::format("(a,i4,a,i7,2a)", "     Error reading magnetic group #", n + 1,
                                          " near line", static_cast<int>(r.next), " of the data base: ", path));
            return;
        }
    }
    Database_Error_Flag = false;
}

Magnetic_Database_Group Magnetic_Database_Record(int n) {
    // Without the arrays (or for a number outside 1..1651) there is nothing to read:
    // an empty record rather than a read through a null or out-of-range slot.
    if (!Database_Allocated || n < 1 || n > Magnetic_Group_Count) return {};
    return record_of(n - 1);
}

bool Magnetic_Database_Group_Loaded(int n) {
    if (!Database_Allocated || n < 1 || n > Magnetic_Group_Count) return false;
    return Magnetic_Type(n - 1) != 0;
}

bool Database_Group_Is_Hexagonal(int n) {
    return BNS_Number_Parts(0, n - 1) >= 143 && BNS_Number_Parts(0, n - 1) <= 194;
}

Mat3i Database_Point_Operator(int n, int k) {
    const bool hex = Database_Group_Is_Hexagonal(n);
    Mat3i m{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    if (k < 1 || k > (hex ? 24 : 48)) return m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[r][c] = hex ? Hex_Point_Op_Matrix(r, c, k - 1) : Point_Op_Matrix(r, c, k - 1);
    return m;
}

// ------------------------------------------------------------------ binary cache
namespace {

struct Byte_Out {
    std::vector<unsigned char> b;
    void i(int v) {
        auto u = static_cast<std::uint32_t>(v);
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<unsigned char>((u >> (8 * k)) & 0xFFu));
    }
    void t(const std::string& s, std::size_t w) {
        for (std::size_t k = 0; k < w; ++k) b.push_back(static_cast<unsigned char>(k < s.size() ? s[k] : ' '));
    }
    void m(const Mat3i& a) {
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r) i(a[r][c]);
    }
};

struct Byte_In {
    std::vector<unsigned char> b;
    std::size_t p = 0;
    bool short_file = false;
    int i() {
        if (p + 4 > b.size()) { short_file = true; p = b.size(); return 0; }
        std::uint32_t u = 0;
        for (int k = 0; k < 4; ++k) u |= static_cast<std::uint32_t>(b[p + static_cast<std::size_t>(k)]) << (8 * k);
        p += 4;
        return static_cast<int>(u);
    }
    std::string t(std::size_t w) {
        if (p + w > b.size()) { short_file = true; p = b.size(); return {}; }
        std::string s(reinterpret_cast<const char*>(b.data() + p), w);
        p += w;
        return std::string(trim_right(s));
    }
    Mat3i m() {
        Mat3i a{};
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r) a[r][c] = i();
        return a;
    }
    // A count checked against its bound, so that no list grows beyond it.
    int count(int limit) {
        int n = i();
        if (n < 0 || n > limit) { short_file = true; return 0; }
        return n;
    }
};

// One traversal for both directions: `x(slot)` writes or reads an integer, `t(slot, width)`
// a text, `c(slot, limit)` a count (checked against its extent when read).
template <class IO>
void traverse_description(IO& io, int n, const Description& d) {
    io.c(Operator_Count(n), Max_Database_Operators);
    for (int k = 0; k < Operator_Count(n); ++k) {
        io.x(d.point_op(k, n));
        for (int i = 0; i < 3; ++i) io.x(d.translation(i, k, n));
        io.x(d.denominator(k, n));
        io.x(d.time_reversal(k, n));
    }
    io.c(d.lattice_count(n), Max_Database_Lattice);
    for (int v = 0; v < d.lattice_count(n); ++v) {
        for (int i = 0; i < 3; ++i) io.x(d.lattice_vectors(i, v, n));
        io.x(d.lattice_denominators(v, n));
    }
    io.c(Wyckoff_Site_Count(n), Max_Database_Sites);
    for (int j = 0; j < Wyckoff_Site_Count(n); ++j) {
        io.c(Wyckoff_Position_Count(j, n), Max_Database_Triplets);
        io.x(Wyckoff_Multiplicity(j, n));
        io.t(Wyckoff_Letter(j, n), 1);
        for (int p = 0; p < Wyckoff_Position_Count(j, n); ++p) {
            for (int i = 0; i < 3; ++i) io.x(d.shift(i, p, j, n));
            io.x(d.shift_denominator(p, j, n));
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r) io.x(d.position_matrix(r, c, p, j, n));
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r) io.x(d.moment_matrix(r, c, p, j, n));
        }
    }
}

template <class IO>
void traverse_groups(IO& io) {
    for (int n = 0; n < Magnetic_Group_Count && io.ok(); ++n) {
        io.x(BNS_Number_Parts(0, n));
        io.x(BNS_Number_Parts(1, n));
        io.t(BNS_Number_Text(n), 12);
        io.t(BNS_Symbol(n), 14);
        for (int i = 0; i < 3; ++i) io.x(OG_Number_Parts(i, n));
        io.t(OG_Number_Text(n), 12);
        io.t(OG_Symbol(n), 14);
        io.x(Magnetic_Type(n));
        const bool type4 = Magnetic_Type(n) == 4;
        if (type4) {
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r) io.x(BNS_To_OG_Matrix(r, c, n));
            for (int i = 0; i < 3; ++i) io.x(BNS_To_OG_Origin(i, n));
            io.x(BNS_To_OG_Denominator(n));
        }
        traverse_description(io, n, bns_arrays);
        if (type4) traverse_description(io, n, og_arrays);
        io.group_done(n);
    }
}

struct Writer {
    Byte_Out& o;
    bool ok() const { return true; }
    void x(int v) { o.i(v); }
    void c(int v, int) { o.i(v); }
    void t(const std::string& s, std::size_t w) { o.t(s, w); }
    void group_done(int) {}
};

// A short file or a count beyond its extent stops the reading (nothing is stored
// beyond the arrays).
struct Reader {
    Byte_In& in;
    bool ok() const { return !in.short_file; }
    void x(int& v) {
        int got = in.i();
        if (!in.short_file) v = got;
    }
    void c(int& v, int limit) {
        int got = in.count(limit);
        if (!in.short_file) v = got;
        else v = 0;
    }
    void t(std::string& s, std::size_t w) {
        std::string got = in.t(w);
        if (!in.short_file) s = got;
    }
    // A group cut short is marked empty: listed, it would mix this file's values with
    // those the arrays held before.
    void group_done(int n) {
        if (in.short_file) Magnetic_Type(n) = 0;
    }
};

// The point operators, k = 1..N: k, symbol, text, matrix by columns; the reader discards k.
template <class IO, int N>
void traverse_point_ops(IO& io, Database_Array<std::string, N>& sym, Database_Array<std::string, N>& xyz,
                        Database_Array<int, 3, 3, N>& mat) {
    for (int k = 0; k < N; ++k) {
        int seq = k + 1;
        io.x(seq);
        io.t(sym(k), 8);
        io.t(xyz(k), 10);
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r) io.x(mat(r, c, k));
    }
}

}  // namespace

void Write_Magnetic_Database_Binary() { Write_Magnetic_Database_Binary("magnetic_data.bin"); }
void Read_Magnetic_Database_Binary() { Read_Magnetic_Database_Binary("magnetic_data.bin"); }

void Write_Magnetic_Database_Binary(const std::string& path) {
    if (!Database_Allocated) return;
    Byte_Out o;
    o.b.reserve(16u << 20);
    Writer w{o};
    traverse_point_ops(w, Point_Op_Symbol, Point_Op_XYZ, Point_Op_Matrix);
    traverse_point_ops(w, Hex_Point_Op_Symbol, Hex_Point_Op_XYZ, Hex_Point_Op_Matrix);
    traverse_groups(w);
    int lun = Find_Free_Unit();
    if (lun < 0 || !rt::open_unformatted_write(lun, path, rt::Access::stream).ok()) return;
    rt::write_stream(lun, o.b.data(), o.b.size());
    rt::close(lun);
}

void Read_Magnetic_Database_Binary(const std::string& path) {
    if (!Database_Allocated) return;
    int lun = Find_Free_Unit();
    if (lun < 0 || !rt::open_unformatted_read(lun, path, rt::Access::stream).ok()) return;
    Byte_In in;
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    if (!ec && size > 0) {
        in.b.resize(static_cast<std::size_t>(size));
        if (!rt::read_stream(lun, in.b.data(), in.b.size()).ok()) in.b.clear();
    }
    rt::close(lun);
    // As the text loader: a group of type 1-3 leaves its OG and transformation values.
    Reader r{in};
    traverse_point_ops(r, Point_Op_Symbol, Point_Op_XYZ, Point_Op_Matrix);
    traverse_point_ops(r, Hex_Point_Op_Symbol, Hex_Point_Op_XYZ, Hex_Point_Op_Matrix);
    traverse_groups(r);
}

std::string Magnetic_Database_Transformation_Text(int n) {
    const int g = n - 1;
    const int den = BNS_To_OG_Denominator(g);
    const float d = static_cast<float>(den != 0 ? den : 1);
    const Vec3 origin{static_cast<float>(BNS_To_OG_Origin(0, g)) / d, static_cast<float>(BNS_To_OG_Origin(1, g)) / d,
                      static_cast<float>(BNS_To_OG_Origin(2, g)) / d};
    Mat3i m{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[r][c] = BNS_To_OG_Matrix(r, c, g);
    return Operator_To_Transformation_Text(m, origin);
}

}  // namespace odx
