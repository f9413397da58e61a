// Tensora's input file.
#include "tensora/tensora_reader.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "math/math_state.h"
#include "reflections/editor_reflection_utilities.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "spacegroups/sound_rotation.h"
#include "spacegroups/spacegroup_tables.h"
#include "spacegroups/symmetry_operators.h"
#include "tensora/tensora_irreps_listing.h"
#include "tensora/tensora_little_group.h"
#include "tensora/tensora_sites.h"
#include "tensora/tensora_state.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace tensora {

namespace ft = odx::ftext;

namespace {

// The longest line of an irreps block: a label of at most 30 characters, two blanks and the
// 48 x 48 values of the largest matrix in the real form, 10 columns each.
constexpr std::size_t Line_Length = 32 + 10 * 48 * 48;

std::string from_column(const std::string& line, std::size_t col) { return line.size() >= col ? line.substr(col - 1) : std::string(); }

// The lines of the input being read, for the line numbers of its messages.
const std::vector<std::string>* Input_Lines = nullptr;

int line_number_of(const std::string& line) {
    if (Input_Lines && !Input_Lines->empty() && &line >= Input_Lines->data() &&
        &line < Input_Lines->data() + Input_Lines->size())
        return static_cast<int>(&line - Input_Lines->data()) + 1;
    return 0;
}

[[noreturn]] void stop_reading(const std::string& line) {
    rt::write_record(rt::screen_unit, " => Error reading " + ft::trimmed(line));
    Stop_On_Input_Error(line_number_of(line));
}

// A matrix or phase line of a block that is no list of numbers: the line is the message.
[[noreturn]] void stop_reading_matrix(const std::string& line) {
    rt::write_record(rt::screen_unit, " => Error reading " + ft::trimmed(line));
    rt::stop_program(1);
}

// A value that is not finite or lies beyond |limit| is an error of the input line.
void check_range(const std::string& line, const char* what, float value, float limit) {
    if (std::isfinite(value) && std::fabs(value) <= limit) return;
    rt::write_record(rt::screen_unit, " => " + std::string(what) + " out of range (" + rt::format_list_value(value) +
                                          ") in: " + ft::trimmed(line));
    Stop_On_Input_Error(line_number_of(line));
}

float snap(float v) {
    static const float fractions[] = {0.5f,   1.0f / 3.0f, 2.0f / 3.0f, 0.25f,  0.75f, 1.0f / 6.0f,
                                      5.0f / 6.0f, 0.125f, 0.375f, 0.625f, 0.875f};
    const float a = std::fabs(v);
    for (float f : fractions)
        if (std::fabs(a - f) <= 0.001f) return v < 0.0f ? -f : f;
    return v;
}

// Reads the block of representations that starts at line i; returns the last line used.
std::size_t read_block(const std::vector<std::string>& lines, std::size_t i, const std::string& keyword) {
    auto& S = State;
    const std::string rest = from_column(lines[i], keyword.size() + 1);
    {
        const std::string& text = rest;
        int n_ops = 0, n_irreps = 0;
        if (!rt::read_list_from(text, n_ops, n_irreps).ok()) stop_reading(lines[i]);
        if (n_ops > Max_Ops || n_irreps > Max_Irreps) {
            rt::write(rt::screen_unit, "(a,i3,a,i3,a)", " => A block of representations holds at most ", Max_Ops,
                      " operators and ", Max_Irreps, " irreps");
            stop_reading(lines[i]);
        }
        std::vector<int> dims(static_cast<std::size_t>(std::max(n_irreps, 0)));
        if (n_irreps > 0) {
            std::vector<int> all(static_cast<std::size_t>(n_irreps + 2));
            if (!rt::read_list_from(text, all).ok()) stop_reading(lines[i]);
            for (int j = 0; j < n_irreps; ++j) dims[static_cast<std::size_t>(j)] = all[static_cast<std::size_t>(j + 2)];
            // A real form joined from a complex irrep and its conjugate, or doubled from a
            // quaternionic one, has a character of norm 2 or 4 over the group, and the plain
            // character sum would count it twice or four times: the database block gives
            // these norms after the dimensions. Whatever else follows the dimensions (a list
            // that is not n norms of 1, 2 or 4) is ignored, as are the norms of a typed
            // LITTLE_GROUP block.
            std::vector<int> with_norms(static_cast<std::size_t>(2 * n_irreps + 2));
            if (keyword != "LITTLE_GROUP" && rt::read_list_from(text, with_norms).ok()) {
                const auto first = with_norms.begin() + n_irreps + 2;
                if (std::all_of(first, with_norms.end(), [](int nrm) { return nrm == 1 || nrm == 2 || nrm == 4; }))
                    std::copy(first, with_norms.end(), S.irrep_norm.begin());
            }
        }
        S.n_ops = std::max(n_ops, 0);
        S.n_irreps = std::max(n_irreps, 0);
        for (int j = 0; j < S.n_irreps; ++j) {
            const int d = dims[static_cast<std::size_t>(j)];
            if (d == 0 || std::abs(d) > Max_Irrep_Dim) {
                rt::write(rt::screen_unit, "(a,i3)", " => The dimension of an irrep lies between 1 and ", Max_Irrep_Dim);
                stop_reading(lines[i]);
            }
            S.irrep_is_complex[static_cast<std::size_t>(j)] = d < 0;
            S.irrep_dims[static_cast<std::size_t>(j)] = std::abs(d);
            Allocate_Irrep(j + 1);
        }
    }
    for (int g = 1; g <= S.n_ops; ++g) {
        if (++i >= lines.size()) stop_reading(lines.back());
        const std::string op = ft::fit(ft::adjustl(from_column(lines[i], 10)), 20);
        auto& rot = S.op_rotation[static_cast<std::size_t>(g - 1)];
        auto& tr = S.op_translation[static_cast<std::size_t>(g - 1)];
        odx::Read_Symmetry_Operator(op, rot, tr);
        // An operator text that gives no rotation of the lattice leaves no group to analyse.
        if (odx::Symmetry_Error_Flag || !odx::Is_Sound_Rotation(rot)) stop_reading(lines[i]);
        S.op_label[static_cast<std::size_t>(g - 1)] = rt::format("(a,i2,a)", "SYMM_K(", g, ")");
        for (int j = 1; j <= S.n_irreps; ++j) {
            if (++i >= lines.size()) stop_reading(lines.back());
            const int d = S.irrep_dims[static_cast<std::size_t>(j - 1)];
            const std::size_t colon = lines[i].find(':');
            const std::size_t start = colon == std::string::npos ? 0 : colon + 1;
            std::vector<float> v(static_cast<std::size_t>(d * d));
            if (!rt::read_list_from(lines[i].substr(std::min(start, lines[i].size())), v).ok()) stop_reading_matrix(lines[i]);
            for (int r = 1; r <= d; ++r)
                for (int c = 1; c <= d; ++c) irrep_matrix_modulus(r, c, j, g) = v[static_cast<std::size_t>((r - 1) * d + (c - 1))];
            if (S.irrep_is_complex[static_cast<std::size_t>(j - 1)]) {
                if (++i >= lines.size()) stop_reading(lines.back());
                if (!rt::read_list_from(lines[i].substr(std::min(start, lines[i].size())), v).ok()) stop_reading_matrix(lines[i]);
                for (int r = 1; r <= d; ++r)
                    for (int c = 1; c <= d; ++c) irrep_matrix_phase(r, c, j, g) = v[static_cast<std::size_t>((r - 1) * d + (c - 1))];
            }
        }
    }
    S.irreps_from_file = true;
    if (keyword == "FULL_GROUP_IR") S.full_group_ir = true;
    if (keyword == "EXTENDED_LITTLE_GROUP") S.extended_little_group = true;
    return i;
}

void handle_kvec(const std::string& line, const std::vector<std::string>& lines) {
    auto& S = State;
    const int u = Listing_Unit;
    float k1 = 0, k2 = 0, k3 = 0;
    if (!rt::read_list_from(from_column(line, 6), k1, k2, k3).ok()) stop_reading(line);
    // A component that is no finite number, or beyond a million, is refused: further out the
    // integer parts of k.R - k and of the phases in 24ths of a turn (translations of several
    // cells) come near the range of a 32-bit integer.
    for (float k : {k1, k2, k3}) check_range(line, "A component of the propagation vector", k, 1.0e6f);
    S.k_vector = {snap(k1), snap(k2), snap(k3)};
    const std::string trimmed = ft::trimmed(line);
    S.bz_label = trimmed.size() >= 2 ? trimmed.substr(trimmed.size() - 2) : trimmed;
    rt::write(u, "(a,3f8.4)", " => Propagation vector: ", S.k_vector);
    rt::write(u, "(2a)", " => BZ-point labelled as ", ft::pad(S.bz_label, 2).substr(0, 2));
    if (!S.have_generators && !S.have_symbol) {
        rt::write(u, "(a)", " => No information on space group is given, please provide SPGR/GEN before KVEC !");
        Stop_With_Listing();
    }
    if (S.irreps_from_file) {
        if (S.full_group_ir) {
            rt::write(u, "(a)", " => The full representations of the space group are read from the input file ");
        } else if (S.extended_little_group) {
            rt::write(u, "(a)", " => The representations of the extended little group, G_(k,-k) are read from the input file ");
        }
        if (S.full_group_ir || S.extended_little_group) {
            rt::write(u, "(a)", "    Normally they have been read from the Physically Irreducible Representations database: PIR_data.txt");
            rt::write(u, "(a)", "    PIR_data.txt: 2011 Version, physically irreducible representations of the 230 space groups by their authors (2013)");
        } else {
            rt::write(u, "(a)", " => The representations of Gk are read from the input file ");
        }
        List_Read_Irreps(u, S.k_vector, S.bz_label, S.spgr_symbol, lines);
    } else {
        rt::write(u, "(a)", " => The representations of Gk will be calculated ");
        if (S.have_symbol && S.have_generators)
            Little_Group_Of_K(u, S.k_vector, S.bz_label, S.spgr_symbol, 20, false, S.spgr_symbol);
        else if (S.have_generators)
            Little_Group_Of_K(u, S.k_vector, S.bz_label, S.generators_text, 120, true, std::nullopt);
        else
            Little_Group_Of_K(u, S.k_vector, S.bz_label, S.spgr_symbol, 20, false, std::nullopt);
    }
    const std::string lat = ft::adjustl(S.space_group.SPG_lat);
    S.lattice_letter = lat.empty() ? 'P' : lat[0];
    for (auto& site : S.site_atom_origin) site.fill(std::string());
    for (auto& site : S.site_atom_symm) site.fill(std::string());
    List_Input_Irreps();
    rt::write(u, "(a)", "");
    rt::write(u, "(a)", "");
    rt::write(u, "(a)", " => Alternative evaluation of the propagation vector group. ");
    rt::write(u, "(a)", "    The ordering of the symmetry operators may be different ");
    rt::write(u, "(a)", "    than the sequence numbering given above                 ");
    rt::write(u, "(a)", "    --------------------------------------------------------");
    odx::K_Star(S.k_vector, S.space_group, S.star_of_k);
    odx::Write_K_Star(S.star_of_k, u);
    S.k_equiv_minus_k = S.star_of_k.K_Is_Minus_K;
    S.have_kvec = true;
}

}  // namespace

void Read_Tensora_Input(int n_lines) {
    auto& S = State;
    const int u = Listing_Unit;
    rt::write(u, "(a)", "");
    rt::write(u, "(a)", "");
    const std::string plus = "   " + std::string(53, '+');
    rt::write_record(u, plus);
    rt::write(u, "(a)", "   +++ PROGRAM:Tensora (Version 5.00, July 2016)    +++");
    rt::write(u, "(a)", "   ");
    rt::write_record(u, plus);
    rt::write(u, "(a)", "");
    rt::write(u, "(a)", "  The calculation of the IRREPS of the little group is based in ");
    rt::write(u, "(a)", "  the procedure of J. Zak for the small representations of space groups,");
    rt::write(u, "(a)", "  J. Zak, Phys. Rev. 134, A1602 (1964).");
    rt::write(u, "(a)", "  Crystallographic calculations made with the Ordanex library.");
    rt::write(u, "(a)", "  Representation analysis of magnetic and displacive structures, console version.");
    rt::write(u, "(a)", "");

    std::vector<std::string> lines;
    for (int i = 0; i < n_lines; ++i) {
        std::string rec;
        if (!rt::read_record(Input_Unit, rec).ok()) break;
        if (rec.size() > Line_Length) rec.resize(Line_Length);
        std::size_t b = 0;
        while (b < rec.size() && rec[b] == ' ') ++b;
        lines.push_back(rec.substr(b));
    }
    rt::close(Input_Unit);
    Input_Lines = &lines;
    S.n_sites = 0;
    S.polar_flag = 1;
    S.cell_flag = 1;
    odx::Set_Epsilon_Math(0.001f);

    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        Current_Input_Line = static_cast<int>(i) + 1;
        if (line.empty() || line[0] == '!' || line[0] == '#') continue;
        const std::string key = odx::Upper_Case(line.substr(0, std::min<std::size_t>(line.find(' '), 25)));
        if (key == "TITLE") {
            S.title = ft::fit(ft::adjustl(from_column(line, 6)), 132);
            rt::write_record(u, " => Title:" + S.title);
        } else if (key == "SHORT_OUTPUT") {
            S.full_output = false;
            rt::write(u, "(a)", " => Short output selected. ");
        } else if (key == "SPGR") {
            S.spgr_symbol = ft::fit(ft::adjustl(line.size() >= 6 ? line.substr(5, 20) : std::string()), 20);
            S.have_symbol = true;
            S.have_generators = false;
            rt::write_record(u, " => Symbol of the space group: " + S.spgr_symbol);
            std::string gens;
            // the lookup is asked with the whole field of columns 6 to 25, so that a Hall symbol
            // such as P 4 2 is not taken for the table symbol it begins like (P 4 2 2)
            if (odx::Lookup_Generators(ft::pad(S.spgr_symbol, 20), gens, 120)) {
                S.generators_text = ft::fit(ft::adjustl(gens), 120);
                rt::write_record(u, " => The given space group " + S.spgr_symbol + " is standard, IT generators will be used ");
                rt::write_record(u, " => List of space group generators: " + S.generators_text);
                S.have_generators = true;
            }
        } else if (key == "GEN") {
            S.generators_text = ft::fit(ft::adjustl(from_column(line, 6)), 120);
            S.have_generators = true;
            rt::write_record(u, " => List of space group generators: " + S.generators_text);
        } else if (key == "LITTLE_GROUP" || key == "FULL_GROUP_IR" || key == "EXTENDED_LITTLE_GROUP") {
            read_block(lines, i, key);
        } else if (key == "KVEC") {
            handle_kvec(line, lines);
        } else if (key == "BASIR") {
            if (line.find("AXI") != std::string::npos) S.polar_flag = 0;
            if (line.find("CEL") != std::string::npos) S.cell_flag = 0;
            S.have_basir = true;
        } else if (key == "ATOM") {
            // A site needs the group and the operators that KVEC builds: before them its
            // orbit would be that of an empty group, so the line is refused with a note.
            if (!S.have_kvec) {
                rt::write(u, "(a)", " => ATOM line before KVEC ignored: " + ft::trimmed(line));
                continue;
            }
            Handle_Atom_Line(line);
        } else if (key == "SUBL") {
            if (!S.have_kvec) {
                rt::write(u, "(a)", " => SUBL block before KVEC ignored: " + ft::trimmed(line));
                continue;
            }
            Handle_Sublattice_Block(lines, i);
        }
    }
    Current_Input_Line = 0;
    Input_Lines = nullptr;
    Write_Site_Description();
}

}  // namespace tensora
