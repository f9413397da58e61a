#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "bondvalence/bv_tables.h"

namespace odx {
namespace {

int find_row(const std::vector<BVS_Parameter_Type>& t, const std::string& code) {
    for (std::size_t r = 0; r < t.size(); ++r)
        if (t[r].Cation_Code == code) return static_cast<int>(r) + 1;
    return 0;
}

TEST(BondValenceTables, AnionCodesInTheirFixedOrder) {
    std::string joined;
    for (auto c : BV_Anion_Codes) joined += std::string(c) + std::string(4 - c.size(), ' ');
    EXPECT_EQ(joined, "O-2 F-1 CL-1BR-1I-1 S-2 SE-2TE-2N-3 P-3 AS-3H-1 O-1 SE-1");
    EXPECT_EQ(BV_Anion_Position("O-2 "), 0);
    EXPECT_EQ(BV_Anion_Position("SE-1"), 13);
    EXPECT_EQ(BV_Anion_Position("OX-2"), -1);
    EXPECT_EQ(BV_Reference_Texts[0], "Unknown");
}

TEST(BondValenceTables, FillTwiceAndRemoveAreIdempotent) {
    Remove_BVS_Parameter_Table();
    Remove_BVS_Parameter_Table();
    EXPECT_FALSE(BVS_Parameter_Table_Allocated());
    Fill_BVS_Parameter_Table();
    auto first = BVS_Parameter_Table;
    Fill_BVS_Parameter_Table();
    ASSERT_EQ(BVS_Parameter_Table.size(), 247u);
    for (std::size_t r = 0; r < first.size(); ++r) {
        EXPECT_EQ(first[r].Cation_Code, BVS_Parameter_Table[r].Cation_Code);
        EXPECT_EQ(first[r].d0, BVS_Parameter_Table[r].d0);
    }
    Remove_BVS_Parameter_Table();
    EXPECT_FALSE(BVS_Parameter_Table_Allocated());
}

TEST(BondValenceTables, PublishedBondValenceRows) {
    Fill_BVS_Parameter_Table();
    const auto& t = BVS_Parameter_Table;
    EXPECT_EQ(find_row(t, "CF+3"), 38);  // row 43 repeats the key and is never reached
    EXPECT_EQ(t[42].Cation_Code, "CF+3");
    EXPECT_EQ(t[37].d0[3], 2.55f);
    EXPECT_EQ(t[37].B0[3], 0.40f);
    EXPECT_EQ(t[37].Reference_Index[3], 16);
    const int fe3 = find_row(t, "FE+3");
    ASSERT_EQ(fe3, 72);
    EXPECT_EQ(t[fe3 - 1].d0[0], 1.759f);
    EXPECT_EQ(t[fe3 - 1].Reference_Index[0], 1);
    EXPECT_EQ(t[fe3 - 1].d0[8], 1.815f);
    EXPECT_EQ(t[fe3 - 1].d0[1], 1.679f);
    EXPECT_EQ(t[fe3 - 1].d0[4], 0.0f);  // FE+3 with I-1 is empty
    EXPECT_EQ(t[fe3 - 1].B0[4], 0.37f);
    EXPECT_EQ(t[fe3 - 1].Reference_Index[4], 0);
    EXPECT_NE(find_row(t, "FE+9"), fe3);
    EXPECT_EQ(t[find_row(t, "H+1") - 1].B0[0], 0.94f);
    EXPECT_EQ(t[find_row(t, "U+2") - 1].d0[12], 2.08f);
    EXPECT_EQ(t[find_row(t, "GA+1") - 1].d0[13], 2.55f);
    EXPECT_EQ(t[246].Cation_Code, "ZR+4");
    EXPECT_EQ(t[246].d0[11], 1.79f);
    EXPECT_EQ(find_row(t, "NH+1"), 129);
    Remove_BVS_Parameter_Table();
}

// Rows of the published table (Brown's accumulated table, shipped beside the library), read
// here from the file itself: (cation code, anion code) -> (Ro, B).
std::map<std::pair<std::string, std::string>, std::pair<float, float>> published_rows() {
    std::map<std::pair<std::string, std::string>, std::pair<float, float>> rows;
    std::ifstream in(BV_PUBLISHED_TABLE);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || !std::isupper(static_cast<unsigned char>(line[0]))) continue;
        std::istringstream is(line);
        std::string e1, e2, ref;
        int q1 = 0, q2 = 0;
        float r0 = 0.0f, b = 0.0f;
        if (!(is >> e1 >> q1 >> e2 >> q2 >> r0 >> b >> ref) || q2 >= 0) continue;
        for (char& c : e1) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (char& c : e2) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        rows[{e1 + (q1 >= 0 ? "+" : "") + std::to_string(q1), e2 + std::to_string(q2)}] = {r0, b};
    }
    return rows;
}

// Every pair of a reachable row holds the published Ro and B where the published table has
// the pair, and is empty (d0 0, B0 0.37, source 0) where it has none. The rows of H+1, O+2,
// U+2 and ZR+4 are given whole and checked on their own.
TEST(BondValenceTables, PairsArePublishedOrEmpty) {
    const auto published = published_rows();
    ASSERT_GT(published.size(), 1300u);
    Fill_BVS_Parameter_Table();
    const auto& t = BVS_Parameter_Table;
    int taken = 0, empty = 0, pairs = 0;
    for (std::size_t r = 0; r < t.size(); ++r) {
        for (std::size_t j = 0; j < BV_Anion_Codes.size(); ++j) pairs += t[r].d0[j] > 0.0f ? 1 : 0;
        if (find_row(t, t[r].Cation_Code) != static_cast<int>(r) + 1) continue;  // the repeated CF+3
        const std::string& c = t[r].Cation_Code;
        if (c == "H+1" || c == "O+2" || c == "U+2" || c == "ZR+4") continue;
        for (std::size_t j = 0; j < BV_Anion_Codes.size(); ++j) {
            const auto key = std::make_pair(t[r].Cation_Code, std::string(BV_Anion_Codes[j]));
            if (j == 0 && (c == "CR+9" || c == "V+9" || c == "FE+9" || c == "PB+2" || c == "U+6")) continue;
            const auto it = published.find(key);
            if (it != published.end()) {
                EXPECT_EQ(t[r].d0[j], it->second.first) << key.first << " " << key.second;
                EXPECT_EQ(t[r].B0[j], it->second.second) << key.first << " " << key.second;
                EXPECT_NE(t[r].Reference_Index[j], 0) << key.first << " " << key.second;
                ++taken;
            } else {
                EXPECT_EQ(t[r].d0[j], 0.0f) << key.first << " " << key.second;
                EXPECT_EQ(t[r].B0[j], 0.37f) << key.first << " " << key.second;
                EXPECT_EQ(t[r].Reference_Index[j], 0) << key.first << " " << key.second;
                ++empty;
            }
        }
    }
    EXPECT_GT(taken, 1250);
    EXPECT_GT(empty, 1000);
    EXPECT_EQ(pairs, 1316);
    // The pairs of the ordinary oxides and halides, with their sources' citations.
    struct Pair {
        const char* cation;
        int anion;
        float d0;
        const char* citation;
    };
    for (const Pair& p : {Pair{"SI+4", 0, 1.624f, "Brese, N.E. and O'Keeffe, M., (1991)"},
                          Pair{"MG+2", 0, 1.693f, "Brown, I.D. and Altermatt, D., (1985)"},
                          Pair{"AL+3", 0, 1.620f, "I.D.Brown Private communication"},
                          Pair{"NA+1", 2, 2.15f, "Brese, N.E. and O'Keeffe, M., (1991)"},
                          Pair{"MN+2", 0, 1.790f, "Brown, I.D. and Altermatt, D., (1985)"}}) {
        const auto& row = t[static_cast<std::size_t>(find_row(t, p.cation) - 1)];
        EXPECT_EQ(row.d0[static_cast<std::size_t>(p.anion)], p.d0) << p.cation;
        const std::string_view text = BV_Reference_Texts[static_cast<std::size_t>(row.Reference_Index[static_cast<std::size_t>(p.anion)])];
        EXPECT_EQ(text.rfind(p.citation, 0), 0u) << p.cation << ": " << text;
    }
    // Five oxide pairs take another published row than the one selected: its Ro and B, and
    // its source.
    struct Alternative {
        const char* cation;
        float d0, b0;
        const char* citation;
    };
    for (const Alternative& p : {Alternative{"CR+9", 1.79f, 0.34f, "Allmann (1975)"},
                                 Alternative{"V+9", 1.81f, 0.34f, "Allmann (1975)"},
                                 Alternative{"FE+9", 1.74f, 0.38f, "Allmann (1975)"},
                                 Alternative{"PB+2", 1.963f, 0.49f, "Krivovichev and Brown (2001)"},
                                 Alternative{"U+6", 2.051f, 0.519f, "Burns, Ewing and Hawthorne (1997)"}}) {
        const auto& row = t[static_cast<std::size_t>(find_row(t, p.cation) - 1)];
        EXPECT_EQ(row.d0[0], p.d0) << p.cation;
        EXPECT_EQ(row.B0[0], p.b0) << p.cation;
        const std::string_view text = BV_Reference_Texts[static_cast<std::size_t>(row.Reference_Index[0])];
        EXPECT_EQ(text.rfind(p.citation, 0), 0u) << p.cation << ": " << text;
    }
    // AG+2 with O-2 has no published row: empty, its source "Unknown".
    const auto& ag2 = t[static_cast<std::size_t>(find_row(t, "AG+2") - 1)];
    EXPECT_EQ(ag2.d0[0], 0.0f);
    EXPECT_EQ(ag2.Reference_Index[0], 0);
    Remove_BVS_Parameter_Table();
}

// Rows given whole: every pair not listed is empty. (anion position, d0, B0, source)
TEST(BondValenceTables, RowsGivenWholeHoldOnlyTheirPairs) {
    struct Row {
        const char* code;
        std::vector<std::tuple<int, float, float, int>> pairs;
    };
    const Row rows[] = {
        {"H+1", {{0, 0.569f, 0.94f, 5}, {1, 0.70779f, 0.558f, 34}}},
        {"O+2", {{0, 1.5f, 0.35f, 5}}},
        {"U+2", {{12, 2.08f, 0.37f, 5}}},
        {"ZR+4", {{0, 1.928f, 0.37f, 1}, {1, 1.846f, 0.37f, 1}, {2, 2.33f, 0.37f, 2}, {3, 2.48f, 0.37f, 2},
                  {4, 2.69f, 0.37f, 2}, {5, 2.41f, 0.37f, 2}, {6, 2.53f, 0.37f, 2}, {7, 2.67f, 0.37f, 2},
                  {8, 2.11f, 0.37f, 2}, {9, 2.52f, 0.37f, 2}, {10, 2.57f, 0.37f, 2}, {11, 1.79f, 0.37f, 2}}},
    };
    Fill_BVS_Parameter_Table();
    for (const Row& w : rows) {
        const int r = find_row(BVS_Parameter_Table, w.code);
        ASSERT_GT(r, 0) << w.code;
        const BVS_Parameter_Type& row = BVS_Parameter_Table[static_cast<std::size_t>(r - 1)];
        std::map<int, std::tuple<float, float, int>> want;
        for (const auto& [j, d0, b0, src] : w.pairs) want[j] = {d0, b0, src};
        for (int j = 0; j < 14; ++j) {
            const auto u = static_cast<std::size_t>(j);
            const auto got = std::make_tuple(row.d0[u], row.B0[u], row.Reference_Index[u]);
            const auto it = want.find(j);
            EXPECT_EQ(got, it == want.end() ? std::make_tuple(0.0f, 0.37f, 0) : it->second) << w.code << " anion " << j;
        }
    }
    Remove_BVS_Parameter_Table();
}

// Every source index 1 to 35 names a citation.
TEST(BondValenceTables, EveryReferenceIndexHasACitation) {
    for (std::size_t n = 1; n < BV_Reference_Texts.size(); ++n) {
        EXPECT_FALSE(BV_Reference_Texts[n].empty()) << n;
        EXPECT_LE(BV_Reference_Texts[n].size(), 80u) << n;
    }
    EXPECT_EQ(BV_Reference_Texts[35].rfind("Adams, S., Moretsky, O. and Canadell, E., (2004)", 0), 0u);
}

// A source index reads its citation; an index beyond the texts reads none.
TEST(BondValenceTables, ReferenceTextOfAnIndex) {
    EXPECT_EQ(BV_Reference_Text(0), "Unknown");
    EXPECT_EQ(BV_Reference_Text(35), BV_Reference_Texts[35]);
    EXPECT_EQ(BV_Reference_Text(36), "");
    EXPECT_EQ(BV_Reference_Text(-1), "");
}

template <class Row>
const Row* keyed_row(const std::vector<Row>& t, const std::string& code) {
    for (const Row& r : t)
        if (r.Cation_Code == code) return &r;
    return nullptr;
}

const Ion_Property_Type* ion_row(const std::string& code) {
    for (const Ion_Property_Type& r : Ion_Property_Table)
        if (r.Species_Code == code) return &r;
    return nullptr;
}

// Published soft bond-valence pairs (Adams and co-workers): the oxide Morse rows and the
// soft pairs of the cations beyond the rows the tables were first given.
TEST(BondValenceTables, EnergyRowsFromThePublishedSoftParameters) {
    Fill_Oxide_BVEL_Table();
    struct Oxide {
        const char* code;
        float nc, r0, cutoff, d0, rmin, alpha;
    };
    const Oxide oxides[] = {
        // Nc from the Rmin relation with the softness of the cation
        {"CA+2", 7.544f, 1.79519f, 0.0f, 0.994291f, 2.32032f, 2.10084f},
        {"TI+4", 6.0f, 1.72394f, 0.0f, 2.813331f, 1.83144f, 1.988072f},
        {"LA+3", 9.83f, 2.06392f, 0.0f, 1.185874f, 2.469886f, 2.217295f},
        {"B+3", 3.417f, 1.35761f, 0.0f, 2.389237f, 1.340034f, 2.597403f},
        // Nc and cutoff of the cation's soft O-2 pair
        {"ZR+4", 6.765f, 1.84505f, 5.5f, 0.0f, 0.0f, 0.0f},
    };
    for (const Oxide& o : oxides) {
        const Oxide_BVEL_Type* row = keyed_row(Oxide_BVEL_Table, o.code);
        ASSERT_NE(row, nullptr) << o.code;
        EXPECT_EQ(row->Nc, o.nc) << o.code;
        EXPECT_EQ(row->R0, o.r0) << o.code;
        EXPECT_EQ(row->R_Cutoff, o.cutoff) << o.code;
        if (o.d0 > 0.0f) {
            EXPECT_EQ(row->D0, o.d0) << o.code;
            EXPECT_EQ(row->Rmin, o.rmin) << o.code;
            EXPECT_EQ(row->Alpha, o.alpha) << o.code;
        }
        EXPECT_EQ(row->Reference_Index, 33) << o.code;
    }
    Remove_Oxide_BVEL_Table();

    Fill_Soft_BV_Parameter_Table();
    struct Soft {
        const char* code;
        int anion;  // position in BV_Anion_Codes, from 0
        float r0, b0;
        int ref;
    };
    const Soft pairs[] = {
        {"CA+2", 0, 1.79519f, 0.476f, 33}, {"CA+2", 1, 1.71038f, 0.467f, 34},
        {"TI+4", 7, 2.41793f, 0.716f, 34},  {"LI+1", 1, 1.08674f, 0.508f, 34},
        {"LI+1", 8, 1.1543f, 0.637f, 34},
        // a negative published alpha gives no pair
        {"CA+2", 7, 0.0f, 0.0f, 0}, {"B+3", 7, 0.0f, 0.0f, 0},
    };
    for (const Soft& p : pairs) {
        const Soft_BV_Parameter_Type* row = keyed_row(Soft_BV_Parameter_Table, p.code);
        ASSERT_NE(row, nullptr) << p.code;
        EXPECT_EQ(row->R0[p.anion], p.r0) << p.code << " " << p.anion;
        EXPECT_EQ(row->B0[p.anion], p.b0) << p.code << " " << p.anion;
        EXPECT_EQ(row->Reference_Index[p.anion], p.ref) << p.code << " " << p.anion;
    }
    int rows_with_pairs = 0;
    for (const Soft_BV_Parameter_Type& row : Soft_BV_Parameter_Table) {
        bool any = false;
        for (int j = 0; j < 14; ++j) {
            any = any || row.R0[j] > 0.0f;
            EXPECT_GE(row.B0[j], 0.0f) << row.Cation_Code << " " << j;
            EXPECT_EQ(row.R0[j] > 0.0f, row.B0[j] > 0.0f) << row.Cation_Code << " " << j;
        }
        rows_with_pairs += any ? 1 : 0;
    }
    EXPECT_EQ(rows_with_pairs, 168);
    Remove_Soft_BV_Parameter_Table();

    Fill_Ion_Property_Table();
    EXPECT_EQ(ion_row("FE+4")->Effective_Radius, 1.26f);  // as FE+3 and FE+2
    EXPECT_EQ(ion_row("TB+3")->Effective_Radius, 1.61f);  // as TB+4
    // The softest cation of the table, and the hardest.
    EXPECT_EQ(ion_row("TA+2")->Softness, 0.32162f);
    EXPECT_EQ(ion_row("O+6")->Softness, 0.00333f);
    for (const Ion_Property_Type& row : Ion_Property_Table) {
        if (row.Softness != 0.99999f) {
            EXPECT_LE(row.Softness, 0.32162f) << row.Species_Code;
        }
    }
    Remove_Ion_Property_Table();
}

// Every oxide row but RE+3 agrees with the cation's soft O-2 pair and ion row: the same
// Nc, R0 and cutoff, Alpha = 1/B0, the depth of the Morse well from the charges, and Rmin
// from the softnesses.
TEST(BondValenceTables, OxideRowsFollowTheirRelations) {
    Fill_Oxide_BVEL_Table();
    Fill_Soft_BV_Parameter_Table();
    Fill_Ion_Property_Table();
    const float s_oxide = ion_row("O-2")->Softness;
    int checked_rmin = 0;
    for (const Oxide_BVEL_Type& row : Oxide_BVEL_Table) {
        if (row.Cation_Code == "RE+3") continue;
        const std::string code = row.Cation_Code == "NH4+1" ? "NH+1" : row.Cation_Code;
        const Soft_BV_Parameter_Type* soft = keyed_row(Soft_BV_Parameter_Table, code);
        const Ion_Property_Type* ion = ion_row(code);
        ASSERT_TRUE(soft && ion) << code;
        ASSERT_GT(row.R0, 0.0f) << code;
        EXPECT_EQ(row.Nc, soft->Nc[0]) << code;
        EXPECT_EQ(row.R0, soft->R0[0]) << code;
        EXPECT_EQ(row.R_Cutoff, soft->R_Cutoff[0]) << code;
        const double b0 = soft->B0[0], q = ion->Oxidation_State;
        EXPECT_NEAR(row.Alpha * b0, 1.0, 1e-5) << code;
        const double n = (code == "LI+1" || code == "B+3") ? 2.0 : ion->Principal_Quantum_Number;
        const double d0 = ion->Element_Class <= 1 ? q * 2.0 * 14.4 * b0 * b0 / (2.0 * std::sqrt(2.0 * n) * row.Rmin)
                                                  : std::sqrt(2.0 * q) * 14.4 * b0 * b0 / (std::sqrt(n) * row.Rmin);
        EXPECT_NEAR(row.D0 / d0, 1.0, 2e-4) << code;
        // Every cation has its softness, hydrogen 0.
        ASSERT_GT(row.Nc, 0.0f) << code;
        if (code != "H+1") {
            ASSERT_GT(ion->Softness, 0.0f) << code;
        }
        // Nc is stored to three decimals: the relation holds to half a unit of its last one.
        const double rmin = (0.9185 + 0.2285 * std::fabs(ion->Softness - s_oxide)) * row.R0 - b0 * std::log(q / row.Nc);
        EXPECT_NEAR(row.Rmin, rmin, 1e-5 + b0 * 5e-4 / row.Nc) << code;
        ++checked_rmin;
    }
    EXPECT_EQ(checked_rmin, 131);  // every row but RE+3
    Remove_Oxide_BVEL_Table();
    Remove_Soft_BV_Parameter_Table();
    Remove_Ion_Property_Table();
}

// A cation's softness is its absolute softness 1/eta, eta = (I(q+1) - I(q)) / 2: the values of
// Pearson's table of absolute hardness (Inorg. Chem. 27 (1988) 734) for ions the table does
// not give whole, and a value for every cation but the placeholders.
TEST(BondValenceTables, CationSoftnessIsTheInverseAbsoluteHardness) {
    Fill_Ion_Property_Table();
    const struct {
        const char* code;
        double eta;  // eV
    } pearson[] = {{"NA+1", 21.08}, {"K+1", 13.64}, {"MG+2", 32.55}, {"CA+2", 19.52}, {"AL+3", 45.77}, {"CU+1", 6.28}};
    for (const auto& p : pearson) {
        const Ion_Property_Type* ion = ion_row(p.code);
        ASSERT_NE(ion, nullptr) << p.code;
        EXPECT_NEAR(ion->Softness, 1.0 / p.eta, 2e-4) << p.code;
    }
    for (const Ion_Property_Type& row : Ion_Property_Table) {
        const std::string& c = row.Species_Code;
        if (row.Oxidation_State <= 0 || c == "H+1" || c == "HX+1" || c == "D+1") continue;
        EXPECT_GT(row.Softness, 0.0f) << c;
    }
    Remove_Ion_Property_Table();
}

TEST(BondValenceTables, SoftRowsHaveTheirFiveValues) {
    Fill_Soft_BV_Parameter_Table();
    const auto& t = Soft_BV_Parameter_Table;
    ASSERT_EQ(t.size(), 168u);
    EXPECT_EQ(t[0].Cation_Code, "AG+1");
    EXPECT_EQ(t[0].R0[6], 2.17409f);  // AG+1 with SE-2: no coordination number, still a pair
    EXPECT_EQ(t[0].Nc[6], 0.0f);
    EXPECT_EQ(t[0].R_Cutoff[6], 5.0f);
    EXPECT_EQ(t[0].Reference_Index[6], 34);
    EXPECT_EQ(t[42].Cation_Code, "FE+3");
    EXPECT_EQ(t[42].R0[0], 1.7084f);
    EXPECT_EQ(t[42].Reference_Index[0], 33);
    EXPECT_EQ(t[49].Reference_Index[1], 35);
    for (const auto& row : t)
        for (int j = 9; j < 14; ++j) EXPECT_EQ(row.R0[j], 0.0f) << row.Cation_Code;
    Remove_Soft_BV_Parameter_Table();
    Remove_Soft_BV_Parameter_Table();
    EXPECT_FALSE(Soft_BV_Parameter_Table_Allocated());
}

TEST(BondValenceTables, IonPropertyRowsFollowTheirRules) {
    Fill_Ion_Property_Table();
    const auto& t = Ion_Property_Table;
    ASSERT_EQ(t.size(), 183u);
    auto row = [&](const std::string& code) -> const Ion_Property_Type& {
        for (const auto& r : t)
            if (r.Species_Code == code) return r;
        return t.front();
    };
    EXPECT_EQ(row("LI+1").Principal_Quantum_Number, 1);
    EXPECT_EQ(row("B+3").Principal_Quantum_Number, 1);
    EXPECT_EQ(row("BE+2").Principal_Quantum_Number, 2);
    EXPECT_EQ(row("U+6").Principal_Quantum_Number, 7);
    EXPECT_EQ(row("FE+2").Softness, 0.13832f);
    EXPECT_EQ(row("O+6").Oxidation_State, 6);
    EXPECT_EQ(row("O+6").Element_Valence, -2);
    EXPECT_EQ(row("AR-0").Oxidation_State, 0);
    EXPECT_EQ(row("AR-0").Effective_Radius, 0.0f);
    EXPECT_EQ(row("KR-0").Effective_Radius, 0.0f);
    EXPECT_EQ(row("CR+2").Effective_Radius, 1.21f);
    EXPECT_EQ(row("N-3").Effective_Radius, 1.32f);
    EXPECT_EQ(row("N+5").Effective_Radius, 0.74f);
    EXPECT_EQ(row("MN+7").Element_Class, 2);
    EXPECT_EQ(row("TH+4").Element_Class, 3);
    EXPECT_EQ(row("NH+1").Element_Class, 0);
    EXPECT_EQ(row("W+6").Periodic_Group, 6);
    EXPECT_EQ(row("ZR+4").Atomic_Number, 40);
    EXPECT_EQ(t[182].Species_Code, "DU-1");
    EXPECT_EQ(t[182].Atomic_Number, -1);
    Remove_Ion_Property_Table();
    EXPECT_FALSE(Ion_Property_Table_Allocated());
}

}  // namespace
}  // namespace odx
