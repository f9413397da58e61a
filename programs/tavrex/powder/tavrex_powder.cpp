#include "tavrex/powder/tavrex_powder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numeric>
#include <optional>

#include "cell/cell_conversions.h"
#include "math/degree_trigonometry.h"
#include "math/index_sort.h"
#include "reflections/reflection_generation.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "spacegroups/orbits.h"
#include "spacegroups/set_spacegroup.h"
#include "structure_factors/radiation_setup.h"
#include "structure_factors/reflection_list_sf.h"
#include "structure_factors/single_reflection_sf.h"
#include "structure_factors/structure_factor_tables.h"
#include "text/string_utilities.h"
#include "tavrex/atomic_geometry/tavrex_geometry.h"
#include "tavrex/atomic_geometry/tavrex_plot_files.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_settings_state.h"
#include "tavrex/structure/tavrex_shelx.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex/structure/tavrex_transformations.h"

namespace tavrex {

namespace {



constexpr float pi = 3.14159265f;
constexpr int xy_unit = 67;
constexpr int prf_unit = 68;

void trace(std::string_view name) {
    if (debug.debug_level_2) write_debug_trace(2, name);
}
void empty_line() { write_screen_and_log(""); }

bool read_real(const std::string& w, float& v) {
    float x = 0.0f;
    if (w.empty() || w.find_first_of("/,") != std::string::npos || !rt::read_list_from(w, x).ok()) return false;
    v = x;
    return true;
}

std::vector<std::string> split_words(const std::string& text) {
    std::vector<std::string> words;
    std::string w;
    for (char c : text + " ") {
        if (c == ' ') {
            if (!w.empty() && words.size() < 20) words.push_back(w);
            w.clear();
        } else {
            w += c;
        }
    }
    return words;
}

float calcul_2theta(float s) {
    trace("calcul_2theta");
    float x = beam_state.wavelength * s;
    if (x * x >= 1.0f) return 180.0f;
    return 2.0f * std::atan(x / std::sqrt(1.0f - x * x)) * 180.0f / pi;
}

// Width, Lorentzian fraction and Lorentzian width of the point being computed, with the
// wavelength and particle size of the pattern.
struct profile_point {
    float H = 0.0f, eta = 0.0f, HL = 0.0f, wavelength = 0.0f, size = 0.0f;
};
profile_point current_profile;

// Root of f between x1 and x2 by Brent's method (single precision, at most 100 rounds).
float find_root_brent(const std::function<float(float)>& f, float x1, float x2, float tol) {
    constexpr float eps = 3.0e-8f;
    float a = x1, b = x2, c = x2, d = 0.0f, e = 0.0f;
    float fa = f(a), fb = f(b), fc = fb;
    for (int iter = 0; iter < 100; ++iter) {
        if ((fb > 0.0f && fc > 0.0f) || (fb < 0.0f && fc < 0.0f)) {
            c = a;
            fc = fa;
            d = e = b - a;
        }
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b, b = c, c = a;
            fa = fb, fb = fc, fc = fa;
        }
        float tol1 = 2.0f * eps * std::fabs(b) + 0.5f * tol;
        float xm = 0.5f * (c - b);
        if (std::fabs(xm) < tol1 || std::fabs(fb) < eps) return b;
        if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
            float s = fb / fa, p, q;
            if (std::fabs(a - c) < eps) {
                p = 2.0f * xm * s;
                q = 1.0f - s;
            } else {
                q = fa / fc;
                float r = fb / fc;
                p = s * (2.0f * xm * q * (q - r) - (b - a) * (r - 1.0f));
                q = (q - 1.0f) * (r - 1.0f) * (s - 1.0f);
            }
            if (p > 0.0f) q = -q;
            p = std::fabs(p);
            if (2.0f * p < std::min(3.0f * xm * q - std::fabs(tol1 * q), std::fabs(e * q))) {
                e = d;
                d = p / q;
            } else {
                d = xm;
                e = d;
            }
        } else {
            d = xm;
            e = d;
        }
        a = b;
        fa = fb;
        b += std::fabs(d) > tol1 ? d : std::copysign(tol1, xm);
        fb = f(b);
    }
    return b;
}

float width_sum(float HG, float HL) {
    return std::pow(HG, 5.0f) + 2.69269f * std::pow(HG, 4.0f) * HL + 2.42843f * std::pow(HG, 3.0f) * HL * HL +
           4.47163f * HG * HG * std::pow(HL, 3.0f) + 0.07842f * HG * std::pow(HL, 4.0f) + std::pow(HL, 5.0f);
}

// The stem of the pattern files: the CIF read last, else the SHELX file named by READ_INS,
// each up to its first "."; "tavrex" when the structure came from no file. False for
// "tavrex", whose files take lower-case extensions.
bool file_stem_name(std::string& stem) {
    const auto& run = CIF_run_state;
    std::string name;
    if (run.CIF_input_switch && !trim_right(run.CIF_file_name).empty()) name = trim_right(run.CIF_file_name);
    else if (!trim_right(shelx_state.INS_file_name).empty()) name = trim_right(shelx_state.INS_file_name);
    if (name.empty()) {
        stem = "tavrex";
        return false;
    }
    stem = name.substr(0, name.find('.'));
    return true;
}

constexpr int pm2k_unit = 69;

void write_PM2K_head() {
    // A fragment that cannot be created is said so, and the peak lines and the end are then
    // skipped (the channel is not open): otherwise the end would announce a PM2K_hkl.inp that
    // holds nothing (a failure reported as success).
    if (!rt::open_write(pm2k_unit, "PM2K_hkl.inp", rt::Replace::at_close).ok()) {
        write_spaced_message("  !! Unable to create the PM2K_hkl.inp file !!");
        return;
    }
    auto w = [](const std::string& l) { rt::write_record(pm2k_unit, l); };
    const auto& c = cell_state.cell_parameters;
    const auto& g = space_group_state.space_group;
    auto nm = [&](const char* text, float v) { return text + rt::format("(F12.8)", v / 10.0f); };
    auto deg = [&](const char* text, float v) { return text + rt::format("(F10.5)", v); };
    const std::string unit_comment = "         /* unit cell parameters in nm */";
    std::string symbol;
    for (char ch : trim_right(g.SPG_Symb))
        if (ch != ' ') symbol += ch;
    std::string phase_end = "\"" + symbol + "\")";
    w("// Part of input file for PM2K ");
    w("");
    w("// add spectral components");
    w("addWavelength(" + rt::format("(F12.8)", beam_state.wavelength / 10.0f) + ", 1)");
    w("");
    w("// define cell parameters");
    // A trigonal group has no cell block of its own: no cell lines and no phase are written.
    const std::string system = trim_right(g.CrystalSys);
    auto starts = [&](const char* name) { return system.rfind(name, 0) == 0; };
    if (starts("Triclinic")) {
        w(nm("par aTricl ", c[0]) + unit_comment);
        w(nm("par bTricl ", c[1]));
        w(nm("par cTricl ", c[2]));
        w(deg("par alphaTricl ", c[3]) + "         /* cell angles in deg. */");
        w(deg("par betaTricl  ", c[4]));
        w(deg("par gamaTricl  ", c[5]));
        w("addPhase(aTricl, bTricl, cTricl, alphaTricl, betaTricl, gamaTricl, " + phase_end);
    } else if (starts("Monoclinic")) {
        w(nm("par aMonocl ", c[0]) + unit_comment);
        w(nm("par bMonocl ", c[1]));
        w(nm("par cMonocl ", c[2]));
        w(deg("par betaMonocl ", c[4]) + "         /* monoclinic beta angle in deg. */");
        w("addPhase(aMonocl, bMonocl, cMonocl, 90, betaMonocl, 90, " + phase_end);
    } else if (starts("Orthorhombic")) {
        w(nm("par aOrtho ", c[0]) + unit_comment);
        w(nm("par bOrtho ", c[1]));
        w(nm("par cOrtho ", c[2]));
        w("addPhase(aOrtho, bOrtho, cOrtho, 90, 90, 90, " + phase_end);
    } else if (starts("Tetragonal")) {
        w(nm("par aTetra ", c[0]) + unit_comment);
        w(nm("par cTetra ", c[2]));
        w("addPhase(aTetra, aTetra, cTetra, 90, 90, 90, " + phase_end);
    } else if (starts("Rhombohedral")) {
        w(nm("par aRhomb ", c[0]) + unit_comment);
        w(deg("par alphaRhomb ", c[3]));
        w("addPhase(aRhomb, aRhomb, aRhomb, alphaRhomb, alphaRhomb, alphaRhomb, " + phase_end);
    } else if (starts("Hexagonal")) {
        w(nm("par aHexa ", c[0]) + unit_comment);
        w(nm("par cHexa ", c[2]));
        w("addPhase(aHexa, aHexa, cHexa, 90, 90, 120, " + phase_end);
    } else if (starts("Cubic")) {
        w(nm("par aCub ", c[0]) + unit_comment);
        w("addPhase(aCub, aCub, aCub, 90, 90, 90, " + phase_end);
    }
    w("");
    w("// reflections list for PM2K");
}

void write_PM2K_peak(int n, const odx::Vec3i& h, float r) {
    trace("write_PM2K_peak");
    if (!rt::is_open(pm2k_unit)) return;
    std::string line = "addPeak(" + rt::format("(I4,',',I4,',',I4,',')", h[0], h[1], h[2]) + " int_";
    line += n <= 9 ? rt::format("(I1)", n) : n <= 99 ? rt::format("(I2)", n) : n <= 999 ? rt::format("(I3)", n)
                                                                                          : rt::format("(I6)", n);
    if (r < 0.0f)
        line += n <= 9 ? "   1000. min 0.)" : n <= 99 ? "  1000. min 0.)" : " 1000. min 0.)";
    else
        line += std::string(n <= 9 ? 3 : n <= 99 ? 2 : 1, ' ') + rt::format("(F10.2)", 1000.0f * r) + " min 0.)";
    rt::write_record(pm2k_unit, line);
}

void close_PM2K() {
    if (!rt::is_open(pm2k_unit)) return;
    rt::write_record(pm2k_unit, "");
    rt::close(pm2k_unit);
    write_spaced_message(" ... PM2K_hkl.inp file has been created : hkl reflections list has to be copied in the PM2K input file.");
}

// The input atoms as the library's list: the chemical occupancy on the site's share of the
// general position, and the anisotropic displacements, when the atom has them, as betas.
odx::Atom_List_Type structure_factor_atoms(const odx::Space_Group_Type& g) {
    const auto& atoms = atom_list_state.atoms;
    odx::Atom_List_Type list;
    odx::Allocate_Atom_List(static_cast<int>(atoms.size()), list);
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        auto& a = list.Atoms[i];
        const auto& s = atoms[i];
        a.Label = trim_right(s.label);
        a.Chem_Symbol = trim_right(s.typ).substr(0, 2);
        a.Scatt_Symbol = trim_right(s.typ);
        a.Coords = {s.coord[0], s.coord[1], s.coord[2]};
        a.Biso = s.Biso;
        a.Mult = odx::Site_Multiplicity(a.Coords, g);
        a.Occ = static_cast<float>(a.Mult) * s.occ_perc / static_cast<float>(g.Multip);
        // An atom given with anisotropic displacements keeps them: its equivalent Biso alone
        // gives structure factors that are not those of the structure (thpp.cif of the
        // independent checks: strong reflections to 8 % off, 1.7 % on the sum of |F|).
        if (s.aniso && std::any_of(s.adp.begin(), s.adp.end(), [](float u) { return u != 0.0f; })) {
            a.Thermal_Kind = "aniso";
            a.Aniso_Kind = "beta";
            a.U = odx::U_To_Betas(s.adp, cell_state.crystal_cell);
        }
    }
    return list;
}

}  // namespace

float LP_factor(char beam, float two_theta) {
    float theta = 0.5f * two_theta;
    float s = odx::Sin_Deg_sp(theta), c = odx::Cos_Deg_sp(theta);
    float c2 = odx::Cos_Deg_sp(two_theta);
    if (beam == 'X') return (1.0f + 0.79f * c2 * c2) / (2.0f * s * s * c);
    return 1.0f / (2.0f * s * s * c);
}

void combine_GL_widths(float HG, float HL, float& H, float& eta) {
    H = std::pow(width_sum(HG, HL), 0.2f);
    float q = H > 0.0f ? HL / H : 0.0f;  // a zero width would put a NaN mixing factor into the profile
    eta = 1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q;
}

float mixing_residual(float x) {
    return current_profile.eta - (1.36603f * x - 0.47719f * x * x + 0.11116f * x * x * x);
}

float width_residual(float HG) { return current_profile.H - std::pow(width_sum(HG, current_profile.HL), 0.2f); }

void split_pV_widths(float H, float& HG, float& HL) {
    current_profile.H = H;
    float x = find_root_brent(mixing_residual, 0.0f, 1.0f, 1.0e-6f);
    current_profile.HL = x * H;
    HL = current_profile.HL;
    HG = find_root_brent(width_residual, 0.0f, H, 1.0e-6f);
}

void calcul_new_profile(float H, float two_theta, float& H_new, float& eta_new) {
    current_profile.H = H;
    float HG = 0.0f, HL = 0.0f;
    split_pV_widths(H, HG, HL);
    const float theta = 0.5f * two_theta;
    HL += (2.0f * current_profile.wavelength / (pi * current_profile.size * odx::Cos_Deg_sp(theta))) * (180.0f / pi);
    current_profile.HL = HL;
    combine_GL_widths(HG, HL, H_new, eta_new);
}

void identify_gen_hkl(const std::vector<std::string>& args, bool pattern_request) {
    auto& p = powder_requests;
    // The range kind of this request replaces that of an earlier one: the list is made in the
    // first kind set (sin(theta)/lambda, Q, d, 2theta, theta), so a kind left from an earlier
    // line would read a 2theta range as d spacings and generate a wrong list.
    auto select = [&p](bool& kind) {
        p.kind_STL = p.kind_Q = p.kind_D = p.kind_2TH = p.kind_TH = false;
        kind = true;
    };
    if (pattern_request) {
        select(p.kind_2TH);
        p.range_min = x_pattern.xmin;
        p.range_max = x_pattern.xmax;
        p.pattern = p.out = p.keyword_GEN_HKL = true;
        return;
    }
    const std::string& line = keyword_input.line;
    std::string upper = odx::Upper_Case(line);
    auto eq = upper.find('=');
    if (eq == std::string::npos) {
        write_argument_warning("", "GEN_HKL");
        return;
    }
    const std::string& a1 = args.empty() ? std::string() : args[0];
    if (a1.rfind("2TH", 0) == 0)
        select(p.kind_2TH);
    else if (a1.rfind("TH", 0) == 0)
        select(p.kind_TH);
    else if (a1.rfind("STL", 0) == 0)
        select(p.kind_STL);
    else if (a1.rfind("D", 0) == 0)
        select(p.kind_D);
    else if (a1.rfind("Q", 0) == 0)
        select(p.kind_Q);
    auto after_eq = split_words(upper.substr(eq + 1));
    if (after_eq.empty() || !read_real(after_eq[0], p.range_min)) {
        write_read_error_line("GEN_HKL");
        return;
    }
    auto mx = upper.rfind("MAX=");
    if (mx == std::string::npos) return;
    auto rest = split_words(upper.substr(mx + 4));
    p.out = p.pattern = p.size = false;
    // A range typed by the user ends the pattern file that the settings or the command line
    // asked for: the run is no longer a plain conversion.
    file_creation_settings.create_PAT_PRF = false;
    CIF_run_state.create_PAT_PRF_out_switch = false;
    if (rest.empty() || !read_real(rest[0], p.range_max)) {
        write_read_error_line("GEN_HKL");
        return;
    }
    for (std::size_t i = 1; i < rest.size(); ++i) {
        const std::string& w = rest[i];
        if (w.rfind("OUT", 0) == 0) {
            p.out = true;
        } else if (w.substr(0, 7) == "PATTERN" || w.substr(0, 7) == "PROFILE" || w.rfind("PAT", 0) == 0 ||
                   w.rfind("PRF", 0) == 0 || w.rfind("PROF", 0) == 0) {
            p.pattern = true;
        } else if (w.rfind("SIZE=", 0) == 0) {
            float v = 0.0f;
            if (!read_real(w.substr(5), v)) {
                write_read_error_line("GEN_HKL");
                return;
            }
            p.particle_size = v;
            if (p.pattern) p.size = true;
        } else if (w.rfind("PM2K", 0) == 0) {
            p.PM2K = true;
        }
    }
    p.keyword_GEN_HKL = true;
}

void run_gen_hkl(bool pattern_request) {
    if (!powder_requests.keyword_GEN_HKL) return;
    if (!pattern_request || !pdp_cu) {
        generate_HKL();
        return;
    }
    float saved = beam_state.wavelength;
    bool saved_flag = beam_state.keyword_WAVE;
    beam_state.wavelength = 1.5406f;
    beam_state.keyword_WAVE = true;
    generate_HKL();
    beam_state.wavelength = saved;
    beam_state.keyword_WAVE = saved_flag;
}

namespace {

// The structure factors of the reflections of the range, listed with their angles and
// intensities for a wavelength; the PM2K peaks and the powder pattern from them.
void structure_factor_list(const odx::Cell_Type& cell, const odx::Space_Group_Type& g, float smin, float smax, int n_est,
                           float L, bool listing, const std::string& beam_kind) {
    auto& p = powder_requests;
    odx::Atom_List_Type list = structure_factor_atoms(g);
    odx::Reflection_List_Type sf;
    odx::Unique_Reflection_List(cell, g, true, smin, smax, "s", n_est, sf);
    bool neutrons = beam_kind == "neutrons", electrons = beam_kind == "electrons";
    std::string mode = neutrons ? "NUC" : electrons ? "ELE" : "XRA";
    // With the listing, the library's account of the scattering data goes through a work file.
    constexpr int sfac_unit = 22;
    const char* sfac_name = "sfac.txt";
    const bool sfac_listing = listing && rt::open_write(sfac_unit, sfac_name).ok();
    std::optional<int> sfac_channel;
    if (sfac_listing) sfac_channel = sfac_unit;
    if (mode == "XRA") {
        odx::Set_Structure_Factor_Tables(sf, list, g, mode, L, sfac_channel);
        odx::Reflection_List_Structure_Factors(list, g, sf, mode, L);
        odx::Set_Species_Scattering_Factors(list, mode, L);
    } else {
        odx::Set_Structure_Factor_Tables(sf, list, g, mode, std::nullopt, sfac_channel);
        odx::Reflection_List_Structure_Factors(list, g, sf, mode);
        odx::Set_Species_Scattering_Factors(list, mode);
    }
    if (sfac_listing) {
        rt::close(sfac_unit);
        if (rt::open_read(sfac_unit, sfac_name).ok()) {
            std::string line;
            while (rt::read_record(sfac_unit, line).ok()) write_screen_and_log(line.substr(0, std::min<std::size_t>(256, line.size())));
            rt::close(sfac_unit);
        }
        std::error_code ec;
        std::filesystem::remove(sfac_name, ec);
    }
    bool tth = p.kind_2TH;
    int N = sf.Num_Reflections;
    if (listing) {
        if (tth && !electrons)
            write_screen_and_log(std::string("           H   K   L   Mult        2Theta     SinTh/Lda          dspc          |Fc|") +
                                 "         Phase        F-Real        F-Imag           Lp         |Fc|^2       I/Imax");
        else if (tth)
            write_screen_and_log(std::string("           H   K   L   Mult        2Theta     SinTh/Lda          dspc          |Fc|") +
                                 "         Phase        F-Real        F-Imag        |Fc|^2");
        else
            write_screen_and_log(std::string("           H   K   L   Mult     SinTh/Lda          dspc          |Fc|         Phase") +
                                 "        F-Real        F-Imag        |Fc|^2");
        empty_line();
    }
    std::vector<float> two_theta(N, 0.0f), LP(N, 0.0f), II(N, 0.0f), F2(N, 0.0f);
    char code = neutrons ? 'N' : electrons ? 'E' : 'X';
    const auto& sh = two_theta_shift;
    for (int k = 0; k < N; ++k) {
        auto& r = sf.Reflections[k];
        float f2 = 0.0f;
        std::complex<float> fc;
        odx::Single_Reflection_Structure_Factor('P', code, r.Hkl, r.S * r.S, list, g, f2, {}, &fc);
        F2[k] = f2;
        r.Fc = std::sqrt(f2);
        r.F_Real = fc.real();
        r.F_Imag = fc.imag();
        r.Phase = odx::Atan2_Deg_sp(fc.imag(), fc.real());
        if (tth) {
            float x = L * r.S;
            float t = x * x >= 1.0f ? 180.0f : 2.0f * std::asin(x) * 180.0f / pi;
            float rad = pi * t / 180.0f;
            two_theta[k] = t + sh.zero + sh.cos_coefficient * std::cos(rad) + sh.sin_coefficient * std::sin(rad);
            if (!electrons) {
                LP[k] = LP_factor(neutrons ? 'N' : 'X', two_theta[k]);
                II[k] = f2 * LP[k] * static_cast<float>(r.Mult);
            }
        }
    }
    float imax = 0.0f;
    for (float v : II) imax = std::max(imax, v);
    if (listing) {
        for (int k = 0; k < N; ++k) {
            const auto& r = sf.Reflections[k];
            float d = 0.5f / r.S;
            std::string head = rt::format("(I5,3X,3I4,2X,I5)", k + 1, r.Hkl, r.Mult);
            if (tth && !electrons)
                write_screen_and_log(head + rt::format("(7F14.5,2F14.3,3X,F10.3)", two_theta[k], r.S, d, r.Fc, r.Phase,
                                                       r.F_Real, r.F_Imag, LP[k], F2[k],
                                                       // a pattern of zero intensities would print NaN relative intensities
                                                       imax > 0.0f ? 100.0f * II[k] / imax : 0.0f));
            else if (tth)
                write_screen_and_log(head + rt::format("(7F14.5,F14.3)", two_theta[k], r.S, d, r.Fc, r.Phase, r.F_Real,
                                                       r.F_Imag, F2[k]));
            else
                write_screen_and_log(head +
                                     rt::format("(6F14.5,F14.3)", r.S, d, r.Fc, r.Phase, r.F_Real, r.F_Imag, F2[k]));
        }
    }
    if (p.PM2K)
        for (int k = 0; k < N; ++k)
            write_PM2K_peak(k + 1, sf.Reflections[k].Hkl,
                            // a pattern of zero intensities would write NaN relative intensities
                            tth && !electrons && imax > 0.0f ? II[k] / imax : -999.0f);
    if (tth && p.pattern) {
        if (!listing) write_screen_and_log("     ... calculation of powder diffraction profiles ...");
        if (electrons) {
            write_spaced_message("  !! The powder pattern is simulated for X-rays and neutrons only !!");
        } else {
            create_diffraction_pattern(neutrons ? 'n' : 'x', L, p.range_min, p.range_max, sf, two_theta, II, list);
        }
    }
    close_PM2K();
}

}  // namespace

void generate_HKL() {
    trace("generate_HKL");
    auto& p = powder_requests;
    const auto& b = beam_state;
    const auto& g = space_group_state.space_group;
    const auto& atoms = atom_list_state.atoms;
    // A pattern made quietly for every structure file read keeps its listing off the screen.
    struct restore_screen {
        bool saved = screen_output;
        ~restore_screen() { screen_output = saved; }
    } restore;
    // The stored setting: a range typed with MAX= has cleared it (the listing is then shown).
    if (file_creation_settings.create_PAT_PRF && !CIF_run_state.create_PAT_PRF_out_switch) screen_output = false;
    bool show = screen_output && details_on_screen;
    if (atoms.empty() && p.pattern) {
        write_spaced_message("  !! No input atoms : diffraction pattern can not be calculated !!");
        p.pattern = false;
    }
    if (show) {
        if (b.keyword_WAVE) {
            write_screen_and_log("    . hkl list generation (l=" + rt::format("(F8.5)", b.wavelength) + " A)");
            write_screen_and_log("      ---------------------------------");
        } else {
            write_screen_and_log("    . hkl list generation");
            write_screen_and_log("      -------------------");
        }
        empty_line();
    } else {
        write_screen_and_log("     ... generation of hkl reflections ...");
    }
    if (!space_group_state.keyword_SPGR || g.NumSpg == 0) {
        write_spaced_message(" SPGR parameter (space group) is a mandatory parameter for this calculation !");
        return;
    }
    if (!cell_state.keyword_CELL) {
        write_spaced_message(" CELL parameters (in A) are mandatory parameters for this calculation !");
        return;
    }
    if ((p.kind_2TH || p.kind_TH) && !b.keyword_WAVE) {
        write_spaced_message(" WAVE parameter (wavelength in A) is a mandatory parameter for this calculation !");
        return;
    }
    enum class Kind { STL, Q, D, TTH, TH, none };
    Kind kind = p.kind_STL  ? Kind::STL
                : p.kind_Q  ? Kind::Q
                : p.kind_D  ? Kind::D
                : p.kind_2TH ? Kind::TTH
                : p.kind_TH ? Kind::TH
                            : Kind::none;
    // No range kind given: the shell has no limits at all.
    if (kind == Kind::none) {
        write_spaced_message(" The range of the reflection list (STL, Q, D, 2TH or TH) is not known !");
        return;
    }
    float L = b.wavelength, smin = 0.0f, smax = 0.0f;
    // A zero wavelength would divide the angles by zero: an infinite shell.
    if ((kind == Kind::TTH || kind == Kind::TH) && !(std::isfinite(L) && L != 0.0f)) {
        write_spaced_message(" WAVE parameter (wavelength in A) is a mandatory parameter for this calculation !");
        return;
    }
    switch (kind) {
        case Kind::STL: smin = p.range_min, smax = p.range_max; break;
        case Kind::Q: smin = p.range_min / 12.566371f, smax = p.range_max / 12.566371f; break;
        case Kind::D:
            // A smallest d of zero would divide by zero: a shell without end. A largest d of
            // zero gives an infinite s_min, hence an empty shell.
            if (p.range_min == 0.0f) {
                write_spaced_message(" The smallest d-spacing of the range has to be positive !");
                return;
            }
            smin = p.range_max != 0.0f ? 0.5f / p.range_max : HUGE_VALF;
            smax = 0.5f / p.range_min;
            break;
        case Kind::TTH:
            smin = std::sin(p.range_min * pi / 360.0f) / L, smax = std::sin(p.range_max * pi / 360.0f) / L;
            break;
        case Kind::TH:
            smin = std::sin(p.range_min * pi / 180.0f) / L, smax = std::sin(p.range_max * pi / 180.0f) / L;
            break;
        default: break;
    }
    create_cell_type();
    if (cell_state.cell_volume < 0.1f) volume_calculation("no_out");
    const auto& cell = cell_state.crystal_cell;
    // A cell without a volume would divide the reflection estimate by zero.
    if (!(std::isfinite(cell.volume) && cell.volume > 0.0f)) {
        write_spaced_message(" CELL parameters (in A) are mandatory parameters for this calculation !");
        return;
    }
    // A shell without an upper end (limits typed beyond the real range) holds endless reflections.
    if (std::isnan(smin) || !std::isfinite(smax)) {
        write_spaced_message(" The range of the reflection list (STL, Q, D, 2TH or TH) is not known !");
        return;
    }
    // A shell that holds no s (s_max not above zero, or the limits crossed) has no reflection.
    const bool empty_shell = !(smax > 0.0f) || smin > smax;
    std::vector<odx::Reflection_Type> reflex;
    int n = 0, n_est = 0;
    if (!empty_shell) {
        // The reflections of the range are counted before any is made: a list that the memory
        // could not hold is refused.
        const double points = lattice_points_in_shell(cell, smin, smax, gen_hkl_list_limit);
        if (!(points <= gen_hkl_list_limit)) {
            write_spaced_message(rt::format("(A,I0,A)", " Too many reflections in the range (more than ",
                                            static_cast<long long>(gen_hkl_list_limit), "): reduce the range !"));
            note_input_error({});  // the message alone; no list was made, so the run has failed
            return;
        }
        n_est = odx::Estimate_Reflection_Count(smax, cell.volume, smin);
        // Enough room for every reflection of the shell, Friedel mates included: the volume
        // estimate misses a cell with one very long axis, the count of the lattice points does not.
        n_est = static_cast<int>(std::max(static_cast<double>(std::max(n_est, 1)) * 2.0, points) + 100.0);
        reflex.resize(n_est);
        if (g.Centred == 2)
            odx::Unique_Reflections_In_Range(cell, g, true, smin, smax, n, reflex);
        else
            odx::Generate_Reflections_In_Box(cell, g, smin, smax, n, reflex);
    }
    if (show) {
        write_screen_and_log(" ");
        std::string line;
        switch (kind) {
            case Kind::STL:
                line = rt::format("('   Number of reflections in the ',F8.5,' - ',F8.5,A,I6)", p.range_min, p.range_max,
                                  " SinTheta/lambda (A-1) range: ", n);
                break;
            case Kind::Q:
                line = rt::format("('   Number of reflections in the ',F8.5,' - ',F8.5,A,I6)", p.range_min, p.range_max,
                                  " Q (A-1) range: ", n);
                break;
            case Kind::D:
                line = rt::format("('   Nb of reflections in the ',F8.5,' - ',F8.5,A,I6)", p.range_min, p.range_max,
                                  " d_hkl(A) range: ", n);
                break;
            case Kind::TTH:
                line = rt::format("('   Number of reflections in the ',F7.2,' - ',F7.2,A,I6)", p.range_min, p.range_max,
                                  " 2Theta (deg.) range: ", n);
                break;
            default:
                line = rt::format("('   Number of reflections in the ',F7.2,' - ',F7.2,A,I6)", p.range_min, p.range_max,
                                  " Theta (deg.) range: ", n);
                break;
        }
        write_screen_and_log(line);
        write_screen_and_log(" ");
    }
    if (n == 0) return;  // reflex[0] of an empty list below would read past it
    if (show) {
        const char* names[3] = {"  h range: ", "  k range: ", "  l range: "};
        for (int i = 0; i < 3; ++i) {
            int lo = reflex[0].Hkl[i], hi = lo;
            for (int k = 0; k < n; ++k) lo = std::min(lo, reflex[k].Hkl[i]), hi = std::max(hi, reflex[k].Hkl[i]);
            write_screen_and_log(names[i] + rt::format("(2I4)", lo, hi));
        }
        empty_line();
    }
    if (!p.out && !p.pattern) return;
    if (p.PM2K) write_PM2K_head();
    std::vector<float> s_values(n);
    for (int i = 0; i < n; ++i) s_values[i] = reflex[i].S;
    std::vector<int> order(n);
    odx::SORT_Real(s_values, n, order);
    std::string beam_kind = trim_right(b.beam_type);
    bool listing = show && p.out;
    if (!(screen_output && p.out))
        write_screen_and_log("     ... calculation of (" + beam_kind + ") structure factors for the " + rt::format("(I6)", n) +
                             " reflections ...");

    if (!atoms.empty() && b.keyword_WAVE) {
        structure_factor_list(cell, g, smin, smax, n_est, L, listing, beam_kind);
        return;
    }

    // Plain list: no atoms or no wavelength.
    bool wave = b.keyword_WAVE;
    const char* stl_head = "   num    h   k   l     m           STL      Q(A-1)        d(A)";
    if (kind == Kind::TH)
        write_screen_and_log(std::string(stl_head) + "    theta(deg).");
    else if (kind == Kind::TTH || wave)
        write_screen_and_log(std::string(stl_head) + "   2theta(deg).");
    else
        write_screen_and_log(stl_head);
    empty_line();
    for (int i = 0; i < n; ++i) {
        const auto& r = reflex[order[i]];
        std::string row = rt::format("(I6,1X,3I4,I6,6X,F8.5,4X,F8.5,4X,F8.5)", i + 1, r.Hkl, r.Mult, r.S, 12.566371f * r.S,
                                     0.5f / r.S);
        if (kind == Kind::TH)
            row += rt::format("(8X,F7.3)", 0.5f * calcul_2theta(r.S));
        else if (kind == Kind::TTH || wave)
            row += rt::format("(8X,F7.3)", calcul_2theta(r.S));
        write_screen_and_log(row);
        if (p.PM2K) write_PM2K_peak(i + 1, r.Hkl, -999.0f);
    }
    close_PM2K();
}

void calcul_SFAC_hkl() {
    trace("calcul_SFAC_hkl");
    const auto& atoms = atom_list_state.atoms;
    const auto& b = beam_state;
    if (atoms.empty()) {
        write_spaced_message("  !! No input atoms !!");
        return;
    }
    odx::Space_Group_Type g;
    odx::Set_SpaceGroup(adjust_left(space_group_state.space_group_symbol), g);
    if (g.NumSpg == 0) {
        write_spaced_message("  !! No defined space group !!");
        return;
    }
    // With atoms and group known but no cell the factors would be those of a zero cell.
    if (!cell_state.keyword_CELL) return;
    if (cell_state.cell_volume < 0.1f) volume_calculation("out");
    create_cell_type();
    set_reciprocal_metrics();
    const auto& cell = cell_state.crystal_cell;
    std::string beam_kind = trim_right(b.beam_type);
    bool neutrons = beam_kind == "neutrons", electrons = beam_kind == "electrons";
    empty_line();
    write_screen_and_log(neutrons    ? "    . Structure factor calculation (neutrons)"
                         : electrons ? "    . Structure factor calculation (electrons)"
                                     : "    . Structure factor calculation (X-rays)");
    write_screen_and_log("      ----------------------------------------");
    empty_line();
    if (b.keyword_WAVE) write_screen_and_log("     . Wavelength : " + rt::format("(F10.5)", b.wavelength));
    odx::Atom_List_Type list = structure_factor_atoms(g);
    const auto& shift = two_theta_shift;
    for (std::size_t i = 0; i < sfac_hkl_list.size(); ++i) {
        odx::Vec3i h{static_cast<int>(sfac_hkl_list[i][0]), static_cast<int>(sfac_hkl_list[i][1]),
                     static_cast<int>(sfac_hkl_list[i][2])};
        if (odx::Is_Absent_Real_Reflection(odx::Vec3{static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])}, g)) {
            empty_line();
            write_screen_and_log(rt::format("(' Reflection (',3I3,') is absent in the current space group !')", h));
            empty_line();
            continue;
        }
        float Q = 0.0f, d_hkl = 0.0f, s = 0.0f;
        calcul_hkl_d_stl_Q({static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])}, Q, d_hkl, s);
        float d = 0.5f / s;
        float tth = 0.0f;
        if (b.keyword_WAVE) {
            float x = b.wavelength / (2.0f * d);
            tth = x * x >= 1.0f ? 180.0f : 2.0f * std::asin(x) * 180.0f / pi;
            float rad = pi * tth / 180.0f;
            tth += shift.zero + shift.cos_coefficient * std::cos(rad) + shift.sin_coefficient * std::sin(rad);
        }
        // A shell whose count does not fit the list's integer capacity (indices far beyond any
        // measurement) would overflow it and cannot be held in memory: refused, the next goes on.
        const int estimate = odx::Estimate_Reflection_Count(1.01f * s, cell.volume, 0.99f * s);
        if (estimate > (std::numeric_limits<int>::max() - 50) / 2) {
            write_spaced_message(rt::format("(' Reflection (',3I3,') has too many neighbours to be listed !')", h));
            continue;
        }
        const int capacity = std::max(estimate, 1) * 2 + 50;
        odx::Reflection_List_Type sf;
        odx::Unique_Reflection_List(cell, g, true, 0.99f * s, 1.01f * s, "s", capacity, sf);
        if (neutrons || electrons) {
            std::string mode = neutrons ? "NUC" : "ELE";
            odx::Set_Structure_Factor_Tables(sf, list, g, mode);
            odx::Reflection_List_Structure_Factors(list, g, sf, mode);
            odx::Set_Species_Scattering_Factors(list, mode);
        } else {
            odx::Set_Structure_Factor_Tables(sf, list, g);
            odx::Reflection_List_Structure_Factors(list, g, sf);
            odx::Set_Species_Scattering_Factors(list);
        }
        if (i == 0) {
            empty_line();
            if (b.keyword_WAVE)
                write_screen_and_log(std::string("           H   K   L   Mult      2Theta     SinTh/Lda         dspc         |Fc|") +
                                     "         Phase          F-Real        F-Imag       |Fc|^2");
            else
                write_screen_and_log(std::string("           H   K   L   Mult   SinTh/Lda          dspc         |Fc|         Phase") +
                                     "          F-Real        F-Imag       |Fc|^2");
            empty_line();
        }
        for (int k = 0; k < sf.Num_Reflections; ++k) {
            const auto& r = sf.Reflections[k];
            if (r.Hkl[0] != h[0] && r.Hkl[1] != h[1] && r.Hkl[2] != h[2]) continue;
            std::string line = rt::format("(I5,3X,3I4,I5)", static_cast<int>(i + 1), r.Hkl, r.Mult);
            if (b.keyword_WAVE) line += rt::format("(F14.5)", tth);
            line += rt::format("(6F14.5,F14.3)", r.S, 0.5f / r.S, r.Fc, r.Phase, r.F_Real, r.F_Imag, r.Fc * r.Fc);
            write_screen_and_log(line);
        }
    }
    empty_line();
}

namespace {

// Width H and Lorentzian fraction eta of the peaks at the point 2theta, size-broadened when
// a particle size was given; both are left in the current profile state.
void point_profile(const pattern_set& ps, float tth, float& H, float& eta) {
    const auto& p = powder_requests;
    const float t = std::tan(0.5f * tth * pi / 180.0f);
    // U, V and W of tavrex.ini can make the Caglioti sum negative: its square root would be
    // NaN, so such a point has no width and no peak, only the background.
    const float caglioti = (ps.U * t + ps.V) * t + ps.W;
    const bool has_width = caglioti >= 0.0f;
    H = has_width ? std::sqrt(caglioti) : 0.0f;
    eta = ps.eta0 + ps.eta1 * tth;
    current_profile.H = H;
    current_profile.eta = eta;
    // A particle size of 0 would divide the size broadening by zero: that size adds none.
    if (has_width && p.size && p.particle_size != 0.0f) {
        calcul_new_profile(H, tth, H, eta);
        current_profile.H = H;
        current_profile.eta = eta;
    }
}

}  // namespace

// No table of the peaks inside the range of each point (reflections x points) is kept: it
// feeds no output, and a sound large job (a 30 A cell to 150 degrees, about 245000
// reflections on 14800 points: 14 GB of integers) could not allocate it.
void create_diffraction_pattern(char beam, float wavelength, float tth_min, float tth_max,
                                const odx::Reflection_List_Type& list, const std::vector<float>& two_theta,
                                const std::vector<float>& intensity, const odx::Atom_List_Type& atoms) {
    trace("create_diffraction_pattern");
    const pattern_set ps = beam == 'x' ? x_pattern : n_pattern;
    const auto& p = powder_requests;
    current_profile = {};
    current_profile.wavelength = wavelength;
    current_profile.size = p.particle_size;
    int np = static_cast<int>((tth_max - tth_min) / ps.step);
    int N = list.Num_Reflections;
    std::string stem;
    const bool from_file = file_stem_name(stem);
    stem += "_pat_" + std::string(1, beam);
    std::string prf_name = stem + (from_file ? ".PRF" : ".prf"), xy_name = stem + (from_file ? ".XY" : ".xy");
    const std::string dashes = "!" + std::string(80, '-');
    const char tab = '\t';
    rt::close(xy_unit);
    // Files that did not exist are removed again when the pattern cannot be written whole
    // (a cut XY or profile file would be read by the plotting and refinement programs as a
    // shorter pattern); those being replaced keep their old contents.
    const bool new_xy = !rt::file_exists(xy_name), new_prf = !rt::file_exists(prf_name);
    if (!rt::open_write(xy_unit, xy_name, rt::Replace::at_close).ok()) {
        write_spaced_message("  !! Unable to create the " + xy_name + " file !!");
        return;
    }
    rt::close(prf_unit);
    if (!rt::open_write(prf_unit, prf_name, rt::Replace::at_close).ok()) {
        rt::close(xy_unit);
        write_spaced_message("  !! Unable to create the " + prf_name + " file !!");
        return;
    }
    // The first failed write of either file; the pattern is then abandoned.
    rt::IoResult xy_failed, prf_failed;
    auto xy = [&](const std::string& l) {
        if (xy_failed.ok()) xy_failed = rt::write_record(xy_unit, l);
    };
    auto abandon = [&](bool xy_open, bool prf_open) {
        if (xy_open) {
            if (new_xy) rt::close_delete(xy_unit);
        } else if (new_xy) {
            std::remove(xy_name.c_str());
        }
        if (prf_open) {
            if (new_prf) rt::close_delete(prf_unit);
        } else if (new_prf) {
            std::remove(prf_name.c_str());
        }
        // The files being replaced stay open: the failed run's stop keeps their old contents.
    };
    // A data line that cannot be written ends the program, its files abandoned: an XY line
    // too, or the run would end on "pattern has been created" over a cut file.
    auto write_failure = [&](bool xy_open, bool prf_open) {
        abandon(xy_open, prf_open);
        empty_line();
        if (!prf_failed.ok()) {
            for (const char* l : {" !! ---------------------------------------------------------------------- !!",
                                  " !!                                                                        !!",
                                  " !! Problem of writing format in PRF file; decrease the scale factor value ?!",
                                  " !!                        Tavrex will be stopped                        !!",
                                  " !!                                                                        !!",
                                  " !! ---------------------------------------------------------------------- !!"})
                write_screen_and_log(l);
            empty_line();
        }
        rt::stop_program(1, rt::first_write_error());
    };
    bool xr = beam == 'x';
    xy(dashes);
    xy(xr ? "!      Simulation of X-ray diffraction pattern. XY file created by TAVREX"
          : "!      Simulation of neutron diffraction pattern. XY file created by TAVREX");
    xy(dashes);
    // The structure file read last, CIF before INS.
    const auto& run = CIF_run_state;
    const std::string cif_name = run.CIF_input_switch ? trim_right(run.CIF_file_name) : std::string();
    const std::string ins_name = trim_right(shelx_state.INS_file_name);
    if (!cif_name.empty()) xy("! . Input CIF file : " + cif_name);
    else if (!ins_name.empty()) xy("! . Input INS file : " + ins_name);
    xy("! ");
    xy("! Diffraction pattern features :");
    xy("!   . Wavelength  (A)               = " + rt::format("(F12.5)", wavelength));
    xy("!   . 2theta_min  (deg.)            = " + rt::format("(F8.3)", tth_min));
    xy("!   . 2theta_max  (deg.)            = " + rt::format("(F8.3)", tth_max));
    xy("!   . 2theta_step (deg.)            = " + rt::format("(F8.3)", ps.step));
    xy("!   . Scale factor                  = " + rt::format("(E10.2)", ps.scale));
    xy("!   . Constant background value     = " + rt::format("(F6.0)", ps.background));
    xy("!   . Pseudo-Voigt profile function  :  PV =  eta*L + (1-eta)*G");
    xy("!                                      eta = eta0 + 2Theta*eta1");
    xy("!       . Lorentzian components      : eta  = " + rt::format("(F8.3)", ps.eta0));
    xy("!                                      eta1 = " + rt::format("(F8.3)", ps.eta1));
    xy("!       . Resolution UVW parameters  (Cagliotti formula)");
    xy("!                                         U = " + rt::format("(F8.4)", ps.U));
    xy("!                                         V = " + rt::format("(F8.4)", ps.V));
    xy("!                                         W = " + rt::format("(F8.4)", ps.W));
    if (p.size) xy("!   . Particle size              = " + rt::format("(F8.2)", p.particle_size) + " A");
    xy(dashes);
    xy("! ");
    xy("! Structural informations:");
    xy("!   . Space group: " + trim_right(space_group_state.space_group.SPG_Symb));
    const auto& c = cell_state.cell_parameters;
    xy("!   . Cell parameters: " + rt::format("(3F10.4,3F8.2)", c[0], c[1], c[2], c[3], c[4], c[5]));
    xy("!   . Atoms (x y z Biso %occ): " + rt::format("(I6)", atoms.N_Atoms));
    for (const auto& a : atoms.Atoms)
        xy("! " + rt::format("(5X,2A6,3F10.5,2F8.4)", trim_right(a.Label), trim_right(a.Chem_Symbol), a.Coords, a.Biso,
                             a.Occ));
    xy(dashes);

    auto prf = [&](const std::string& l) {
        if (prf_failed.ok()) prf_failed = rt::write_record(prf_unit, l);
    };
    if (xr) {
        const std::string title = "Simulation of X-ray diffraction pattern. PRF file created by TAVREX";
        if (p.size)
            prf(title + " (particle size=" + rt::format("(F8.2)", p.particle_size) + " A)");
        else if (!cif_name.empty())
            prf(title + " (input CIF file :" + cif_name + ")");
        else if (!ins_name.empty())
            prf(title + " (input INS file :" + ins_name + ")");
        else
            prf(title);
    } else {
        if (p.size)
            prf("Simulation of neutron diffraction pattern. PRF file created by TAVREX (particle size=" +
                rt::format("(F6.2)", p.particle_size) + " A)");
        else
            prf("Simulation of neutron diffraction pattern. PRF file created by TAVREX");
    }
    prf("  1" + rt::format("(I7,5F12.5,I5)", np, wavelength, wavelength, 0.0f, 0.0f, 0.0f, 0));
    prf(rt::format("(3I5)", N, 0, 0));
    prf(std::string(" 2Theta") + tab + "Yobs" + tab + "Ycal" + tab + "Yobs-Ycal" + tab + "Backg" + tab + "Posr" + tab +
        "(hkl)" + tab + "K");
    const std::string T(1, tab);
    for (int j = 0; j < np; ++j) {
        float tth = tth_min + static_cast<float>(j) * ps.step;
        float H = 0.0f, eta = 0.0f;
        point_profile(ps, tth, H, eta);
        float y = 0.0f;
        for (int k = 0; k < N; ++k) {
            float d = two_theta[k] - tth;
            // A width of 0 (no width, above) or NaN (a negative size narrowing the Lorentzian
            // below zero) lets no reflection in.
            if (!(std::fabs(d) < 2.0f * ps.R * H)) continue;
            float G = (1.0f - eta) * 0.46971864f * (2.0f / H) * std::exp(-2.7725887f * d * d / (H * H));
            float Lz = eta * (2.0f / (pi * H)) / (1.0f + 4.0f * d * d / (H * H));
            y += intensity[k] * (G + Lz);
        }
        float Y = y * ps.scale + ps.background;
        const char* fmt = Y < 100.0f        ? "(F12.4,2(a,F8.5),2(a,F8.4))"
                          : Y < 1000.0f     ? "(F12.4,2(a,F8.4),2(a,F8.4))"
                          : Y < 10000.0f    ? "(F12.4,2(a,F8.3),2(a,F8.4))"
                          : Y < 100000.0f   ? "(F12.4,2(a,F8.2),2(a,F8.4))"
                          : Y < 1000000.0f  ? "(F12.4,2(a,F8.1),2(a,F8.4))"
                          : Y < 10000000.0f ? "(F12.4,2(a,F8.0),2(a,F8.4))"
                                            : nullptr;
        if (!fmt) {
            abandon(true, true);
            empty_line();
            for (const char* l :
                 {" !! ----------------------------------------------------------------------------------------- !!",
                  " !!                                                                                           !!",
                  " !! Problem of writing format in PRF file; Ymax too high: try changing the scale factor value !!",
                  " !! in tavrex.ini setting file.                                                             !!",
                  " !! Tavrex will be stopped                                                                  !!",
                  " !!                                                                                           !!",
                  " !! ----------------------------------------------------------------------------------------- !!"})
                write_screen_and_log(l);
            empty_line();
            wait_for_enter();
            rt::stop_program(1);
        }
        xy(rt::format("(2X,F15.5,2X,F15.5)", tth, Y));
        prf(rt::format(fmt, tth, T, Y, T, Y, T, 0.0f, T, ps.background));
        if (!xy_failed.ok() || !prf_failed.ok()) write_failure(true, true);
    }
    if (!xy_failed.ok() || !prf_failed.ok()) write_failure(true, true);
    if (!(xy_failed = rt::close(xy_unit)).ok()) write_failure(false, true);
    for (int k = 0; k < N; ++k) {
        const auto& r = list.Reflections[k];
        prf(rt::format("(F12.4,4(A,8X),A,7X,I1,A,'(',3I3,')',A,2I3)", two_theta[k], T, T, T, T, T, 0, T, r.Hkl, T, 0, 1));
    }
    if (!prf_failed.ok()) write_failure(false, true);
    if (!(prf_failed = rt::close(prf_unit)).ok()) write_failure(false, false);
    empty_line();
    write_screen_and_log(std::string(xr ? "   X-ray diffraction pattern has been created ("
                                        : "   Neutrons diffraction pattern has been created (") +
                         xy_name + " and " + prf_name + " files).");
    // The plotting program found at start-up, when there is one, shows the profile file.
    show_plot_file(prf_name, false);
}

double lattice_points_in_shell(const odx::Cell_Type& cell, float smin, float smax, double limit) {
    const double r2max = 4.0 * double(smax) * smax, r2min = smin > 0.0f ? 4.0 * double(smin) * smin : -1.0;
    std::array<double, 3> range{};
    for (int i = 0; i < 3; ++i) range[i] = std::floor(2.0 * double(smax) * cell.lengths[i]);
    const int t = static_cast<int>(std::max_element(range.begin(), range.end()) - range.begin());
    const int u = (t + 1) % 3, v = (t + 2) % 3;
    // Two shorter axes that long make the third longer still: more points than any list holds.
    if (!((2.0 * range[u] + 1.0) * (2.0 * range[v] + 1.0) <= 1.0e7)) return HUGE_VAL;
    const auto& G = cell.GR;
    // Integers x with G_tt x^2 + 2 b x + c <= r2: between the roots of the quadratic.
    auto count = [&](double b, double c, double r2) {
        const double a = G[t][t], disc = b * b - a * (c - r2);
        // a negative discriminant would give sqrt a NaN, a <= 0 an infinite count of points
        if (!(a > 0.0) || disc < 0.0) return 0.0;
        const double root = std::sqrt(disc);
        return std::max(0.0, std::floor((-b + root) / a) - std::ceil((-b - root) / a) + 1.0);
    };
    double n = 0.0;
    const int ru = static_cast<int>(range[u]), rv = static_cast<int>(range[v]);
    for (int p = -ru; p <= ru; ++p)
        for (int q = -rv; q <= rv; ++q) {
            const double b = G[t][u] * p + G[t][v] * q;
            const double c = G[u][u] * p * p + 2.0 * G[u][v] * p * q + G[v][v] * q * q;
            n += count(b, c, r2max) - (r2min > 0.0 ? count(b, c, r2min * (1.0 - 1.0e-6)) : 0.0);
            if (n > limit) return n;
        }
    return n;
}

}  // namespace tavrex
