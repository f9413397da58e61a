// Set_SpaceGroup: a space group from a number, a Hermann-Mauguin or Hall
// symbol, generators, a full list of operators or the generator table.
#include "spacegroups/set_spacegroup.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

#include "math/error_state_guard.h"
#include "math/math_state.h"
#include "spacegroups/exact_operators.h"
#include "spacegroups/hall_symbols.h"
#include "spacegroups/record_text_writes.h"
#include "spacegroups/spacegroup_tables.h"
#include "spacegroups/spacegroup_tables_data.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace odx {

namespace {

namespace data = spacegroup_tables_data;

// One number and nothing else.
[[gnu::hot]] bool single_number(std::string_view s, long& n) {
    if (s.empty()) return false;  // s[0] of an empty text would read past it
    // a letter that starts neither "inf" nor "nan" starts no number
    const char c0 = s[0];
    if (((c0 >= 'A' && c0 <= 'Z') || (c0 >= 'a' && c0 <= 'z')) && c0 != 'I' && c0 != 'i' && c0 != 'N' && c0 != 'n')
        return false;
    if (s.find(' ') != std::string_view::npos) return false;
    // strtod reads a terminated text: short ones from the stack
    char buffer[64];
    std::string longer;
    const char* c = buffer;
    if (s.size() < sizeof buffer) {
        std::memcpy(buffer, s.data(), s.size());
        buffer[s.size()] = '\0';
    } else {
        longer.assign(s);
        c = longer.c_str();
    }
    char* end = nullptr;
    double v = std::strtod(c, &end);
    if (end == c || *end != '\0') return false;
    if (std::fabs(v - std::nearbyint(v)) > 1.0e-6 || std::fabs(v) > 1.0e6) {
        n = -1;
        return true;
    }
    n = std::lround(v);
    return true;
}

// The upper-case form of a symbol, short ones on the stack.
class Upper_Symbol {
public:
    explicit Upper_Symbol(std::string_view s) {
        char* out = buffer_;
        if (s.size() > sizeof buffer_) {
            longer_.resize(s.size());
            out = longer_.data();
        }
        for (std::size_t i = 0; i < s.size(); ++i) {
            const char c = s[i];
            out[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
        }
        view_ = std::string_view(out, s.size());
    }
    Upper_Symbol(const Upper_Symbol&) = delete;
    Upper_Symbol& operator=(const Upper_Symbol&) = delete;
    std::string_view view() const { return view_; }

private:
    char buffer_[64];
    std::string longer_;
    std::string_view view_;
};

bool hall_generators(std::string_view hall, Exact_Hall_Generators& hg) {
    return Read_Hall_Symbol_With_Centring(hall, hg);
}

std::span<const Exact_Operator> generators_of(const Exact_Hall_Generators& hg) {
    return {hg.Generators.data(), static_cast<std::size_t>(hg.Count)};
}

[[gnu::hot]] void lower_after_first(std::string& s) {
    for (std::size_t i = 1; i < s.size(); ++i)
        if (s[i] >= 'A' && s[i] <= 'Z') s[i] = static_cast<char>(s[i] + 32);
}

// Point group, Laue class and system from the operators (before a table row
// overrides them).
void derive_classes(Space_Group_Type& spg) {
    std::string laue, pg;
    {
        const Error_State_Guard keep(Symmetry_Error_Flag, Symmetry_Error_Message);
        Laue_And_Point_Group_From_Operators(spg, laue, pg);
    }
    spg.Laue = laue;
    spg.PG = pg;
}

// A text against a compiled row's text, without measuring the latter first;
// with `upper` the compiled text is taken in upper case.
[[gnu::hot]] bool same_as_compiled(std::string_view s, const char* c, bool upper = false) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        char k = c[i];
        if (k == '\0') return false;
        if (upper && k >= 'a' && k <= 'z') k = static_cast<char>(k - 32);
        if (k != s[i]) return false;
    }
    return c[s.size()] == '\0';
}

// Builds from a Hall symbol; fills from settings row `row` when > 0, else
// identifies the group. Without `texts` the operator texts are left to the
// caller.
[[gnu::hot]] bool build_from_hall(std::string_view hall, int row, Space_Group_Type& spg, bool texts = true) {
    // a row's own Hall symbol as compiled: the closure tabulated for it
    const bool tabulated = row > 0 && row <= SpaceGroup_Settings_Rows &&
                           same_as_compiled(hall, data::setting_rows[row - 1].hall) && Tabulated_Group_Of_Row(row, spg);
    if (tabulated) {
        if (texts) Set_Operator_Texts(spg);
    } else {
        Exact_Hall_Generators hg;
        if (!hall_generators(hall, hg)) return false;
        if (!Exact_Group_From_Generators(generators_of(hg), spg, texts)) return false;
    }
    const bool classes_from_row = row > 0 && row <= static_cast<int>(SpaceGroup_Settings_Table.size()) &&
                                  SpaceGroup_Settings_Table[static_cast<std::size_t>(row - 1)].Laue >= 1 &&
                                  SpaceGroup_Settings_Table[static_cast<std::size_t>(row - 1)].Laue <= 16 &&
                                  SpaceGroup_Settings_Table[static_cast<std::size_t>(row - 1)].Pg >= 1 &&
                                  SpaceGroup_Settings_Table[static_cast<std::size_t>(row - 1)].Pg <= 41;
    if (!classes_from_row) derive_classes(spg);
    if (row <= 0) row = Settings_Row_Of_Group(spg);
    if (row > 0) {
        Fill_From_Settings_Row(spg, row);
    } else {
        spg.NumSpg = 0;
        spg.SPG_Symb = "unknown";
        spg.SG_setting = "Non-Conventional (user-given Hall symbol)";
        for (int i = 0; i < 3; ++i) spg.R_Asym_Unit[i] = {0.0f, 1.0f};
        std::string sys;
        const std::string& p = spg.PG;
        if (p == "1" || p == "-1") sys = "Triclinic";
        else if (p == "2" || p == "m" || p == "2/m") sys = "Monoclinic";
        else if (spg.Laue == "mmm") sys = "Orthorhombic";
        else if (spg.Laue == "4/m" || spg.Laue == "4/mmm") sys = "Tetragonal";
        else if (spg.Laue == "6/m" || spg.Laue == "6/mmm") sys = "Hexagonal";
        else if (spg.Laue == "m-3" || spg.Laue == "m-3m") sys = "Cubic";
        else if (!spg.Laue.empty()) sys = "Trigonal";
        spg.CrystalSys = sys;
    }
    // the row's symbol is the record's already unless blanks surround it
    const std::string_view bare = ftext::trim_right(ftext::skip_blanks(hall));
    if (spg.Hall != bare) spg.Hall.assign(bare);
    spg.gHall = spg.Hall;
    Complete_Lattice_Fields(spg);
    return true;
}

void finish_symbol(Space_Group_Type& spg) {
    Set_Wyckoff_Orbits(spg);
    lower_after_first(spg.SPG_Symb);
}

bool read_operator_list(const std::vector<std::string>& gen, int ngen, std::vector<Symmetry_Operator_Type>& ops) {
    ops.clear();
    int n = std::min<int>(ngen, static_cast<int>(gen.size()));
    for (int i = 0; i < n; ++i) {
        bool ok = false;
        Check_Generator_Text(gen[i], ok);
        if (!ok) return false;
        Symmetry_Operator_Type op = Read_Symmetry_Operator(gen[i]);
        if (Symmetry_Error_Flag) {  // checked text whose coefficients no generator may hold
            Set_Symmetry_Error(" Error in generators");
            return false;
        }
        ops.push_back(op);
    }
    return true;
}

// Case-blind equality of a table text with an upper-case key.
[[gnu::hot]] bool equal_upper(std::string_view text, std::string_view upper) {
    if (text.size() != upper.size()) return false;  // a shorter upper would be read past its end
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (c != upper[i]) return false;
    }
    return true;
}

// First settings rows (1-based) by symbol, upper-case Hall symbol and number.
// A table where its last fill wrote it is searched through the compiled index
// of the rows; a table elsewhere, or one whose row of a key no longer holds
// it, through an index of its own rows built on the thread that searches:
// rebuilt when the table has been refilled elsewhere or a row no longer holds
// its key. Those symbol tables are open-addressed slots of (hash, row): a
// row's text is compared in the table itself, so that building the index
// allocates nothing but its slots.
std::uint64_t text_hash(std::string_view s, bool upper) { return data::text_hash(s, upper); }

struct Row_Slots {
    struct Slot {
        std::uint64_t hash = 0;
        int row = 0;  // 0: empty
    };
    std::vector<Slot> slots;
    std::size_t mask = 0;

    void reset(std::size_t rows) {
        std::size_t n = 16;
        while (n < 2 * rows) n *= 2;
        slots.assign(n, Slot{});
        mask = n - 1;
    }
    // Keeps the first row of a key: later rows of the same text are never found.
    template <class Same>
    void insert(std::uint64_t h, int row, Same same_text) {
        std::size_t i = h & mask;
        for (; slots[i].row != 0; i = (i + 1) & mask)
            if (slots[i].hash == h && same_text(slots[i].row)) return;
        slots[i] = {h, row};
    }
    // The row of the key, 0 when none; `stale` when a row of that hash no
    // longer holds its key.
    template <class Match>
    int find(std::uint64_t h, Match match, bool& stale) const {
        for (std::size_t i = h & mask; slots[i].row != 0; i = (i + 1) & mask)
            if (slots[i].hash == h) {
                if (match(slots[i].row)) return slots[i].row;
                stale = true;
            }
        return 0;
    }
};

struct Settings_Index {
    const void* data = nullptr;
    std::size_t size = 0;
    Row_Slots by_hm, by_hall;
    std::array<int, 231> by_number{};
};

thread_local Settings_Index thread_index;
// The fill (address and count) of the table for which this thread found the
// compiled index stale: plain values, set up without a constructor.
thread_local const void* stale_data = nullptr;
thread_local unsigned stale_fill = 0;

Settings_Index& settings_index(bool rebuild = false) {
    Settings_Index& index = thread_index;
    const auto& t = SpaceGroup_Settings_Table;
    if (rebuild || index.data != static_cast<const void*>(t.data()) || index.size != t.size()) {
        index.by_hm.reset(t.size());
        index.by_hall.reset(t.size());
        index.by_number.fill(0);
        for (std::size_t r = 0; r < t.size(); ++r) {
            const int row = static_cast<int>(r) + 1;
            index.by_hm.insert(text_hash(t[r].HM, false), row,
                               [&](int k) { return t[static_cast<std::size_t>(k - 1)].HM == t[r].HM; });
            index.by_hall.insert(text_hash(t[r].Hall, true), row, [&](int k) {
                return equal_upper(t[static_cast<std::size_t>(k - 1)].Hall, Upper_Case(t[r].Hall));
            });
            // a number outside 1..230 would index outside by_number
            if (t[r].NumSpg >= 1 && t[r].NumSpg <= 230 && index.by_number[static_cast<std::size_t>(t[r].NumSpg)] == 0)
                index.by_number[static_cast<std::size_t>(t[r].NumSpg)] = row;
        }
        index.data = t.data();
        index.size = t.size();
    }
    return index;
}

// The table as its last fill wrote it, as far as the rows searched show.
[[gnu::hot]] bool compiled_index_holds() {
    const auto& t = SpaceGroup_Settings_Table;
    if (t.empty() || t.data() != data::settings_filled_at || t.size() != static_cast<std::size_t>(SpaceGroup_Settings_Rows))
        return false;
    return stale_data != data::settings_filled_at || stale_fill != data::settings_fills;
}

void compiled_index_is_stale() {
    stale_data = data::settings_filled_at;
    stale_fill = data::settings_fills;
}

enum class Row_Key { Hm, Hall };

// Row of the key among the compiled rows, 0 when none.
[[gnu::hot]] int compiled_row_of(bool hall, std::string_view key) {
    const std::uint16_t* slots = hall ? data::hall_index : data::hm_index;
    constexpr std::size_t mask = data::index_slots - 1;
    for (std::size_t i = data::text_hash(key, hall) & mask; slots[i] != 0; i = (i + 1) & mask) {
        const auto& r = data::setting_rows[slots[i] - 1];
        if (same_as_compiled(key, hall ? r.hall : r.hm, hall)) return slots[i];
    }
    return 0;
}

[[gnu::hot]] int row_of(Row_Key kind, std::string_view key) {
    const bool hall = kind == Row_Key::Hall;
    if (compiled_index_holds()) {
        const int row = compiled_row_of(hall, key);
        if (row == 0) return 0;
        const auto& r = SpaceGroup_Settings_Table[static_cast<std::size_t>(row - 1)];
        if (hall ? equal_upper(r.Hall, key) : r.HM == key) return row;
        compiled_index_is_stale();
    }
    const std::uint64_t h = text_hash(key, hall);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Settings_Index& index = settings_index(attempt > 0);
        bool stale = false;
        const int row = (hall ? index.by_hall : index.by_hm).find(h, [&](int k) {
            const auto& r = SpaceGroup_Settings_Table[static_cast<std::size_t>(k - 1)];
            return hall ? equal_upper(r.Hall, key) : r.HM == key;
        }, stale);
        if (row > 0 || !stale) return row;
    }
    return 0;
}

[[gnu::hot]] int row_of_number(long number) {
    if (compiled_index_holds()) {
        const int row = data::first_row_of_number[static_cast<std::size_t>(number)];
        if (row > 0 && SpaceGroup_Settings_Table[static_cast<std::size_t>(row - 1)].NumSpg == number) return row;
        compiled_index_is_stale();
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int row = settings_index(attempt > 0).by_number[static_cast<std::size_t>(number)];
        if (row == 0) return 0;
        if (SpaceGroup_Settings_Table[static_cast<std::size_t>(row - 1)].NumSpg == number) return row;
    }
    return 0;
}

}  // namespace

// Operator texts and Wyckoff orbits of one settings row, written from a record
// built afresh from the row's Hall symbol the first time a record asks.
struct Deferred_Setting_Data {
    int row = 0;                    // 0: a compiled row's entry (the row by its place)
    std::string hm, hall;           // the row's symbols when the entry was made
    std::once_flag texts_once, orbits_once;
    std::vector<std::string> texts;
    Wyckoff_Type orbits;
};

namespace {

// Entries of the compiled rows, for rows that hold the compiled symbols while
// the Wyckoff table is where its last fill wrote it.
// (clang 14 cannot evaluate the constexpr std::string constructor of libstdc++ 12: there
// the array is initialised before main, which no caller precedes.)
#if defined(__clang__) && __clang_major__ < 15
Deferred_Setting_Data compiled_entries[SpaceGroup_Settings_Rows];
#else
constinit Deferred_Setting_Data compiled_entries[SpaceGroup_Settings_Rows];
#endif

// The operators, texts and the symbols that the orbit look-up takes, from
// the row as it was when the entry was made (not from the table now).
Space_Group_Type record_of(const Deferred_Setting_Data& d) {
    const Error_State_Guard keep(Symmetry_Error_Flag, Symmetry_Error_Message);
    std::string_view hm = d.hm, hall = d.hall;
    int compiled_row = 0;
    if (d.row == 0) {
        compiled_row = static_cast<int>(&d - compiled_entries) + 1;
        hm = data::setting_rows[compiled_row - 1].hm;
        hall = data::setting_rows[compiled_row - 1].hall;
    }
    Space_Group_Type g;
    Exact_Hall_Generators hg;
    if (compiled_row > 0 && Tabulated_Group_Of_Row(compiled_row, g)) Set_Operator_Texts(g);
    else if (hall_generators(hall, hg)) Exact_Group_From_Generators(generators_of(hg), g, true);
    g.SPG_Symb = hm;
    g.Hall = hall;
    return g;
}

// One entry per row of a table other than the compiled one, made under a
// lock; entries of a table since refilled or changed stay alive for the
// records that point to them.
struct Deferred_Registry {
    std::mutex lock;
    const void* settings = nullptr;
    const void* wyckoff = nullptr;
    std::size_t nsettings = 0, nwyckoff = 0;
    std::vector<std::unique_ptr<Deferred_Setting_Data>> rows, retired;
};

// `compiled_symbols`: the row is known to hold its compiled symbols.
[[gnu::hot]] const Deferred_Setting_Data* deferred_data(int row, bool compiled_symbols = false) {
    const auto& st = SpaceGroup_Settings_Table;
    const auto& wt = Wyckoff_Orbit_Table;
    if (row < 1 || row > static_cast<int>(st.size())) return nullptr;
    const auto& r = st[static_cast<std::size_t>(row - 1)];
    if (row <= SpaceGroup_Settings_Rows && !wt.empty() && wt.data() == data::wyckoff_filled_at &&
        wt.size() == static_cast<std::size_t>(Wyckoff_Orbit_Rows)) {
        const auto& c = data::setting_rows[row - 1];
        if (compiled_symbols || (same_as_compiled(r.HM, c.hm) && same_as_compiled(r.Hall, c.hall)))
            return &compiled_entries[row - 1];
    }
    static Deferred_Registry reg;
    const std::lock_guard<std::mutex> one(reg.lock);
    if (reg.settings != static_cast<const void*>(st.data()) || reg.nsettings != st.size() ||
        reg.wyckoff != static_cast<const void*>(wt.data()) || reg.nwyckoff != wt.size()) {
        for (auto& e : reg.rows)
            if (e) reg.retired.push_back(std::move(e));
        reg.rows.clear();
        reg.rows.resize(st.size());
        reg.settings = st.data();
        reg.nsettings = st.size();
        reg.wyckoff = wt.data();
        reg.nwyckoff = wt.size();
    }
    auto& e = reg.rows[static_cast<std::size_t>(row - 1)];
    if (!e || e->hm != r.HM || e->hall != r.Hall) {
        if (e) reg.retired.push_back(std::move(e));
        e = std::make_unique<Deferred_Setting_Data>();
        e->row = row;
        e->hm = r.HM;
        e->hall = r.Hall;
    }
    return e.get();
}

// Texts and orbits of a tabulated setting are read from the shared data `d`
// of its row (none: written into the record).
[[gnu::hot]] void defer_texts_and_orbits(Space_Group_Type& spg, const Deferred_Setting_Data* d) {
    if (!d) {
        Set_Operator_Texts(spg);
        Set_Wyckoff_Orbits(spg);
        return;
    }
    spg.SymopSymb.Defer(d);
    spg.Wyckoff.Num_Orbit.Defer(d);
    spg.Wyckoff.Orbit.Defer(d);
}

using record_texts::put;

// "aP", "mC", "hR", ... of a settings row's number, lattice letter and
// setting code, in static storage (blank for a number outside 1..230).
constexpr char lattice_letters[] = "PABCIRFZ";
constexpr auto lattice_symbols = [] {
    std::array<std::array<std::array<char, 2>, 8>, 6> t{};
    constexpr char families[] = "amothc";
    for (int f = 0; f < 6; ++f)
        for (int l = 0; l < 8; ++l) t[static_cast<std::size_t>(f)][static_cast<std::size_t>(l)] = {families[f], lattice_letters[l]};
    return t;
}();

[[gnu::hot]] std::string_view lattice_symbol_of(int number, std::string_view letter, bool rhombohedral_axes) {
    int fam = -1;
    if (number >= 1 && number <= 2) fam = 0;
    else if (number >= 3 && number <= 15) fam = 1;
    else if (number >= 16 && number <= 74) fam = 2;
    else if (number >= 75 && number <= 142) fam = 3;
    else if (number >= 143 && number <= 194) fam = 4;
    else if (number >= 195 && number <= 230) fam = 5;
    if (fam < 0) return {};
    const auto& row = lattice_symbols[static_cast<std::size_t>(fam)];
    if (fam == 4 && rhombohedral_axes) return {row[5].data(), 2};  // primitive cell of an hR lattice
    // the stored closures give one of the eight letters
    for (std::size_t l = 0; l < 8 && letter.size() == 1; ++l)
        if (lattice_letters[l] == letter[0]) return {row[l].data(), 2};
    return {};
}

// k/24 as the division gives it, from a table over a box's usual range.
constexpr std::array<float, 49> asu_fractions = [] {
    std::array<float, 49> v{};
    for (int k = 0; k <= 48; ++k) v[static_cast<std::size_t>(k)] = static_cast<float>(k) / 24.0f;
    return v;
}();

[[gnu::hot]] float twenty_fourths(int k) {
    return k >= 0 && k <= 48 ? asu_fractions[static_cast<std::size_t>(k)] : static_cast<float>(k) / 24.0f;
}

// The Hermann-Mauguin symbol as the record spells it: lower case after the
// lattice letter.
[[gnu::hot]] void put_symbol(std::string& field, std::string_view hm) {
    bool same = field.size() == hm.size();
    for (std::size_t i = 0; same && i < hm.size(); ++i) {
        char c = hm[i];
        if (i > 0 && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        same = field[i] == c;
    }
    if (same) return;
    field.assign(hm);
    lower_after_first(field);
}

// The record of settings row `row` (1-based, in range), built from the row's
// Hall symbol; false when that symbol is not readable. A row that holds its
// compiled Hall symbol and classes takes the stored closure, written over the
// record's fields in place (every field, so no reset first); any other goes
// through the general construction.
[[gnu::hot]] bool build_tabulated(int row, Space_Group_Type& spg, bool compiled_hm = false) {
    const auto& r = SpaceGroup_Settings_Table[static_cast<std::size_t>(row - 1)];
    const bool compiled_hall = row <= SpaceGroup_Settings_Rows && same_as_compiled(r.Hall, data::setting_rows[row - 1].hall);
    const Deferred_Setting_Data* d =
        deferred_data(row, compiled_hall && (compiled_hm || same_as_compiled(r.HM, data::setting_rows[row - 1].hm)));
    if (d && compiled_hall && r.Laue >= 1 && r.Laue <= 16 && r.Pg >= 1 && r.Pg <= 41 && Tabulated_Group_Of_Row(row, spg)) {
        const std::string_view system = Crystal_System_Text(r.NumSpg);
        const bool rhombohedral_axes = r.Info.size() == 1 && r.Info[0] == 'R';
        spg.NumSpg = r.NumSpg;
        put_symbol(spg.SPG_Symb, r.HM);
        put(spg.Hall, r.Hall);
        put(spg.gHall, r.Hall);
        put(spg.CrystalSys, system);
        put(spg.Laue, Laue_Class_List[static_cast<std::size_t>(r.Laue - 1)]);
        put(spg.PG, Point_Group_List[static_cast<std::size_t>(r.Pg - 1)]);
        put(spg.Info, r.Info);
        put(spg.SG_setting, "IT (Generated from Hall symbol)");
        // trigonal and hexagonal on hexagonal axes ("-3 R" and "-3m R" are Laue classes 6 and 7)
        spg.Hexa = r.NumSpg >= 143 && r.NumSpg <= 194 && !rhombohedral_axes && r.Laue != 6 && r.Laue != 7;
        put(spg.SPG_latsy, lattice_symbol_of(r.NumSpg, spg.SPG_lat, rhombohedral_axes));
        for (int i = 0; i < 3; ++i) {
            spg.R_Asym_Unit[i][0] = twenty_fourths(r.Asu[i]);
            spg.R_Asym_Unit[i][1] = twenty_fourths(r.Asu[i + 3]);
        }
        defer_texts_and_orbits(spg, d);
        return true;
    }
    Init_SpaceGroup(spg);
    if (!build_from_hall(r.Hall, row, spg, false)) return false;
    spg.SG_setting = "IT (Generated from Hall symbol)";
    defer_texts_and_orbits(spg, d);
    lower_after_first(spg.SPG_Symb);
    return true;
}

}  // namespace

void Set_Wyckoff_Orbits(Space_Group_Type& spg) {
    spg.Wyckoff = Wyckoff_Type{};
    if (ftext::adjustl(spg.SPG_Symb).empty()) return;
    if (Wyckoff_Orbit_Table.empty()) Fill_Wyckoff_Orbit_Table();
    std::string key = spg.SPG_Symb.substr(0, 12);
    while (!key.empty() && key.back() == ' ') key.pop_back();  // back() of an empty key would read before it
    const Wyckoff_Orbit_Record* row = nullptr;
    for (const auto& w : Wyckoff_Orbit_Table)
        if (w.HM == key) {
            row = &w;
            break;
        }
    // a setting without a row of its own ("P 1 2 1", "P M 3") has no orbits
    if (!row) return;
    const Error_State_Guard keep(Symmetry_Error_Flag, Symmetry_Error_Message);
    // more orbits than the slots held would write past Orbit
    spg.Wyckoff.Num_Orbit = std::min(row->Norb, Max_Wyckoff_Orbits);
    for (int k = 0; k < spg.Wyckoff.Num_Orbit; ++k) {
        Wyckoff_Position_Type& wp = spg.Wyckoff.Orbit[k];
        wp.Site = std::string(1, static_cast<char>('a' + k));
        std::string text = ftext::adjustl(row->Str_Orbit[k]);
        if (text.empty()) continue;
        Mat3i w{};
        Vec3 wt{};
        Read_Symmetry_Operator(text, w, wt);
        wp.Str_Orig = text;
        wp.Str_Orbit.push_back(text);
        // positions kept so far, compared as (matrix, reduced translation):
        // the same test as comparing their canonical texts
        std::vector<std::pair<Mat3i, Vec3>> kept{{w, Reduce_Translation(wt)}};
        auto same = [](const std::pair<Mat3i, Vec3>& a, const Mat3i& m, const Vec3& t) {
            if (a.first != m) return false;
            for (int i = 0; i < 3; ++i)
                if (std::fabs(a.second[i] - t[i]) > 2.0e-5f) return false;
            return true;
        };
        for (const auto& op : spg.SymOp) {
            Mat3i rw = Rotation_Product(op.Rot, w);
            Vec3 t{};
            for (int i = 0; i < 3; ++i)
                t[i] = static_cast<float>(op.Rot[i][0]) * wt[0] + static_cast<float>(op.Rot[i][1]) * wt[1] +
                       static_cast<float>(op.Rot[i][2]) * wt[2] + op.Tr[i];
            bool known = false;
            for (const auto& c : spg.Latt_trans) {
                Vec3 tc = Reduce_Translation(Vec3{t[0] + c[0], t[1] + c[1], t[2] + c[2]});
                for (const auto& e : kept)
                    if (same(e, rw, tc)) known = true;
                if (known) break;
            }
            if (!known) {
                Vec3 tr = Reduce_Translation(t);
                kept.emplace_back(rw, tr);
                Mat3 rr{};
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) rr[i][j] = static_cast<float>(rw[i][j]);
                wp.Str_Orbit.push_back(Matrix_To_Text(rr, tr));
            }
        }
        wp.Norb = static_cast<int>(wp.Str_Orbit.size());
        wp.Multp = wp.Norb * std::max(spg.NumLat, 1);
    }
}

namespace {
// The writing of deferred data goes through the module's error state (kept as
// it was): one setting at a time, so that records read on several threads do
// not meet there.
std::mutex deferred_writing;
}  // namespace

const std::vector<std::string>& Deferred_Operator_Texts(const Deferred_Setting_Data& data) {
    auto& d = const_cast<Deferred_Setting_Data&>(data);
    std::call_once(d.texts_once, [&d] {
        const std::lock_guard<std::mutex> one(deferred_writing);
        d.texts = record_of(d).SymopSymb.view();
    });
    return d.texts;
}

const Wyckoff_Type& Deferred_Wyckoff_Orbits(const Deferred_Setting_Data& data) {
    auto& d = const_cast<Deferred_Setting_Data&>(data);
    std::call_once(d.orbits_once, [&d] {
        const std::lock_guard<std::mutex> one(deferred_writing);
        Space_Group_Type g = record_of(d);
        Set_Wyckoff_Orbits(g);
        d.orbits = g.Wyckoff;
    });
    return d.orbits;
}

namespace {

// From generators ("GEN") or the group's operators ("FIX").
void build_from_operator_texts(const std::string& text, Space_Group_Type& spg, const std::vector<std::string>& gen,
                               int ngen, std::string_view md) {
    Init_SpaceGroup(spg);
    if (gen.empty() || ngen < 0) {
        Set_Symmetry_Error(md == "GEN" ? " Generators should be provided in GEN calling Set_SpaceGroup"
                                       : " Generators should be provided if FIX option is Used");
        return;
    }
    std::vector<Symmetry_Operator_Type> ops;
    if (!read_operator_list(gen, ngen, ops)) return;
    spg.SymOp = ops;
    spg.Multip = static_cast<int>(ops.size());
    SpaceGroup_From_Generators(spg);
    if (Symmetry_Error_Flag) return;
    if (spg.NumSpg > 0) {
        spg.SG_setting = md == "GEN" ? "Generated from user-given generators" : "Generated from user-given operators";
        Set_Wyckoff_Orbits(spg);
        lower_after_first(spg.SPG_Symb);
    }
    if (md == "FIX" && !text.empty()) spg.SPG_Symb = text;
}

// From the generator table's row of a number or symbol ("ITC").
void build_from_generator_table(const std::string& text, Space_Group_Type& spg) {
    Init_SpaceGroup(spg);
    long number = 0;
    if (single_number(text, number) && (number < 1 || number > 230)) {
        Set_Symmetry_Error(" The number of the space group should be in the interval [1,230]");
        return;
    }
    std::string gens;
    const std::string key = ftext::pad(Upper_Case(text), 20);
    Lookup_Generators(key, gens, 130);
    if (Symmetry_Tables_Error_Flag) {
        Set_Symmetry_Error(" Error in the symbol or number of the space group: " + text);
        return;
    }
    std::vector<std::string> texts;
    std::size_t b = 0;
    while (b <= gens.size()) {
        std::size_t c = gens.find(';', b);
        std::string part = ftext::adjustl(gens.substr(b, c == std::string::npos ? std::string::npos : c - b));
        if (!part.empty()) texts.push_back(part);
        if (c == std::string::npos) break;
        b = c + 1;
    }
    std::vector<Symmetry_Operator_Type> ops;
    if (!read_operator_list(texts, static_cast<int>(texts.size()), ops)) return;
    spg.SymOp = ops;
    spg.Multip = static_cast<int>(ops.size());
    SpaceGroup_From_Generators(spg);
    if (Symmetry_Error_Flag) return;
    spg.SG_setting = "IT (Generated from generators)";
    finish_symbol(spg);
}

// The settings row of a symbol given without mode that is not found as
// written: Laue-class spellings, a setting code after a colon, a Hall symbol.
int row_of_other_spelling(std::string_view hm, std::string_view utext) {
    int row = 0;
    // Laue-class symbols written "m - 3 m" or "-3 m": the tabulated forms
    std::string alt(hm);
    for (std::size_t p; (p = alt.find("- ")) != std::string::npos;) alt.erase(p + 1, 1);
    if (alt.size() == 6 && alt.compare(1, 5, " -3 M") == 0) alt += " 1";
    if (alt != hm) row = row_of(Row_Key::Hm, alt);
    if (!row) {
        // A setting written as symbol plus its setting code ("R -3 m:H", "F d -3 m :2")
        // names the row whose symbol carries no suffix and whose code is that text.
        const std::size_t colon = utext.find(':');
        if (colon != std::string_view::npos) {
            const std::string base(ftext::trim_right(ftext::adjustl(utext.substr(0, colon))));
            const std::string code(ftext::trim_right(ftext::adjustl(utext.substr(colon + 1))));
            // The code written after a blank ("P n n n :1") names the row of "P n n n:1".
            const std::string joined = base + ":" + code;
            if (!code.empty() && joined.size() <= 12 && joined != utext) row = row_of(Row_Key::Hm, joined);
            for (std::size_t r = 0; r < SpaceGroup_Settings_Table.size() && !row && !code.empty(); ++r)
                if (SpaceGroup_Settings_Table[r].HM == base && Upper_Case(SpaceGroup_Settings_Table[r].Info) == code)
                    row = static_cast<int>(r) + 1;
            // A number with the setting code ("129:1", "166:R", "5:c1"): the row of that
            // number and code.
            long number = 0;
            if (!row && !code.empty() && single_number(base, number) && number >= 1 && number <= 230)
                for (std::size_t r = 0; r < SpaceGroup_Settings_Table.size() && !row; ++r)
                    if (SpaceGroup_Settings_Table[r].NumSpg == number &&
                        Upper_Case(SpaceGroup_Settings_Table[r].Info) == code)
                        row = static_cast<int>(r) + 1;
        }
    }
    if (!row) row = row_of(Row_Key::Hall, ftext::trim_right(utext.substr(0, 16)));
    return row;
}

// The settings row of a Hermann-Mauguin symbol written without blanks ("PBCA",
// "P21/C", "FD-3M", "P63/MMC", "I41/AMD", "R-3C:H"; upper case, subscripts also as
// "P4_2/MNM" or "P6(3)/MMC"): the spaced spellings that the text can be cut into are
// looked up as the spaced symbol would be, so that a compact symbol names the setting
// that its spaced form names. 0 when none is a tabulated symbol.
int row_of_compact_symbol(std::string_view utext) {
    if (utext.empty() || utext.size() > 24 || utext.find(' ') != std::string_view::npos) return 0;
    if (std::string_view("PABCFIR").find(utext[0]) == std::string_view::npos) return 0;
    const std::size_t colon = utext.find(':');
    const std::string_view code = colon == std::string_view::npos ? std::string_view{} : utext.substr(colon);
    std::string body;
    for (char c : utext.substr(1, colon == std::string_view::npos ? std::string_view::npos : colon - 1))
        if (c != '_' && c != '(' && c != ')') body += c;
    if (body.empty()) return 0;
    // Parts: an axis ("2", "-4", "21", "42", "2/M", "63/M") or a plane letter.
    auto is_plane = [](char c) { return std::string_view("MABCNDE").find(c) != std::string_view::npos; };
    int found = 0;
    std::vector<std::string> parts;
    std::function<void(std::size_t)> cut = [&](std::size_t i) {
        if (found || parts.size() > 3) return;
        if (i == body.size()) {
            std::string spaced(1, utext[0]);
            for (const std::string& p : parts) spaced += " " + p;
            const std::string with_code = spaced + std::string(code);
            const std::string_view hm = ftext::trim_right(std::string_view(with_code).substr(0, std::min<std::size_t>(12, with_code.size())));
            int row = row_of(Row_Key::Hm, hm);
            if (!row) row = row_of_other_spelling(hm, with_code);
            found = row;
            return;
        }
        const char c = body[i];
        if (is_plane(c)) {
            parts.emplace_back(1, c);
            cut(i + 1);
            parts.pop_back();
            return;
        }
        std::size_t j = i;
        const bool bar = c == '-';
        if (bar) ++j;
        if (j >= body.size() || !(body[j] == '1' || body[j] == '2' || body[j] == '3' || body[j] == '4' || body[j] == '6'))
            return;
        const char n = body[j];
        std::vector<std::size_t> ends{j + 1};
        // A screw component is a digit below the order of the axis (21, 31, 32, 41..43, 61..65).
        if (!bar && j + 1 < body.size() && body[j + 1] >= '1' && body[j + 1] < n) ends.push_back(j + 2);
        for (std::size_t e : ends) {
            std::string axis(body.substr(i, e - i));
            parts.push_back(axis);
            cut(e);
            parts.pop_back();
            if (found) return;
            if (!bar && e + 1 < body.size() && body[e] == '/' && is_plane(body[e + 1])) {
                parts.push_back(axis + "/" + body[e + 1]);
                cut(e + 2);
                parts.pop_back();
                if (found) return;
            }
        }
    };
    cut(0);
    return found;
}

// A symbol without mode that is, in any case, the Hermann-Mauguin symbol of
// a compiled row that the table holds as compiled: that row (the general
// look-up finds the same), else 0.
[[gnu::hot]] int compiled_symbol_row(std::string_view text) {
    if (!compiled_index_holds()) return 0;
    const std::string_view key = ftext::trim_right(text.substr(0, 12));
    if (key.empty()) return 0;
    constexpr std::size_t mask = data::index_slots - 1;
    for (std::size_t i = data::text_hash(key, true) & mask; data::hm_index[i] != 0; i = (i + 1) & mask) {
        const int row = data::hm_index[i];
        const char* c = data::setting_rows[row - 1].hm;
        std::size_t k = 0;
        for (; k < key.size(); ++k) {
            char ch = key[k];
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
            if (c[k] == '\0' || c[k] != ch) break;
        }
        if (k != key.size() || c[k] != '\0') continue;
        return same_as_compiled(SpaceGroup_Settings_Table[static_cast<std::size_t>(row - 1)].HM, c) ? row : 0;
    }
    return 0;
}

// The last setting of this thread built twice in a row from the same symbol
// text (no mode): a later build of it from that text, while its row, the
// tables and the tolerance are as they were, is the stored record written
// over the record where the two differ, so that a record that holds it
// already costs the comparisons only.
struct Repeated_Build {
    std::array<char, 24> key{};
    std::size_t key_size = 0;
    int row = 0;
    const void* settings = nullptr;
    const void* wyckoff = nullptr;
    std::size_t nwyckoff = 0;
    const void* wyckoff_filled = nullptr;
    float epsilon = 0.0f;
    const Deferred_Setting_Data* deferred = nullptr;
    SpaceGroup_Setting_Record source;
    Space_Group_Type record;
    bool error_flag = false;  // the error state that the build left
    std::string error_message;
};

// Plain values (no set-up on first use): the last row built by symbol text,
// and the stored build once there is one.
thread_local int last_built_row = 0;
thread_local std::array<char, 24> last_built_key{};
thread_local std::size_t last_built_key_size = 0;
thread_local Repeated_Build* repeated = nullptr;
thread_local std::unique_ptr<Repeated_Build> repeated_owner;

[[gnu::hot]] bool same_row(const SpaceGroup_Setting_Record& a, const SpaceGroup_Setting_Record& b) {
    return a.NumSpg == b.NumSpg && a.Laue == b.Laue && a.Pg == b.Pg &&
           record_texts::same_bytes(a.Asu.data(), b.Asu.data(), sizeof a.Asu) && record_texts::holds(a.HM, b.HM) &&
           record_texts::holds(a.Hall, b.Hall) && record_texts::holds(a.Info, b.Info);
}

[[gnu::hot, gnu::noinline]] bool build_repeated(std::string_view symbol, Space_Group_Type& spg) {
    const Repeated_Build* m = repeated;
    if (!m || m->key_size != symbol.size() || !record_texts::same_bytes(m->key.data(), symbol.data(), symbol.size()))
        return false;
    const auto& st = SpaceGroup_Settings_Table;
    const auto& wt = Wyckoff_Orbit_Table;
    // the compiled index holding implies the size of the table
    if (st.data() != m->settings || wt.data() != m->wyckoff || wt.size() != m->nwyckoff ||
        data::wyckoff_filled_at != m->wyckoff_filled || Math_Epsilon != m->epsilon || !compiled_index_holds() ||
        !same_row(st[static_cast<std::size_t>(m->row - 1)], m->source))
        return false;
    const Space_Group_Type& s = m->record;
    spg.NumSpg = s.NumSpg;
    record_texts::put_copy(spg.SPG_Symb, s.SPG_Symb);
    record_texts::put_copy(spg.Hall, s.Hall);
    record_texts::put_copy(spg.gHall, s.gHall);
    record_texts::put_copy(spg.CrystalSys, s.CrystalSys);
    record_texts::put_copy(spg.Laue, s.Laue);
    record_texts::put_copy(spg.PG, s.PG);
    record_texts::put_copy(spg.Info, s.Info);
    record_texts::put_copy(spg.SG_setting, s.SG_setting);
    spg.Hexa = s.Hexa;
    record_texts::put_copy(spg.SPG_lat, s.SPG_lat);
    record_texts::put_copy(spg.SPG_latsy, s.SPG_latsy);
    spg.NumLat = s.NumLat;
    if (spg.Latt_trans.size() != s.Latt_trans.size() ||
        !record_texts::same_bytes(spg.Latt_trans.data(), s.Latt_trans.data(), s.Latt_trans.size() * sizeof(Vec3)))
        spg.Latt_trans = s.Latt_trans;
    record_texts::put_copy(spg.Bravais, s.Bravais);
    record_texts::put_copy(spg.Centre, s.Centre);
    spg.Centred = s.Centred;
    spg.Centre_coord = s.Centre_coord;
    spg.NumOps = s.NumOps;
    spg.Multip = s.Multip;
    spg.Num_gen = s.Num_gen;
    if (spg.SymOp.size() != s.SymOp.size() ||
        !record_texts::same_bytes(spg.SymOp.data(), s.SymOp.data(), s.SymOp.size() * sizeof(Symmetry_Operator_Type)))
        spg.SymOp = s.SymOp;
    spg.SymopSymb.Defer(m->deferred);
    spg.Wyckoff.Num_Orbit.Defer(m->deferred);
    spg.Wyckoff.Orbit.Defer(m->deferred);
    spg.R_Asym_Unit = s.R_Asym_Unit;
    if (m->error_flag) {
        Symmetry_Error_Flag = true;
        Symmetry_Error_Message = m->error_message;
    }
    return true;
}

// After a build of `row` from `symbol` by the compiled index: the second in a
// row is stored.
void note_build(std::string_view symbol, int row, const Space_Group_Type& spg) {
    if (symbol.size() > last_built_key.size()) return;  // a longer symbol would be copied past last_built_key
    const bool again = last_built_row == row && last_built_key_size == symbol.size() &&
                       record_texts::same_bytes(last_built_key.data(), symbol.data(), symbol.size());
    if (!again) {
        last_built_row = row;
        last_built_key_size = symbol.size();
        record_texts::copy_bytes(last_built_key.data(), symbol.data(), symbol.size());
        return;
    }
    if (!repeated_owner) repeated_owner = std::make_unique<Repeated_Build>();
    Repeated_Build& m = *repeated_owner;
    const auto& st = SpaceGroup_Settings_Table;
    const auto& wt = Wyckoff_Orbit_Table;
    m.key = last_built_key;
    m.key_size = last_built_key_size;
    m.row = row;
    m.settings = st.data();
    m.wyckoff = wt.data();
    m.nwyckoff = wt.size();
    m.wyckoff_filled = data::wyckoff_filled_at;
    m.epsilon = Math_Epsilon;
    m.deferred = deferred_data(row);
    m.source = st[static_cast<std::size_t>(row - 1)];
    m.record = spg;
    m.error_flag = Symmetry_Error_Flag;
    m.error_message = Symmetry_Error_Message;
    repeated = &m;
}

// The no-mode build of a compiled row's symbol; false leaves the rest to the
// general construction.
[[gnu::noinline]] bool build_by_compiled_symbol(std::string_view symbol, Space_Group_Type& spg) {
    const int row = compiled_symbol_row(ftext::skip_blanks(symbol));
    if (row <= 0 || !build_tabulated(row, spg, true)) return false;
    note_build(symbol, row, spg);
    return true;
}

}  // namespace

namespace {

// The tables are filled and the error state reset; the build by a symbol of
// a compiled row has been tried when there is no mode. The record is reset
// only where the build does not write every field itself (a tabulated
// setting writes all of them over what the record held).
void build_general(std::string_view symbol, Space_Group_Type& spg, const std::vector<std::string>& gen, int ngen,
                   std::string_view mode, std::string_view force_hall) {
    const Upper_Symbol mode_code(ftext::trim_right(ftext::skip_blanks(mode)).substr(0, 3));
    std::string_view md = mode_code.view();
    // "y" marks the symbol as a Hall symbol; "f_hall" asks for a table
    // symbol to be built from its row's Hall symbol, which is always done
    const std::string_view fh = ftext::trim_right(ftext::skip_blanks(force_hall));
    if ((fh == "Y" || fh == "y") && md.empty()) md = "HAL";
    const std::string_view text = ftext::trim_right(ftext::skip_blanks(symbol));

    if (md == "GEN" || md == "FIX") {
        build_from_operator_texts(std::string(text), spg, gen, ngen, md);
        return;
    }
    if (md == "ITC") {
        build_from_generator_table(std::string(text), spg);
        return;
    }

    const Upper_Symbol upper(text);
    const std::string_view utext = upper.view();
    if (md == "HAL") {
        const int row = row_of(Row_Key::Hall, utext);
        // the row's own spelling gives the row's record
        if (row > 0 && text == SpaceGroup_Settings_Table[static_cast<std::size_t>(row - 1)].Hall &&
            build_tabulated(row, spg))
            return;
        // a tabulated Hall symbol in any case gives the row's operators
        Init_SpaceGroup(spg);
        if (!build_from_hall(text, row, spg, row <= 0)) {
            Init_SpaceGroup(spg);
            Set_Symmetry_Error(" => the HM symbol or the number is incorrect ");
            return;
        }
        spg.SG_setting = "IT (Generated from Hall symbol)";
        if (row > 0) {
            defer_texts_and_orbits(spg, deferred_data(row));
            lower_after_first(spg.SPG_Symb);
        } else {
            finish_symbol(spg);
        }
        return;
    }

    if (text.empty()) {
        Init_SpaceGroup(spg);
        Set_Symmetry_Error(" => the HM symbol or the number is incorrect ");
        return;
    }
    long number = 0;
    int row = 0;
    if (single_number(text, number)) {
        if (number < 1 || number > 230) {
            Init_SpaceGroup(spg);
            Set_Symmetry_Error(" Number of Space Group out of limits");
            return;
        }
        row = row_of_number(number);
    } else {
        const std::string_view hm = ftext::trim_right(utext.substr(0, 12));
        row = row_of(Row_Key::Hm, hm);
        if (!row) row = row_of_other_spelling(hm, utext);
    }
    bool ok = false;
    if (row > 0) {
        ok = build_tabulated(row, spg);
    } else {
        Init_SpaceGroup(spg);
        ok = build_from_hall(text, 0, spg, true);
        // Not a Hall symbol either: a Hermann-Mauguin symbol written without blanks.
        if (!ok && (row = row_of_compact_symbol(utext)) > 0) {
            Reset_Symmetry_Error();
            ok = build_tabulated(row, spg);
        }
    }
    if (!ok) {
        Init_SpaceGroup(spg);
        Set_Symmetry_Error(" => the HM symbol or the number is incorrect ");
        return;
    }
    if (row > 0) return;
    spg.SG_setting = "IT (Generated from Hall symbol)";
    finish_symbol(spg);
}

// the fills rewrite identical rows: only an absent table needs one
void fill_absent_tables() {
    if (SpaceGroup_Settings_Table.empty()) Fill_SpaceGroup_Settings_Table();
    if (Wyckoff_Orbit_Table.empty()) Fill_Wyckoff_Orbit_Table();
}

}  // namespace

[[gnu::hot]] void Set_SpaceGroup(std::string_view symbol, Space_Group_Type& spg, const std::vector<std::string>& gen, int ngen,
                    std::string_view mode, std::string_view force_hall) {
    Reset_Symmetry_Error();
    fill_absent_tables();
    if (mode.empty() && force_hall.empty() && (build_repeated(symbol, spg) || build_by_compiled_symbol(symbol, spg)))
        return;
    build_general(symbol, spg, gen, ngen, mode, force_hall);
}

[[gnu::hot]] void Set_SpaceGroup(std::string_view symbol, Space_Group_Type& spg) {
    Symmetry_Error_Flag = false;  // the error reset, in line
    Symmetry_Error_Message.clear();
    fill_absent_tables();
    if (build_repeated(symbol, spg) || build_by_compiled_symbol(symbol, spg)) return;
    build_general(symbol, spg, {}, 0, "", "");
}

[[gnu::hot]] void Set_SpaceGroup(std::string_view symbol, Space_Group_Type& spg, std::string_view mode) {
    Set_SpaceGroup(symbol, spg, {}, 0, mode);
}

}  // namespace odx
