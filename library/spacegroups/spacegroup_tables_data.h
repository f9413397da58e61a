// Constant rows behind the space-group tables (generated sources
// *_table_data.cpp, written by tools/spacegroup_tables/).
#pragma once

namespace odx::spacegroup_tables_data {

struct Setting_Row {
    int number;
    const char* hm;
    const char* hall;
    int laue;
    int pg;
    int asu[6];
    const char* code;
};

struct Notation_Row {
    const char* sc;
    const char* ml;
    const char* ko;
    const char* bc;
    const char* za;
};

struct Wyckoff_Row {
    const char* hm;
    int norb;
    const char* orbits[26];
};

extern const char* const generator_rows[230];
extern const Setting_Row setting_rows[612];
extern const Notation_Row notation_rows[230];
extern const Wyckoff_Row wyckoff_rows[273];

}  // namespace odx::spacegroup_tables_data
