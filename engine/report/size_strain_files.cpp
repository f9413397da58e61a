/*
 * Turns the refined broadening parameters of a phase into tables of apparent size and of strain
 * against direction, and draws each table as a closed surface. The function sweep hands each
 * direction to a callback, which adds isotropic and anisotropic broadening, merges the Gaussian
 * and Lorentzian widths through tch and converts the result to a size or strain with its
 * deviation. The values go to the text file and into a grid with theta fastest, which is then
 * normalised and passed to Write_Diagram_Binary. Text and binary files share the unit u, so one
 * must be closed before the next is opened.
 */
#include "report/size_strain_files.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "atoms/atom_listing.h"
#include "atoms/atom_records.h"
#include "cell/cell_type.h"
#include "geometry/grid_files.h"
#include "geometry/vtk_writer.h"
#include "geometry3d/coordinate_systems.h"
#include "math/degree_trigonometry.h"
#include "profiles/microstructure_models.h"
#include "profiles/peak_shapes.h"
#include "profiles/profile_slots.h"
#include "report/microstructure_file.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/unformatted.h"
#include "spacegroups/spacegroup_listing.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/run_log.h"
#include "text/fixed_text.h"

namespace korvane {

namespace ftext = odx::ftext;

namespace {

constexpr int u = Mic_File_Unit;
// dA_deta is the derivative of A_of with respect to eta: 1/3.1415927 - 1/c1 = 0.31831 - 0.46972 =
// -0.15141. The deviations in both files use it, so a change to c1 or to A_of has to be carried
// over here.
constexpr float c1 = 2.1289341f;
constexpr float dA_deta = -0.15140873f;
// Linear in the mixing eta, from 1/c1 = 0.4697 at eta 0 down to 0.3183 at eta 1. It stays above
// zero over that range, which lets the callers divide by it.
float A_of(float eta) { return eta / 3.1415927f + (1.0f - eta) / c1; }

// For a control-file code abc and phase 2, "_size_" gives abc_size_2; the writers append their own
// extensions to it.
std::string base_name(int p, const char* what) {
    return ftext::trimmed(CODFIL[0]) + what + std::to_string(p);
}

// Value of slot s (1-based) of phase p in pattern n, and the deviation of the refined
// parameter behind it (0 when fixed).
struct Slot_View {
    // Both are 1-based, like the slot argument s; the accessors take one off each index.
    int p, n;
    float value(int s) const { return Phase_Pattern_Parameters[p - 1][n - 1].Value[static_cast<std::size_t>(s - 1)]; }
    int number(int s) const { return Phase_Pattern_Numbers[p - 1][n - 1][static_cast<std::size_t>(s - 1)]; }
    float sigma(int s) const {
        const int k = number(s);
        return k > 0 && SVALX.allocated && k < static_cast<int>(SVALX.size()) ? SVALX[static_cast<std::size_t>(k)] : 0.0f;  // an index past SVALX would read past the sigmas
    }
    std::string name(int s) const {
        // The parameter number is used as it stands to index SVALX in sigma(), but one is taken
        // off for NAMPAR.
        const int k = number(s);
        std::string nm = k > 0 && NAMPAR.allocated && k - 1 < static_cast<int>(NAMPAR.size())
                             ? ftext::fit(NAMPAR[static_cast<std::size_t>(k - 1)], 20)
                             : std::string();
        // A fixed parameter has a blank name; padding it to 20 characters keeps its line as long
        // as the others.
        nm.resize(20, ' ');
        return "    " + nm;
    }
};

// Cartesian to reciprocal components: GD x Orth_Cr_cel of the phase's cell.
odx::Mat3 conversion(const odx::Cell_Type& c) {
    odx::Mat3 R{};
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col) {
            float s = 0.0f;
            for (int i = 0; i < 3; ++i) s += c.GD[r][i] * c.Orth_Cr_cel[i][col];
            R[r][col] = s;
        }
    return R;
}

// The cell of phase p as refined for pattern n.
const std::array<float, 6>& pattern_cell(int p, int n) {
    return Phase_Records[p - 1].Pattern[static_cast<std::size_t>(n - 1)].Phase_Pattern_Cell;
}

// The cell printed here is the one refined for pattern n, whereas the conversion matrix printed
// after it is built from the Cell of the phase record.
void header(int p, int n, const std::string& title, const std::string& dashes) {
    rt::write_record(u, title);
    rt::write_record(u, dashes);
    rt::write_record(u, "  ");
    rt::write_record(u, " => Unit cell parameters: ");
    rt::write(u, "(6F10.4)", pattern_cell(p, n));
}

void matrix_lines(const odx::Mat3& R) {
    rt::write(u, "(/,A)", "    Matrix converting Cartesian to Reciprocal components : ");
    for (int r = 0; r < 3; ++r) rt::write(u, "(5X,3F14.6)", R[r][0], R[r][1], R[r][2]);
}

// i is the number shown as P(i) and s the slot that is read. Callers pass s = first slot of the
// block + i - 1, so P(1) shows the first slot.
void parameter_line(const Slot_View& sv, int i, int s) {
    rt::write(u, "(A,I2,A,F12.6,A,F12.6,A)", "             P(", i, ")  : ", sv.value(s), "   +/-", sv.sigma(s),
              sv.name(s));
}

// theta and phi are in degrees. xyz is a unit vector on Cartesian axes and hkl the same vector
// multiplied by R, so its components are in general not integers.
struct Direction {
    float theta, phi;
    std::array<float, 3> hkl, xyz;
};
// Calls f(t, ph, d) 91 x 361 = 32851 times, with phi in the inner loop. The order matters:
// Write_Size_File falls back on the value of the preceding direction. At theta 0 the 361 steps of
// phi repeat the same vector (0, 0, 1).
template <class F>
void sweep(const odx::Mat3& R, F&& f) {
    for (int t = 0; t < Diagram_Theta; ++t)
        for (int ph = 0; ph < Diagram_Phi; ++ph) {
            const float th = static_cast<float>(t), fi = static_cast<float>(ph);
            Direction d;
            d.theta = th;
            d.phi = fi;
            // Theta is measured from the third axis: theta 90 with phi 0 gives (1, 0, 0), for
            // which hkl is the first column of R.
            d.xyz = {odx::Sin_Deg_sp(th) * odx::Cos_Deg_sp(fi), odx::Sin_Deg_sp(th) * odx::Sin_Deg_sp(fi),
                     odx::Cos_Deg_sp(th)};
            for (int r = 0; r < 3; ++r) d.hkl[r] = R[r][0] * d.xyz[0] + R[r][1] * d.xyz[1] + R[r][2] * d.xyz[2];
            f(t, ph, d);
        }
}

// The components hkl are written before the Cartesian ones, in the order of the column headings of
// both files; format, headings and argument order have to change together.
void data_line(const Direction& d, float v, float s) {
    rt::write(u, "(2F8.2,2F10.4,3F8.3,6X,3F9.5)", d.theta, d.phi, v, s, d.hkl[0], d.hkl[1], d.hkl[2], d.xyz[0],
              d.xyz[1], d.xyz[2]);
}

// Scales the grid so that its largest value becomes 1/1.05 = 0.952, which keeps the surface inside
// the cube from -1 to 1 sampled by Diagram_Grid. A grid of zeros is left as it is, to avoid
// dividing by zero. The grid must not be empty, because the result of max_element is dereferenced.
void normalise(std::vector<float>& grid) {
    const float m = *std::max_element(grid.begin(), grid.end());
    if (m > 0.0f)
        for (float& v : grid) v *= 1.0f / (1.05f * m);
}

// (H, eta) of a TCH pseudo-Voigt and their variances from those of HG and HL.
struct Width_Terms {
    float H = 0.0f, eta = 0.0f, varH = 0.0f, varEta = 0.0f;
};
// When both widths vanish the result is all zeros; eta 0 still gives A_of a non-zero value, so the
// callers need no special case. Otherwise H and eta are computed first, since the derivatives take
// H as input. The variances add the squared contributions of HG and HL as if the two were
// independent.
Width_Terms tch(float HG, float HL, float sHG, float sHL) {
    Width_Terms w;
    if (std::fabs(HL) + std::fabs(HG) < 1.0e-6f) return w;
    TCH_PV_Parameters(HG, HL, w.H, w.eta);
    float dHG = 0.0f, dHL = 0.0f, deG = 0.0f, deL = 0.0f;
    TCH_PV_Derivatives(HG, HL, w.H, dHG, dHL, deG, deL);
    w.varH = (dHG * sHG) * (dHG * sHG) + (dHL * sHL) * (dHL * sHL);
    w.varEta = (deG * sHG) * (deG * sHG) + (deL * sHL) * (deL * sHL);
    return w;
}

Micro_Pattern micro_pattern(int n) {
    const Pattern_Record& pr = Pattern_Records[n - 1];
    Micro_Pattern mp;
    mp.Uni = pr.Uni;
    mp.Lambda = pr.Lambda1;
    mp.Dtt1 = pr.Total_Dtt1;
    mp.Glb2 = pr.Global_Parameters[1];
    return mp;
}

}  // namespace

// Writes the parameters, then one line per direction, and finally the diagram files. Each
// direction goes from Lorentzian width HL and Gaussian width HG to (H, eta), then to b = c H / A,
// whose inverse is the size.
void Write_Size_File(int p, int n, float cap) {
    const std::string base = base_name(p, "_size_");
    // A file that cannot be created ends the run: writing on would lose the file and
    // report the run as complete.
    if (const rt::IoResult r = rt::open_write(u, base + ".siz", rt::Replace::at_close); !r.ok()) {
        Stop_Warning(ftext::cat({" => Error opening file: ", base, ".siz (", r.message, ")"}), 1);
        return;
    }
    const Phase_Record& ph = Phase_Records[p - 1];
    const Slot_View sv{p, n};
    header(p, n, "  FILE containing size/correlation length (Angstroms) along any direction in space",
           "  --------------------------------------------------------------------------------");
    rt::write_record(u, " => Size parameters:  ");
    const float IG = sv.value(slot::GauSiz), Y = sv.value(slot::Y);
    const float sIG = sv.sigma(slot::GauSiz), sY = sv.sigma(slot::Y);
    rt::write(u, "(2(A,F10.6))", "        Isotropic   Gaussian size parameter: ", IG, "   +/-", sIG);
    rt::write(u, "(2(A,F10.6))", "        Isotropic Lorentzian size parameter: ", Y, "   +/-", sY);
    rt::write_record(u, "    Anisotropic size parameters  : ");
    for (int i = 1; i <= 9; ++i) parameter_line(sv, i, slot::Size_First + i - 1);
    const odx::Mat3 R = conversion(ph.Cell);
    matrix_lines(R);
    rt::write(u, "(/,A)", "  Theta     Phi    Size       Sigma      h       k       l             Hc       Kc       Lc");
    rt::write_record(u, " " + std::string(92, '-'));

    const Micro_Pattern mp = micro_pattern(n);
    const Micro_Phase model = Micro_Phase_Of(p, n);
    const auto& par = Phase_Pattern_Parameters[p - 1][n - 1].Value;
    // par is 0-based while Slot_View counts from 1, so par[5] to par[10] are slots 6 to 11.
    const Micro_Metric metric{par[5], par[6], par[7], par[8], par[9], par[10]};
    // The models the cycles evaluate for the phase (none: no anisotropic term).
    const bool has_size = ph.Size_Model != 0 || ph.Str == 2 || ph.Str == 3;
    // Factor from the width H to the inverse size b. With Lambda1 = 1.54, c = 0.0056667; a width
    // of 0.1 with eta = 1 (A = 0.31831) gives b = 0.0017802 and a size of about 562.
    const float c = 0.008726646f / Pattern_Records[n - 1].Lambda1;
    std::vector<float> grid(static_cast<std::size_t>(Diagram_Theta * Diagram_Phi), 0.0f);
    float F_last = 10.0f;
    sweep(R, [&](int t, int f, const Direction& d) {
        Micro_Deriv der{};
        float F = has_size ? Size_Broadening(mp, model, d.hkl, 1.0f, metric, false, par.data(), &der) : 0.0f;
        // A negative broadening is replaced by that of the direction before it, and by the
        // starting value 10 if it is the very first. F_last is updated after the replacement, so a
        // run of negative values keeps repeating the last usable one.
        if (F < 0.0f) F = F_last;
        F_last = F;
        // The Lorentzian size terms add linearly, while the Gaussian parameter is a squared width
        // and enters through its square root.
        const float HL = F + Y, HG = std::sqrt(std::fabs(IG));
        // Deviation of a square root: sIG / (2 HG). It is set to 0 for a vanishing HG, where the
        // division would blow up.
        const float sHG = HG > 1.0e-9f ? 0.5f * sIG / HG : 0.0f;
        float sHL2 = sY * sY;
        // Adds the variance from each anisotropic parameter: its derivative times its deviation,
        // squared. der starts at zero, so a phase without a size model adds nothing here, and
        // fixed parameters have deviation 0.
        for (int i = 1; i <= 9; ++i) {
            const float t1 = der[static_cast<std::size_t>(i - 1)] * sv.sigma(slot::Size_First + i - 1);
            sHL2 += t1 * t1;
        }
        const Width_Terms w = tch(HG, HL, sHG, std::sqrt(sHL2));
        const float A = A_of(w.eta);
        const float b = c * w.H / A;
        float size, sigma;
        // Below this limit the size would exceed 100000 or be infinite, so a fixed large value
        // stands in for it and the division is skipped.
        if (b < 1.0e-5f) {
            size = 99999.0f;
            sigma = 0.0f;
        } else {
            size = 1.0f / b;
            // Partial derivatives of size = A / (c H): t1 with respect to H, its sign dropped
            // because it is squared, and t2 with respect to eta through A.
            const float t1 = A / (c * w.H * w.H), t2 = dA_deta / (c * w.H);
            sigma = std::sqrt(t1 * t1 * w.varH + t2 * t2 * w.varEta);
        }
        if (size > cap) size = sigma = cap;
        data_line(d, size, sigma);
        // Theta runs fastest; Diagram_Grid reads the grid with the same index formula.
        grid[static_cast<std::size_t>(t + Diagram_Theta * f)] = size;
    });
    // Has to come before Write_Diagram_Binary, which opens its .bin file on the same unit.
    rt::close(u);
    normalise(grid);
    Write_Diagram_Binary(p, grid, base, "size");
}

// Follows the same course as the size file, but the parameters that hold the isotropic strain and
// the conversion factors depend on Uni, and the mixing Xi shares the anisotropic strain between
// the Gaussian and Lorentzian widths.
void Write_Strain_File(int p, int n) {
    const std::string base = base_name(p, "_strain_");
    // As for the size file: a file that cannot be created ends the run.
    if (const rt::IoResult r = rt::open_write(u, base + ".str", rt::Replace::at_close); !r.ok()) {
        Stop_Warning(ftext::cat({" => Error opening file: ", base, ".str (", r.message, ")"}), 1);
        return;
    }
    const Phase_Record& ph = Phase_Records[p - 1];
    const Pattern_Record& pr = Pattern_Records[n - 1];
    const Slot_View sv{p, n};
    header(p, n, "  FILE containing strain along any direction in space",
           "  ---------------------------------------------------");
    float UG = 0.0f, sUG = 0.0f, XL, sXL;
    if (pr.Uni == 0) {
        UG = sv.value(slot::U);
        sUG = sv.sigma(slot::U);
    } else if (pr.Uni == 1) {
        UG = sv.value(slot::V);
        sUG = sv.sigma(slot::V);
    }
    if (pr.Uni == 0) {
        XL = sv.value(slot::X);
        sXL = sv.sigma(slot::X);
    } else {
        // Two slots add up to the isotropic Lorentzian strain. The deviation is that of slot 49
        // when it is refined, otherwise that of slot 47.
        XL = sv.value(47) + sv.value(49);
        sXL = sv.number(49) > 0 ? sv.sigma(49) : sv.sigma(47);
    }
    const float Xi = sv.value(slot::LorStr), sXi = sv.sigma(slot::LorStr);
    rt::write_record(u, " => Strain parameters:  ");
    rt::write(u, "(2(A,F10.6))", "        Isotropic   Gaussian strain: ", UG, "   +/-", sUG);
    rt::write(u, "(2(A,F10.6))", "        Isotropic Lorentzian strain: ", XL, "   +/-", sXL);
    rt::write(u, "(2(A,F10.6))", "    Anisotropic mixing parameter Xi: ", Xi, "   +/-", sXi);
    rt::write_record(u, "    Anisotropic strain parameters  : ");
    for (int i = 1; i <= 15; ++i) parameter_line(sv, i, slot::Strain_First + i - 1);
    const odx::Mat3 R = conversion(ph.Cell);
    matrix_lines(R);
    rt::write(u, "(/,A)", "  Theta     Phi    Strain      Sigma     h       k       l            Hc       Kc       Lc");
    rt::write_record(u, " " + std::string(92, '-'));

    // S converts H / A to the strain written and g scales the Gaussian width. With Uni 0, H = 0.02
    // and eta = 1 the strain is 21.81662 x 0.02 / 0.31831 = 1.371. For a Uni other than 0 and 1, S
    // = 0 makes each strain 0, and normalise then leaves the grid untouched.
    float S, g;
    if (pr.Uni == 0) {
        S = 21.81662f;
        g = 1.0f;
    } else if (pr.Uni == 1) {
        S = 1250.0f;
        g = 2.35482f;
    } else {
        S = 0.0f;
        g = 0.0f;
        UG = 0.0f;
    }
    const Micro_Pattern mp = micro_pattern(n);
    const Micro_Phase model = Micro_Phase_Of(p, n);
    const auto& par = Phase_Pattern_Parameters[p - 1][n - 1].Value;
    const Micro_Metric metric{par[5], par[6], par[7], par[8], par[9], par[10]};
    const bool has_strain = ph.Str != 0 || ph.Strain_Model != 0;
    std::vector<float> grid(static_cast<std::size_t>(Diagram_Theta * Diagram_Phi), 0.0f);
    sweep(R, [&](int t, int f, const Direction& d) {
        Micro_Deriv der{};
        const float R2 = has_strain ? STRAIN(mp, model, d.hkl, 1.0f, metric, par.data(), &der) : 0.0f;
        float varD = 0.0f;
        // The factor 1 / (4 R2) carries the variance summed for R2 over to its square root, the
        // quantity that enters HL. When R2 is not positive varD stays 0 and the division is
        // avoided.
        if (R2 > 0.0f) {
            for (int i = 1; i <= 15; ++i) {
                const float t1 = der[static_cast<std::size_t>(i - 1)] * sv.sigma(slot::Strain_First + i - 1);
                varD += t1 * t1;
            }
            varD *= 0.25f / R2;
        }
        // Xi = 1 puts the whole anisotropic part in the Lorentzian width and Xi = 0 the whole of
        // it in the Gaussian one. With R2 = 0.04, Xi = 0.25, g = 1 and no isotropic terms, HL =
        // 0.25 x 0.2 = 0.05 and HG = 0.75 x 0.2 = 0.15.
        const float HL = Xi * std::sqrt(std::fabs(R2)) + XL;
        const float HG = g * std::sqrt(std::fabs(R2 * (1.0f - Xi) * (1.0f - Xi) + UG));
        const float sHL = std::sqrt(Xi * Xi * varD + R2 * sXi * sXi + sXL * sXL);
        const float omx = 1.0f - Xi;
        const float sHG = HG > 0.0f ? 0.5f * g *
                                          std::sqrt(omx * omx * omx * omx * varD + 4.0f * R2 * R2 * omx * omx * sXi * sXi +
                                                    sUG * sUG) /
                                          HG
                                    : 0.0f;
        const Width_Terms w = tch(HG, HL, sHG, sHL);
        const float A = A_of(w.eta);
        const float strain = S * w.H / A;
        // Partial derivatives of S H / A with respect to H and to eta; the minus sign of the
        // second is dropped because it is squared.
        const float t1 = S / A, t2 = S * w.H * dA_deta / (A * A);
        const float sigma = std::sqrt(t1 * t1 * w.varH + t2 * t2 * w.varEta);
        data_line(d, strain, sigma);
        grid[static_cast<std::size_t>(t + Diagram_Theta * f)] = strain;
    });
    rt::close(u);
    normalise(grid);
    Write_Diagram_Binary(p, grid, base, "strain");
}

// Samples the cube from -1 to 1 and marks a point as inside when its distance from the centre does
// not exceed the grid value in its direction, rounded to whole degrees. The grid must hold 91 x
// 361 values, already normalised.
std::vector<float> Diagram_Grid(const std::vector<float>& grid) {
    constexpr int N = Diagram_Points;
    std::vector<float> g(static_cast<std::size_t>(N) * N * N, 0.0f);
    for (int k = 0; k < N; ++k)
        for (int j = 0; j < N; ++j)
            for (int i = 0; i < N; ++i) {
                // Indices 0 to 60 map to -1 to 1, with 30 at the centre. The 60 is Diagram_Points
                // - 1 written out, so it has to follow a change of that constant.
                const odx::Vec3 v{-1.0f + 2.0f * i / 60.0f, -1.0f + 2.0f * j / 60.0f, -1.0f + 2.0f * k / 60.0f};
                float r = 0.0f, th = 0.0f, fi = 0.0f;
                odx::Spherical_From_Cartesian(v, r, th, fi, "D");
                // The grid covers theta from 0 to 90 only, so a point in the lower half reads the
                // row of 180 - theta with its own phi.
                if (th > 90.0f) th = 180.0f - th;
                if (fi < 0.0f) fi += 360.0f;
                const int t = std::clamp(static_cast<int>(std::lround(th)), 0, Diagram_Theta - 1);  // a theta outside the diagram would read past the grid
                const int f = std::clamp(static_cast<int>(std::lround(fi)), 0, Diagram_Phi - 1);  // a phi outside the diagram would read past the grid
                const float val = grid[static_cast<std::size_t>(t + Diagram_Theta * f)];
                // The point i = 60, j = k = 30 has r = 1 and stays outside, since normalised
                // values reach 0.952 at most. The centre, r = 0, counts as inside even for a grid
                // of zeros.
                g[static_cast<std::size_t>(i + N * (j + N * k))] = r <= val ? 20.0f : 0.0f;
            }
    return g;
}

// The picture is drawn in a made-up cubic cell of edge 5 with a single dummy atom; from the phase
// only the space group is used. The three files are written from the same sampled grid g.
void Write_Diagram_Binary(int p, const std::vector<float>& grid, const std::string& name, const std::string& kind) {
    constexpr int N = Diagram_Points;
    odx::Cell_Type cell;
    odx::Define_Cell({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, cell);
    odx::Atom_List_Type atoms;
    odx::Allocate_Atom_List(1, atoms);
    atoms.Atoms[0].Label = "Fedum";
    atoms.Atoms[0].Chem_Symbol = "Fe";
    atoms.Atoms[0].Scatt_Symbol = "Fe";
    // Any kind other than "size" gets the strain title.
    const std::string title = kind == "size" ? "Average-Size Diagram" : " Micro-Strain Diagram";
    const std::vector<float> g = Diagram_Grid(grid);

    // A file that cannot be created ends the run: writing on would lose the file and
    // report the run as complete.
    if (const rt::IoResult r = rt::open_unformatted_write(u, name + ".bin", rt::Access::stream, rt::Replace::at_close);
        !r.ok()) {
        Stop_Warning(ftext::cat({" => Error opening file: ", name, ".bin (", r.message, ")"}), 1);
        return;
    }
    {
        // The order and width of the items put here and into h form the layout of the binary file.
        // Inserting, dropping or resizing one shifts whatever follows it for a reader.
        rt::RecordWriter w;
        w.put_text(title, 80);
        w.put_text("04.06", 5);
        rt::write_unformatted(u, w);
        odx::Write_Cell_Binary(cell, u);
        odx::Write_SpaceGroup_Binary(Phase_Records[p - 1].Space_Group, u);
        odx::Write_Atom_List_Binary(atoms, u);
        rt::RecordWriter h;
        for (int k = 0; k < 4; ++k) h.put_text("", 150);
        for (int k = 0; k < 9; ++k) h.put(std::int32_t{0});
        h.put(std::int32_t{0});
        for (float v : {2.0f, 2.0f, 0.0f}) h.put(v);
        for (float v : {0.0f, 0.0f}) h.put(v);
        h.put(std::int32_t{1});
        for (float v : {0.0f, 1.0f, 2.0f}) h.put(v);
        h.put(std::int32_t{0});
        for (int k = 0; k < 3; ++k) h.put(std::int32_t{N});
        for (float v : {0.0f, 20.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f}) h.put(v);
        // One step per axis, 1 / (N - 1) for N = 61; like the 60 in Diagram_Grid it does not
        // follow N by itself.
        for (int k = 0; k < 3; ++k) h.put(1.0f / 60.0f);
        for (float v : {5.0f, 0.0f}) h.put(v);
        // The file takes the third index fastest, whereas g is stored with the first index
        // fastest, hence the loop order and the explicit index.
        for (int i = 0; i < N; ++i)
            for (int j = 0; j < N; ++j)
                for (int k = 0; k < N; ++k) h.put(g[static_cast<std::size_t>(i + N * (j + N * k))]);
        rt::write_unformatted(u, h);
        rt::close(u);
    }
    const odx::Grid3_View<float> view{g, N, N, N};
    odx::Write_Density_Map_VTS(view, cell, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, name);
    odx::Write_Binary_Grid(view, cell, ftext::fit(Run_Flags.Title, 150), name, "G");
}

}  // namespace korvane
