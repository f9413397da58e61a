// A CIF whose Hermann-Mauguin symbol names its setting: an origin choice (:1, :2) or the
// rhombohedral axes (:R) choose the group that READ_CIF builds, so that the site
// multiplicities are those of the file's own setting (the expected counts are the orbit
// sizes that gemmi gives for the same settings). The hexagonal axes (:H) are the default.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavrex_run.h"

using namespace tavrex_test;

namespace {

std::string cif(const std::string& symbol, double a, double angle, const std::string& atoms) {
    return "data_t\n_cell_length_a " + std::to_string(a) + "\n_cell_length_b " + std::to_string(a) +
           "\n_cell_length_c " + std::to_string(a) + "\n_cell_angle_alpha " + std::to_string(angle) +
           "\n_cell_angle_beta " + std::to_string(angle) + "\n_cell_angle_gamma " + std::to_string(angle) +
           "\n_symmetry_space_group_name_H-M '" + symbol +
           "'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
           "_atom_site_fract_z\n_atom_site_occupancy\n_atom_site_U_iso_or_equiv\n" +
           atoms;
}

// Spinel in origin choice 1: Mg on 8a at the origin, Al on 16d.
const char* const spinel_origin_1 = "Mg1 Mg 0 0 0 1 0.005\nAl1 Al 0.625 0.625 0.625 1 0.005\n";

TEST(CifSettingCodes, OriginChoiceAndAxesOfTheSymbol) {
    struct Case {
        const char* symbol;
        double a, angle;
        const char* atoms;
        std::vector<std::string> lines;
    } cases[] = {
        {"F d -3 m :1", 8.0832, 90, spinel_origin_1,
         {"  . SPACE GROUP: F d -3 m:1",
          "   Mg1        Mg     0.00000   0.00000   0.00000   1.00000   8   0.00500",
          "   Al1        Al     0.62500   0.62500   0.62500   1.00000  16   0.00500"}},
        {"Fd-3m:1", 8.0832, 90, spinel_origin_1,
         {"   Mg1        Mg     0.00000   0.00000   0.00000   1.00000   8   0.00500"}},
        {"F d -3 m :2", 8.0832, 90, spinel_origin_1,
         {"   Mg1        Mg     0.00000   0.00000   0.00000   1.00000  16   0.00500",
          "   Al1        Al     0.62500   0.62500   0.62500   1.00000   8   0.00500"}},
        {"R -3 m :R", 5.0, 60, "Bi1 Bi 0.1 0.1 0.1 1 0.005\n",
         {"   Bi1        Bi     0.10000   0.10000   0.10000   1.00000   2   0.00500"}},
        {"R -3 m ::R", 5.0, 60, "Bi1 Bi 0.1 0.1 0.1 1 0.005\n",
         {"   Bi1        Bi     0.10000   0.10000   0.10000   1.00000   2   0.00500"}},
        {"R -3 m :H", 5.0, 90, "Bi1 Bi 0.1 0.1 0.1 1 0.005\n",
         {"  . SPACE GROUP: R -3 m",
          "   Bi1        Bi     0.10000   0.10000   0.10000   1.00000  36   0.00500"}},
        // A code the library does not know is dropped, the symbol itself kept.
        {"F d -3 m :X", 8.0832, 90, spinel_origin_1, {"  . SPACE GROUP: F d -3 m"}},
    };
    for (const auto& c : cases) {
        write_file("t.cif", cif(c.symbol, c.a, c.angle, c.atoms));
        auto r = run_keywords("READ_CIF t.cif\n");
        EXPECT_EQ(r.status, 0) << c.symbol;
        for (const auto& l : c.lines) EXPECT_GE(find_line(r.log, l), 0) << c.symbol << ": " << l;
    }
}

}  // namespace
