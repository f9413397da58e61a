#include "magnetic/magnetic_database.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "runtime/unformatted.h"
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

bool read_operators(List_Reader& r, int n, std::vector<Magnetic_Database_Operator>& ops) {
    if (!r.read(static_cast<std::size_t>(6 * n))) return false;
    ops.assign(static_cast<std::size_t>(n), {});
    for (int k = 0; k < n; ++k) {
        std::size_t b = static_cast<std::size_t>(6 * k);
        auto& op = ops[static_cast<std::size_t>(k)];
        op.Point_Op = r.integer(b);
        op.Translation = {r.integer(b + 1), r.integer(b + 2), r.integer(b + 3)};
        op.Denominator = r.integer(b + 4);
        op.Time_Reversal = r.integer(b + 5);
    }
    return !r.failed;
}

bool read_lattice(List_Reader& r, int n, std::vector<Magnetic_Database_Lattice_Vector>& lat) {
    if (!r.read(static_cast<std::size_t>(4 * n))) return false;
    lat.assign(static_cast<std::size_t>(n), {});
    for (int k = 0; k < n; ++k) {
        std::size_t b = static_cast<std::size_t>(4 * k);
        lat[static_cast<std::size_t>(k)].Vector = {r.integer(b), r.integer(b + 1), r.integer(b + 2)};
        lat[static_cast<std::size_t>(k)].Denominator = r.integer(b + 3);
    }
    return !r.failed;
}

bool read_triplet(List_Reader& r, Magnetic_Database_Triplet& t) {
    if (!r.read(22)) return false;
    t.Shift = {r.integer(0), r.integer(1), r.integer(2)};
    t.Shift_Denominator = r.integer(3);
    t.Position_Matrix = matrix_in_column_order(r, 4);
    t.Moment_Matrix = matrix_in_column_order(r, 13);
    return !r.failed;
}

// Sites of one description; `og` chooses the triplet list.
bool read_sites(List_Reader& r, Magnetic_Database_Group& g, bool og) {
    int s = 0;
    if (!r.count(s, Max_Database_Sites)) return false;
    g.Wyckoff_Site_Count = s;
    // Sites beyond the count keep what they hold (the OG triplets of a group of type 1-3 too).
    if (g.Sites.size() < static_cast<std::size_t>(s)) g.Sites.resize(static_cast<std::size_t>(s));
    for (int j = 0; j < s; ++j) {
        auto& site = g.Sites[static_cast<std::size_t>(j)];
        if (!r.read(3)) return false;
        int p = r.integer(0);
        if (r.failed || p < 0 || p > Max_Database_Triplets) { r.failed = true; return false; }
        site.Position_Count = p;
        site.Multiplicity = r.integer(1);
        site.Letter = r.values[2].empty() ? ' ' : r.values[2][0];
        auto& list = og ? site.OG : site.BNS;
        list.assign(static_cast<std::size_t>(p), {});
        for (auto& t : list)
            if (!read_triplet(r, t)) return false;
    }
    if (og)  // the OG counts hold for both descriptions
        for (int j = 0; j < s; ++j) {
            auto& site = g.Sites[static_cast<std::size_t>(j)];
            site.BNS.resize(static_cast<std::size_t>(site.Position_Count));
        }
    return !r.failed;
}

bool read_group_block(List_Reader& r, Magnetic_Database_Group& g) {
    if (!r.read(9)) return false;
    g.BNS_Number_Parts = {r.integer(0), r.integer(1)};
    g.BNS_Number_Text = r.text(2, 12);
    g.BNS_Symbol = r.text(3, 14);
    g.OG_Number_Parts = {r.integer(4), r.integer(5), r.integer(6)};
    g.OG_Number_Text = r.text(7, 12);
    g.OG_Symbol = r.text(8, 14);
    if (!r.read(1)) return false;
    g.Magnetic_Type = r.integer(0);
    if (g.Magnetic_Type == 4) {
        if (!r.read(13)) return false;
        g.BNS_To_OG_Matrix = matrix_in_column_order(r, 0);
        g.BNS_To_OG_Origin = {r.integer(9), r.integer(10), r.integer(11)};
        g.BNS_To_OG_Denominator = r.integer(12);
    }
    if (!r.count(g.Operator_Count, Max_Database_Operators)) return false;
    if (!read_operators(r, g.Operator_Count, g.BNS_Operators)) return false;
    if (!r.count(g.BNS_Lattice_Count, Max_Database_Lattice)) return false;
    if (!read_lattice(r, g.BNS_Lattice_Count, g.BNS_Lattice)) return false;
    if (!read_sites(r, g, false)) return false;
    if (g.Magnetic_Type == 4) {
        if (!r.count(g.Operator_Count, Max_Database_Operators)) return false;
        if (!read_operators(r, g.Operator_Count, g.OG_Operators)) return false;
        g.BNS_Operators.resize(static_cast<std::size_t>(g.Operator_Count));
        if (!r.count(g.OG_Lattice_Count, Max_Database_Lattice)) return false;
        if (!read_lattice(r, g.OG_Lattice_Count, g.OG_Lattice)) return false;
        // The OG sites: counts replace the BNS ones; triplets into the OG lists.
        if (!read_sites(r, g, true)) return false;
    }
    return !r.failed;
}

bool read_point_operators(List_Reader& r, int n, std::string* symbols, std::string* texts, Mat3i* matrices,
                          const char* numbering_error) {
    for (int k = 1; k <= n; ++k) {
        if (!r.read(12)) return false;
        int seq = r.integer(0);
        symbols[k - 1] = r.text(1, 8);
        texts[k - 1] = r.text(2, 10);
        matrices[k - 1] = matrix_in_column_order(r, 3);
        if (r.failed) return false;
        if (seq != k) {
            set_database_error(numbering_error);
            return false;
        }
    }
    return true;
}

}  // namespace

void Allocate_Magnetic_Database() {
    if (Database_Allocated) return;
    Magnetic_Group_Database.assign(Magnetic_Group_Count, {});
    Database_Allocated = true;
}

void Deallocate_Magnetic_Database() {
    if (!Database_Allocated) return;
    std::vector<Magnetic_Database_Group>().swap(Magnetic_Group_Database);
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
    // Without KORVANE the installed data folder is read (platform rule, see Magnetic_Database_Path);
    // when that folder does not hold the database either, the report names the variable that locates it.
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
    if (!read_point_operators(r, 48, Point_Op_Symbol.data(), Point_Op_XYZ.data(), Point_Op_Matrix.data(),
                              "Error in numbering of nonhexagonal point operators")) {
        if (!Database_Error_Flag) set_database_error("     Error reading the non-hexagonal point operators of: " + path);
        return;
    }
    if (!read_point_operators(r, 24, Hex_Point_Op_Symbol.data(), Hex_Point_Op_XYZ.data(), Hex_Point_Op_Matrix.data(),
                              "Error in numbering of hexagonal point operators")) {
        if (!Database_Error_Flag) set_database_error("     Error reading the hexagonal point operators of: " + path);
        return;
    }
    for (int n = 0; n < Magnetic_Group_Count; ++n) {
        // Read over what the group holds: a group of type 1-3 leaves its OG and
        // transformation values as they were.
        auto& g = Magnetic_Group_Database[static_cast<std::size_t>(n)];
        if (!read_group_block(r, g)) {
            g = Magnetic_Database_Group{};
            set_database_error(rt::format("(a,i4,a,i7,2a)", "     Error reading magnetic group #", n + 1,
                                          " near line", static_cast<int>(r.next), " of the data base: ", path));
            return;
        }
    }
    Database_Error_Flag = false;
}

bool Magnetic_Database_Group_Loaded(int n) {
    if (!Database_Allocated || n < 1 || n > Magnetic_Group_Count) return false;
    return Magnetic_Group_Database[static_cast<std::size_t>(n - 1)].Magnetic_Type != 0;
}

bool Database_Group_Is_Hexagonal(const Magnetic_Database_Group& group) {
    return group.BNS_Number_Parts[0] >= 143 && group.BNS_Number_Parts[0] <= 194;
}

const Mat3i& Database_Point_Operator(const Magnetic_Database_Group& group, int k) {
    static const Mat3i unit{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    if (Database_Group_Is_Hexagonal(group)) return (k >= 1 && k <= 24) ? Hex_Point_Op_Matrix[static_cast<std::size_t>(k - 1)] : unit;
    return (k >= 1 && k <= 48) ? Point_Op_Matrix[static_cast<std::size_t>(k - 1)] : unit;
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

void put_ops(Byte_Out& o, const std::vector<Magnetic_Database_Operator>& ops, int n) {
    for (int k = 0; k < n; ++k) {
        const auto& op = ops[static_cast<std::size_t>(k)];
        o.i(op.Point_Op);
        for (int c = 0; c < 3; ++c) o.i(op.Translation[c]);
        o.i(op.Denominator);
        o.i(op.Time_Reversal);
    }
}
void get_ops(Byte_In& in, std::vector<Magnetic_Database_Operator>& ops, int n) {
    ops.assign(static_cast<std::size_t>(n), {});
    for (auto& op : ops) {
        op.Point_Op = in.i();
        for (int c = 0; c < 3; ++c) op.Translation[c] = in.i();
        op.Denominator = in.i();
        op.Time_Reversal = in.i();
    }
}
void put_lattice(Byte_Out& o, const std::vector<Magnetic_Database_Lattice_Vector>& lat, int n) {
    for (int k = 0; k < n; ++k) {
        const auto& v = lat[static_cast<std::size_t>(k)];
        for (int c = 0; c < 3; ++c) o.i(v.Vector[c]);
        o.i(v.Denominator);
    }
}
void get_lattice(Byte_In& in, std::vector<Magnetic_Database_Lattice_Vector>& lat, int n) {
    lat.assign(static_cast<std::size_t>(n), {});
    for (auto& v : lat) {
        for (int c = 0; c < 3; ++c) v.Vector[c] = in.i();
        v.Denominator = in.i();
    }
}
void put_sites(Byte_Out& o, const Magnetic_Database_Group& g, bool og) {
    for (int j = 0; j < g.Wyckoff_Site_Count; ++j) {
        const auto& s = g.Sites[static_cast<std::size_t>(j)];
        o.i(s.Position_Count);
        o.i(s.Multiplicity);
        o.b.push_back(static_cast<unsigned char>(s.Letter));
        const auto& list = og ? s.OG : s.BNS;
        for (int p = 0; p < s.Position_Count; ++p) {
            const auto& t = list[static_cast<std::size_t>(p)];
            for (int c = 0; c < 3; ++c) o.i(t.Shift[c]);
            o.i(t.Shift_Denominator);
            o.m(t.Position_Matrix);
            o.m(t.Moment_Matrix);
        }
    }
}
void get_sites(Byte_In& in, Magnetic_Database_Group& g, bool og) {
    if (g.Sites.size() < static_cast<std::size_t>(g.Wyckoff_Site_Count))
        g.Sites.resize(static_cast<std::size_t>(g.Wyckoff_Site_Count));
    for (int j = 0; j < g.Wyckoff_Site_Count; ++j) {
        auto& s = g.Sites[static_cast<std::size_t>(j)];
        s.Position_Count = in.count(Max_Database_Triplets);
        s.Multiplicity = in.i();
        if (in.p < in.b.size()) s.Letter = static_cast<char>(in.b[in.p++]);
        else in.short_file = true;
        auto& list = og ? s.OG : s.BNS;
        list.assign(static_cast<std::size_t>(s.Position_Count), {});
        for (auto& t : list) {
            for (int c = 0; c < 3; ++c) t.Shift[c] = in.i();
            t.Shift_Denominator = in.i();
            t.Position_Matrix = in.m();
            t.Moment_Matrix = in.m();
        }
        if (og) s.BNS.resize(static_cast<std::size_t>(s.Position_Count));
    }
}

void put_point_ops(Byte_Out& o, int n, const std::string* sym, const std::string* xyz, const Mat3i* mat) {
    for (int k = 0; k < n; ++k) {
        o.i(k + 1);
        o.t(sym[k], 8);
        o.t(xyz[k], 10);
        o.m(mat[k]);
    }
}
void get_point_ops(Byte_In& in, int n, std::string* sym, std::string* xyz, Mat3i* mat) {
    for (int k = 0; k < n; ++k) {
        (void)in.i();
        sym[k] = in.t(8);
        xyz[k] = in.t(10);
        mat[k] = in.m();
    }
}

}  // namespace

void Write_Magnetic_Database_Binary() { Write_Magnetic_Database_Binary("magnetic_data.bin"); }
void Read_Magnetic_Database_Binary() { Read_Magnetic_Database_Binary("magnetic_data.bin"); }

void Write_Magnetic_Database_Binary(const std::string& path) {
    if (!Database_Allocated) return;
    Byte_Out o;
    o.b.reserve(16u << 20);
    put_point_ops(o, 48, Point_Op_Symbol.data(), Point_Op_XYZ.data(), Point_Op_Matrix.data());
    put_point_ops(o, 24, Hex_Point_Op_Symbol.data(), Hex_Point_Op_XYZ.data(), Hex_Point_Op_Matrix.data());
    for (const auto& g : Magnetic_Group_Database) {
        o.i(g.BNS_Number_Parts[0]);
        o.i(g.BNS_Number_Parts[1]);
        o.t(g.BNS_Number_Text, 12);
        o.t(g.BNS_Symbol, 14);
        for (int c = 0; c < 3; ++c) o.i(g.OG_Number_Parts[c]);
        o.t(g.OG_Number_Text, 12);
        o.t(g.OG_Symbol, 14);
        o.i(g.Magnetic_Type);
        if (g.Magnetic_Type == 4) {
            o.m(g.BNS_To_OG_Matrix);
            for (int c = 0; c < 3; ++c) o.i(g.BNS_To_OG_Origin[c]);
            o.i(g.BNS_To_OG_Denominator);
        }
        o.i(g.Operator_Count);
        put_ops(o, g.BNS_Operators, g.Operator_Count);
        o.i(g.BNS_Lattice_Count);
        put_lattice(o, g.BNS_Lattice, g.BNS_Lattice_Count);
        o.i(g.Wyckoff_Site_Count);
        put_sites(o, g, false);
        if (g.Magnetic_Type == 4) {
            o.i(g.Operator_Count);
            put_ops(o, g.OG_Operators, g.Operator_Count);
            o.i(g.OG_Lattice_Count);
            put_lattice(o, g.OG_Lattice, g.OG_Lattice_Count);
            o.i(g.Wyckoff_Site_Count);
            put_sites(o, g, true);
        }
    }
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
    get_point_ops(in, 48, Point_Op_Symbol.data(), Point_Op_XYZ.data(), Point_Op_Matrix.data());
    get_point_ops(in, 24, Hex_Point_Op_Symbol.data(), Hex_Point_Op_XYZ.data(), Hex_Point_Op_Matrix.data());
    // As the text loader: a group of type 1-3 leaves its OG and transformation values.
    for (auto& g : Magnetic_Group_Database) {
        g.BNS_Number_Parts[0] = in.i();
        g.BNS_Number_Parts[1] = in.i();
        g.BNS_Number_Text = in.t(12);
        g.BNS_Symbol = in.t(14);
        for (int c = 0; c < 3; ++c) g.OG_Number_Parts[c] = in.i();
        g.OG_Number_Text = in.t(12);
        g.OG_Symbol = in.t(14);
        g.Magnetic_Type = in.i();
        if (g.Magnetic_Type == 4) {
            g.BNS_To_OG_Matrix = in.m();
            for (int c = 0; c < 3; ++c) g.BNS_To_OG_Origin[c] = in.i();
            g.BNS_To_OG_Denominator = in.i();
        }
        g.Operator_Count = in.count(Max_Database_Operators);
        get_ops(in, g.BNS_Operators, g.Operator_Count);
        g.BNS_Lattice_Count = in.count(Max_Database_Lattice);
        get_lattice(in, g.BNS_Lattice, g.BNS_Lattice_Count);
        g.Wyckoff_Site_Count = in.count(Max_Database_Sites);
        get_sites(in, g, false);
        if (g.Magnetic_Type == 4) {
            g.Operator_Count = in.count(Max_Database_Operators);
            get_ops(in, g.OG_Operators, g.Operator_Count);
            g.BNS_Operators.resize(static_cast<std::size_t>(g.Operator_Count));
            g.OG_Lattice_Count = in.count(Max_Database_Lattice);
            get_lattice(in, g.OG_Lattice, g.OG_Lattice_Count);
            g.Wyckoff_Site_Count = in.count(Max_Database_Sites);
            get_sites(in, g, true);
        }
        if (in.short_file) {
            g = Magnetic_Database_Group{};
            break;
        }
    }
}

}  // namespace odx
