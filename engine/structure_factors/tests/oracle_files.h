/*
 * Parses whitespace-separated text files into plain structures that tests can compare with
 * computed results. Both readers draw their lines from next_data_line, so comments and blank lines
 * may stand anywhere between records. The order of the sections is fixed, and each list is
 * preceded by a line with a key and its count; the keys are read but not checked.
 */
#pragma once
// Readers of the generated expectation files (tools/structure_factor_oracles.py).
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "structure_factors/nuclear_kernel.h"

namespace korvane::testing {

struct Oracle_Atom {
    std::string label, type;
    odx::Vec3 x{};
    float biso = 0, occ = 0;
    std::array<float, 6> beta{};
    // Set by the reader when at least one beta is non-zero; six zeros mean an isotropic atom.
    bool aniso = false;
};
struct Oracle_Reflection {
    odx::Vec3 hkl{};
    float s2 = 0;
    double value = 0;
};
struct Oracle_Structure {
    std::array<float, 6> cell{};
    int scale = 1, centric = 1;
    std::vector<SF_Operator> ops;
    std::vector<Oracle_Atom> atoms;
    std::vector<Oracle_Reflection> refl;
};

inline std::string next_data_line(std::istream& in) {
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#') return line;
    // At the end of the input the result is empty, and extractions from it then leave their
    // targets unchanged.
    return {};
}

inline Oracle_Structure read_structure(const std::string& name) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/" + name);
    Oracle_Structure s;
    std::string key;
    int n = 0;
    std::istringstream(next_data_line(in)) >> key >> s.cell[0] >> s.cell[1] >> s.cell[2] >> s.cell[3] >> s.cell[4] >>
        s.cell[5];
    std::istringstream(next_data_line(in)) >> key >> s.scale;
    std::istringstream(next_data_line(in)) >> key >> s.centric;
    std::istringstream(next_data_line(in)) >> key >> n;
    for (int i = 0; i < n; ++i) {
        std::istringstream ls(next_data_line(in));
        SF_Operator op;
        // The nine rotation integers come row by row, followed by the translation on the same
        // line.
        for (auto& r : op.R)
            for (int& v : r) ls >> v;
        ls >> op.t[0] >> op.t[1] >> op.t[2];
        s.ops.push_back(op);
    }
    std::istringstream(next_data_line(in)) >> key >> n;
    for (int i = 0; i < n; ++i) {
        std::istringstream ls(next_data_line(in));
        Oracle_Atom a;
        ls >> a.label >> a.type >> a.x[0] >> a.x[1] >> a.x[2] >> a.biso >> a.occ;
        for (float& b : a.beta) {
            ls >> b;
            if (b != 0.0f) a.aniso = true;
        }
        s.atoms.push_back(a);
    }
    std::istringstream(next_data_line(in)) >> key >> n;
    for (int i = 0; i < n; ++i) {
        std::istringstream ls(next_data_line(in));
        Oracle_Reflection r;
        ls >> r.hkl[0] >> r.hkl[1] >> r.hkl[2] >> r.s2 >> r.value;
        s.refl.push_back(r);
    }
    return s;
}

inline std::vector<Oracle_Reflection> read_reflections(const std::string& name) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/" + name);
    std::string key;
    // A file that cannot be opened leaves n at 0, so the caller gets an empty vector and no error.
    int n = 0;
    std::istringstream(next_data_line(in)) >> key >> n;
    std::vector<Oracle_Reflection> out;
    for (int i = 0; i < n; ++i) {
        std::istringstream ls(next_data_line(in));
        Oracle_Reflection r;
        ls >> r.hkl[0] >> r.hkl[1] >> r.hkl[2] >> r.s2 >> r.value;
        out.push_back(r);
    }
    return out;
}

}  // namespace korvane::testing
