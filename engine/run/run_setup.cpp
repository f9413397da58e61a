#include "run/run_setup.h"
#include "run/single_crystal_setup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "control_file/parameter_names.h"
#include "control_file/refinement_codes.h"
#include "cycles/cycle_background.h"
#include "cycles/cycle_state.h"
#include "data/integrated_intensity_file.h"
#include "data/observed_data.h"
#include "data/reflection_file.h"
#include "data/reflection_generation_run.h"
#include "data/reflection_lists.h"
#include "data/reflection_primary_dmin.h"
#include "profiles/calculation_modes.h"
#include "report/setup_background_files.h"
#include "report/setup_background_scattering.h"
#include "report/setup_cell_content.h"
#include "report/setup_listing.h"
#include "report/setup_output_options.h"
#include "report/setup_parameter_list.h"
#include "report/setup_phase_constraints.h"
#include "report/setup_pattern_data.h"
#include "report/setup_resolution_report.h"
#include "report/setup_phase_listing.h"
#include "report/setup_profile_report.h"
#include "report/setup_run_header.h"
#include "report/setup_single_crystal.h"
#include "single_crystal/laue_reflection_lists.h"
#include "single_crystal/sx_simulation.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "scattering/anomalous_table.h"
#include "scattering/chemical_table.h"
#include "scattering/magnetic_form_table.h"
#include "scattering/xray_form_table.h"
#include "state/atom_records.h"
#include "state/dimensions.h"
#include "state/parameter_numbers.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/record_access.h"
#include "state/reflection_list_arrays.h"
#include "state/sequential_series.h"
#include "state/refinement_arrays.h"
#include "state/run_log.h"
#include "state/setup_state.h"
#include "reflections/reflection_records.h"
#include "structure_factors/nuclear_kernel.h"
#include "structure_factors/orbital_form_factors.h"
#include "structure_factors/radial_functions.h"
#include "structure_factors/species_table.h"
#include "text/findfmt.h"
#include "math/vector_utilities.h"
#include "text/fixed_text.h"

namespace korvane {

namespace ftext = odx::ftext;

namespace {

constexpr int out_unit = 7;
constexpr int sum_unit = 8;

int npatt() { return std::clamp(Run_Flags.NPATT, 0, Max_Patterns); }  // NPATT past Max_Patterns would read past Pattern_Records
int nphase() { return std::clamp(Run_Flags.Nph, 0, Max_Phases); }  // Nph past Max_Phases would read past Phase_Records

template <class... A>
void out(const char* fmt, const A&... a) {
    if (rt::is_open(out_unit)) rt::write(out_unit, fmt, a...);
}

bool integrated(const Pattern_Record& p) { return p.Integrated_Intensities || p.Int != 0; }

// Point i (1-based) of pattern n.
float& x_of(int i, int n) { return TXV(i - 1, n - 1); }

// Steps 6 and 7: points of every pattern and their initial background.
void pattern_points() {
    Write_Varied_Parameter_Count(Run_Flags.Varied_Parameter_Count());
    for (int n = 1; n <= npatt(); ++n) {
        Pattern_Record& p = pattern_of(n);
        if (integrated(p) && p.Uni != 10) continue;
        Write_Pattern_Header(n);
        if (p.Uni == 10) {
            Write_Single_Crystal_Conditions(n);
            continue;
        }
        Write_Pattern_Global_Parameters(n);
        Observed_Pattern& obs = Observed_Patterns[static_cast<std::size_t>(n - 1)];
        const bool observed = std::abs(p.Job) < 2 || p.Job == 4;
        if (observed) {
            Read_Observed_Pattern(n);
        } else {
            // The point of Thmax, uncapped so that a range beyond MaxPOINT is reported as such.
            const int npts = odx::Point_Of_Abscissa(p.Thmax, p.Thmin, p.Step, std::numeric_limits<int>::max() - 1);
            obs.NPTS = std::max(npts, 0);
            obs.Constant_Step = 1;
            // Points past MaxPOINT would be written beyond the point arrays before the
            // check below stops the run.
            for (int i = 1; i <= npts && i <= MaxPOINT; ++i) x_of(i, n) = p.Thmin + static_cast<float>(i - 1) * p.Step;
        }
        if (Temperature_File_Given) Read_Pattern_Temperature(n);
        if (observed) Write_Range_Listing(n);
        if (obs.NPTS > MaxPOINT) {
            out("(a,i5,a)", " => Program can handle only", MaxPOINT, " points");
            out("(5x,i5,a)", obs.NPTS, " points were input");
            Write_Message(" Too many data points NPTS>MaxPOINT!");
            Stop_Warning(" Too many data points ", 1);
            return;
        }
        Cycle_Patterns[static_cast<std::size_t>(n - 1)].NPTS = obs.NPTS;
        // Fourier-filtered background: its transform must fit in the point arrays.
        if (p.Background_Sign * p.Nba == -2) Check_Fourier_Filter_Size(n);
    }
    for (int n = 1; n <= npatt(); ++n)
        if (!integrated(pattern_of(n))) Read_Additional_Backgrounds(n);
    // Initial background: from the .bac file, or of the coefficient and point-list kinds;
    // then the additional profiles with their coefficients.
    for (int n = 1; n <= npatt(); ++n) {
        Pattern_Record& p = pattern_of(n);
        const Observed_Pattern& obs = Observed_Patterns[static_cast<std::size_t>(n - 1)];
        if (integrated(p) || obs.NPTS < 1) continue;
        const int signed_nba = p.Background_Sign * p.Nba;
        if (signed_nba == 1 || signed_nba == -2) {
            Read_Background_File(n);
            Add_Additional_Backgrounds(n);
            continue;
        }
        const bool polynomial = signed_nba == 0 || signed_nba == -1 || signed_nba == -3 || signed_nba == -4 ||
                                signed_nba == -5;
        const bool points = signed_nba >= 2 && !Setup_Patterns[static_cast<std::size_t>(n - 1)].Special_Background;
        if (signed_nba <= -6) {
            Spline_Background(n);
            Add_Additional_Backgrounds(n);
            continue;
        }
        if (!polynomial && !points) {
            Add_Additional_Backgrounds(n);
            continue;
        }
        bool refined = false;
        if (points)
            for (int k = 0; k < p.Nba && 13 + k < Max_Global_Parameters; ++k)
                refined = refined || p.Global_Codes[static_cast<std::size_t>(13 + k)] != 0.0f;
        Cycle_Patterns[static_cast<std::size_t>(n - 1)].Bkg_Points_Refined = refined;
        Cycle_Background_Input in;
        in.Signed_Nba = signed_nba;
        in.Nba = points ? p.Nba : 0;
        in.Points_Refined = points;
        in.Thmin = p.Thmin;
        in.Thmax = p.Thmax;
        in.Step = p.Step;
        in.Constant_Step = obs.Constant_Step == 1;
        in.Bkpos = p.Bkpos;
        in.Uni = p.Uni;
        in.Dtt1 = p.Global_Parameters[Global_SyCos - 1];
        in.Lambda1 = p.Lambda1;
        in.Job = p.Job;
        in.Yobs_Max = obs.Ymax;
        in.Clamp_To_Observed = false;
        in.Set_Up = true;
        const std::size_t col = static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(TXV.n1);
        in.TXV = std::span<const float>(TXV.data.data() + col, static_cast<std::size_t>(obs.NPTS));
        in.Coeff = std::span<float>(p.Global_Parameters.data() + 13, Max_Global_Parameters - 13);
        in.Pos = std::span<float>(p.Background_Position.data(), p.Background_Position.size());
        Compute_Cycle_Background(in, std::span<float>(BK.data.data() + col, static_cast<std::size_t>(obs.NPTS)));
        // The last point of a point-list background takes the height of the point before it
        // (a pattern of one point has no point before it: BK(0) lies outside the array).
        if (points && obs.NPTS >= 2) {
            const std::size_t last = col + static_cast<std::size_t>(obs.NPTS) - 1;
            BK.data[last] = BK.data[last - 1];
        }
        Add_Additional_Backgrounds(n);
    }
    for (int n = 1; n <= npatt(); ++n) {
        const Pattern_Record& p = pattern_of(n);
        const bool xray_like = p.Job == 0 || p.Job == 2 || std::abs(p.Job) == 4;
        Pattern_Modes[static_cast<std::size_t>(n - 1)].Anode = xray_like ? Anode_Index(p.Lambda1) : 0;
    }
}

// The reflections first..last (1-based numbers of the pattern's list) of phase k in
// pattern n, with a header before every sixtieth reflection of the pattern.
void list_reflections(int k, int n, int first, int last) {
    const Phase_Record& ph = phase_of(k);
    const bool tch = ph.Pattern[static_cast<std::size_t>(n - 1)].Npr == 7;
    const bool vectors = ph.Nvk != 0;
    const char* header =
        tch ? (vectors ? "1No.  Code    H   K   L  IVK    Mult     Hw     2theta/TOF       L-factor       HwL       HwG     ETA "
                       : "1No.  Code    H   K   L   Mult      Hw    2theta/TOF       L-factor       HWL       HWG     ETA ")
            : (vectors ? "(1No.  Code    H   K   L  IVK    Mult      Hw      2theta/TOF       L-factor    d-spacing      TOF_alpha      TOF_Beta"
                       : "1No.  Code    H   K   L   Mult       Hw     2theta/TOF       L-factor    d-spacing      TOF_alpha      TOF_Beta");
    const int p = n - 1;
    for (int no = first; no <= last; ++no) {
        if ((no - 1) % 60 == 0) {
            out("(a)", header);
            out("(a)", "");
        }
        const int r = no - 1;
        const Unpacked_Reflection_Code c = Unpack_Reflection_Code(IREFS(r, p));
        std::string line = rt::format("(1x,2i4,3x,3i4)", no, c.vector, c.h, c.k, c.l);
        if (vectors) line += rt::format(tch ? "(i5)" : "(i6)", IHKL(r, p));
        line += rt::format(vectors && !tch ? "(i5)" : "(i6)", MLT(r, p));
        line += rt::format("(2f12.3)", REFS(r, 0, p), REFS(r, 1, p));
        if (tch)
            line += rt::format("(f14.4,3f8.3)", REFS(r, 2, p), HALFL(r, p), HALFG(r, p), GAM(r, p));
        else
            line += rt::format("(4f14.4)", REFS(r, 2, p), REFS(r, 3, p), REFS(r, 4, p), REFS(r, 5, p));
        out("(a)", line);
    }
}

// Profile matching of a phase with atoms: the first |F|^2 of every generated reflection
// is that of the given atoms (the phase's scattering factors must be set).
void structure_factor_start(int k, int n) {
    const Phase_Record& ph = phase_of(k);
    const int p = n - 1;
    int atom_offset = 0;
    for (int j = 1; j < k; ++j) atom_offset += phase_of(j).Nat;
    const int first = Reflection_Block_Offset(n, k);
    const int count = NREFL[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(p)];
    for (int r = first; r < first + count; ++r) {
        const Unpacked_Reflection_Code c = Unpack_Reflection_Code(IREFS(r, p));
        odx::Vec3 h{static_cast<float>(c.h), static_cast<float>(c.k), static_cast<float>(c.l)};
        const int q = IHKL(r, p);
        if (q >= 1 && q <= static_cast<int>(ph.Propagation_Vectors.size()))
            for (int i = 0; i < 3; ++i) h[i] += ph.Propagation_Vectors[static_cast<std::size_t>(q - 1)].Value[i];
        const float s = odx::Real_Sin_Theta_Over_Lambda(h, ph.Cell);
        float f2 = 0.0f;
        Nuclear_SF_Deriv(n, r + 1, k, ph.Nsym, ph.Nat, atom_offset, ph.Cen, h, s * s, f2, std::span<float>());
        FF(r, p) = f2;
    }
}

// Step 8.5: reflections, scattering factors and weights of phase k in every pattern.
// Step 8.5: the form factors of the phase's multipolar atoms in pattern n at
// sin(theta)/lambda = 0.01 .. 1.00; the orbital models are taken along the local x axis.
void form_factor_tables(int k, int n) {
    const Phase_Record& ph = phase_of(k);
    const int first = First_Atom_Of_Phase(k);
    for (int a = first; a < first + ph.Nat && a <= NATS; ++a) {
        const Atom_Record& at = Atom_Records[static_cast<std::size_t>(a - 1)];
        std::string typ = at.Typ.substr(0, std::min<std::size_t>(at.Typ.size(), 4));
        typ.resize(4, ' ');
        const bool mpol = typ == "MPOL";
        if (!mpol && typ != "MULT" && typ != "DIPO" && typ != "QUAD" && typ != "HXAP" && typ != "DISP") continue;
        std::string label = at.Atom;
        label.resize(6, ' ');
        out("(a)", "");
        out("(a,a,a,a)", " => Initial magnetic form-factor for atom: ", label, "  ", typ);
        out("(a)", "    100 values starting at sinTheta/Lambda=0.01 and ending at sinTheta/Lambda=1.00 (step=0.01): ");
        out("(a)", "");
        const int magnetic = n <= Species_Patterns ? Atom_Species_Index[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(a - 1)][1] : 0;
        std::vector<float> values(100, 0.0f);
        for (int step = 1; step <= 100; ++step) {
            const float stl = 0.01f * static_cast<float>(step);
            float fr = 0.0f, fi = 0.0f;
            if (mpol) {
                if (magnetic < 0) Magnetic_Form_Factor_jl(n, -magnetic, a, stl * stl, fr, fi);
            } else {
                Multipole_Form_Factor(n, a, stl * stl, odx::Vec3{1.0f, 0.0f, 0.0f}, fr, fi);
            }
            values[static_cast<std::size_t>(step - 1)] = fr;
        }
        out("(10f12.5)", values);
    }
}

void phase_reflections(int k) {
    Phase_Record& ph = phase_of(k);
    for (int n = 1; n <= npatt(); ++n) {
        Pattern_Record& p = pattern_of(n);
        Phase_Pattern_Record& pp = ph.Pattern[static_cast<std::size_t>(n - 1)];
        if (pp.Contribution == 0) continue;
        // Widths of both wavelengths and the internal cell parameters of the phase.
        {
            const auto& v =
                Phase_Pattern_Parameters[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(n - 1)]
                    .Value;
            auto par = [&](int slot) { return v[static_cast<std::size_t>(slot - 1)]; };
            Setup_Pattern_Record& sp = Setup_Patterns[static_cast<std::size_t>(n - 1)];
            sp.UVW = {par(3), par(4), par(5)};
            sp.UVW2 = p.Ratio_Sign == 1 ? std::array<float, 3>{par(43), par(44), par(45)} : sp.UVW;
            if (pp.Npr == 7) {
                sp.X = par(15);
                sp.Y = par(16);
            }
            for (int i = 0; i < 3; ++i)
                Internal_Cell_Matrix[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = par(6 + i);
            Internal_Cell_Matrix[1][2] = par(9);
            Internal_Cell_Matrix[0][2] = par(10);
            Internal_Cell_Matrix[0][1] = par(11);
        }
        // Powder lists are built when the pattern asks for them (every pattern after the
        // control file is read, whether refined or excluded on the NPATT line).
        const bool powder_list = p.Regenerate_Reflections_Flag == 1;
        if (Run_Flags.Cry == 4) {
            // Single-crystal simulation: primary reflections of pattern 1 to the d limit.
            // The reader leaves such a run one pattern (NPATT 1 whenever Cry is not 0), and
            // the generator builds pattern 1's list only.
            // The generator's optional argument is the orientation (UB) matrix of its field
            // factors, given when the phase has one. The nine values of a Ph_Shift phase
            // (zero and displacement shifts of powder peaks) passed in its place would be
            // taken as that matrix: field factors of a crystal turned at random, NaN where
            // UB h is 0.
            if (n == 1) {
                if (ph.UB_Given)
                    Generate_Reflections_Dmin(MaxREFLX, k, ph.UB_Matrix);
                else
                    Generate_Reflections_Dmin(MaxREFLX, k);
            }
        } else if (pp.Irf == 0 || pp.Irf == -1) {
            if (powder_list) {
                Write_Message_Value("Generating reflections for pattern: ", n, 0.0f, 1);
                Write_Message_Value("                      Phase number: ", k, 0.0f, 1);
                Generate_Hkl_Laue(n, MaxREFLX, k);
            }
        } else if (pp.Irf == 1) {
            if (powder_list) {
                Write_Message_Value(" => Reading reflections for pattern: ", n, 0.0f, 1);
                Write_Message_Value("                       Phase number: ", k, 0.0f, 1);
                Generate_Reflections(n, MaxREFLX, k);
            }
        } else if (std::abs(pp.Irf) == 2 || std::abs(pp.Irf) == 3) {
            if (powder_list) {
                Write_Message_Value("Reading reflections for pattern: ", n, 0.0f, 1);
                Write_Message_Value("                   Phase number: ", k, 0.0f, 1);
                Generate_Reflections(n, MaxREFLX, k);
            }
        } else if (std::abs(pp.Irf) == 4) {
            Setup_Integrated_Intensity_Phase(k, n);  // single crystal
        } else {
            Stop_Warning(" Illegal IRF value ", 1);
            return;
        }
        // Plot range inside the effective data range.
        float lo = p.Thmin, hi = p.Thmax;
        if (p.Nex > 0) {
            if (p.Excluded_Low[0] <= p.Thmin && p.Excluded_High[0] > p.Thmin) lo = p.Excluded_High[0];
            const int e = std::min(p.Nex, Max_Excluded_Regions) - 1;  // Nex past Max_Excluded_Regions would read past the region limits
            if (p.Excluded_Low[static_cast<std::size_t>(e)] < p.Thmax && p.Excluded_High[static_cast<std::size_t>(e)] >= p.Thmax)
                hi = p.Excluded_Low[static_cast<std::size_t>(e)];
        }
        if (p.Plot_Range_Max - p.Plot_Range_Min < 0.01f * p.Thmax) {
            p.Plot_Range_Min = lo;
            p.Plot_Range_Max = hi;
        }
        if (p.Plot_Range_Min <= 0.0f || p.Plot_Range_Min < lo) p.Plot_Range_Min = lo;
        if (p.Plot_Range_Max <= 0.0f || p.Plot_Range_Max > hi) p.Plot_Range_Max = hi;
        // Scattering factors.
        int anode = Pattern_Modes[static_cast<std::size_t>(n - 1)].Anode;
        const int ajtyp = std::abs(pp.Jtyp);
        if ((ajtyp == 0 || ajtyp == 2 || ajtyp == 4) && std::abs(pp.Irf) == 4) {
            // The phase's wavelength from its intensity file; that of the simulation otherwise.
            const float own = Intensity_Summaries[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(n - 1)].Lambda;
            anode = Anode_Index(own > 0.0f ? own : SX_Wavelength(k, n));
        }
        anode = std::min(anode, 5);  // an anode past 5 would read past the anomalous table columns
        const int ajbt = std::abs(ph.Jbt);
        if (!(ajbt == 3 || (ajbt == 2 && ph.Nat == 0))) {
            Species_Listing_Unit = out_unit;
            // A powder phase leaves its radiation code at 0: it takes the pattern's job, or a
            // neutron pattern would get X-ray scattering factors.
            const int radiation = ajtyp == 0 ? std::abs(p.Job) : ajtyp;
            Set_Scattering_Factors(n, k, ph.Nat, p.Nsc_Abs, anode, radiation);
            // Profile matching with atoms starts from their |F|^2. The generated list comes
            // before the phase's scattering factors, so it is computed here: taken with the
            // list it would be zero in a first run, and the extracted intensities would stay 0.
            if (ajbt == 2 && Run_Flags.Cry != 4 && (pp.Irf == 0 || pp.Irf == -1)) structure_factor_start(k, n);
        }
        form_factor_tables(k, n);
        // The reflections of the phase in the pattern, listed before their Lorentz factors
        // are multiplied by the multiplicities.
        const int first = Reflection_Block_Offset(n, k);
        const int count = NREFL[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(n - 1)];
        if (p.Ls1 == 1 && count > 0) list_reflections(k, n, first + 1, first + count);
        // A single-crystal list keeps other quantities there (the intensity file's
        // correction coefficients), no Lorentz factor: multiplied they would be wrong.
        if (std::abs(pp.Irf) != 4 && Run_Flags.Cry != 4)
            for (int r = first; r < first + count; ++r) REFS(r, 2, n - 1) *= static_cast<float>(MLT(r, n - 1));
    }
}

// Step 11: holes in the normal matrix.
void hole_check() {
    const int npar = Run_Flags.Refined_Parameter_Count;
    bool holes = false;
    for (int k = 1; k <= nphase(); ++k) Setup_Phases[static_cast<std::size_t>(k - 1)].Atom_Parameter_Count = 0;
    for (int par = 1; par <= npar; ++par) {
        bool found = false;
        for (int n = 1; n <= npatt() && !found; ++n) {
            const auto& gn = pattern_of(n).Global_Numbers;
            found = std::find(gn.begin(), gn.end(), par) != gn.end();
            for (int k = 1; k <= nphase() && !found; ++k) {
                const auto& pn = Phase_Pattern_Numbers[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(n - 1)];
                found = std::find(pn.begin(), pn.end(), par) != pn.end();
            }
        }
        int atom = 0;
        for (int k = 1; k <= nphase() && !found; ++k)
            for (int j = 0; j < phase_of(k).Nat && !found; ++j, ++atom) {
                const auto& an = Atom_Numbers[static_cast<std::size_t>(atom)];
                found = std::find(an.begin(), an.end(), par) != an.end();
                if (found) ++Setup_Phases[static_cast<std::size_t>(k - 1)].Atom_Parameter_Count;
            }
        for (int k = 1; k <= nphase() && !found; ++k)
            for (int v = 0; v < phase_of(k).Nvk && v < Max_Propagation_Vectors && !found; ++v) {
                const auto& vn = Propagation_Vector_Numbers[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(v)];
                found = std::find(vn.begin(), vn.end(), par) != vn.end();
            }
        for (int k = 1; k <= nphase() && !found; ++k) {
            const int set = phase_of(k).Domain_Set_Number;
            if (set < 1 || set > Max_Domain_Sets) continue;
            const Magnetic_Domain_Set& ds = Magnetic_Domain_Sets[static_cast<std::size_t>(set - 1)];
            for (int d = 0; d < ds.Domain_Count && d < Max_Domains && !found; ++d)
                for (int q = 0; q < 2 && !found; ++q) found = ds.Parameter_Number[static_cast<std::size_t>(d)][static_cast<std::size_t>(q)] == static_cast<float>(par);
        }
        if (found) continue;
        holes = true;
        Write_Message_Value(" => Hole in the matrix!, missing element:", par, 0.0f, 1);
        out("(a,i3,a)", " => Hole in the matrix!, element ", par, "in the Normal matrix is missing");
    }
    if (holes) Stop_Warning(" Hole(s) in the Normal Matrix ", 1);
}

// Step 11: a model far from the observed integrated intensities of pattern n (their sums
// differ by more than half) is scaled to them before the cycles: the refined scale-like
// slots of each such phase, or the refined moments when the scale is held.
void flipping_ratio_prescaling(int n) {
    if (Run_Flags.NPATT >= 2 || pattern_of(n).Uni == 10) return;
    for (int k = 1; k <= nphase(); ++k)
        if (phase_of(k).N_Domains != 0) return;
    std::array<float, NPHT> ratio{};
    Simulate_Flipping_Ratios(n, ratio);
    int first_atom = 0;
    for (int k = 1; k <= nphase(); first_atom += phase_of(k).Nat, ++k) {
        const Phase_Record& ph = phase_of(k);
        if (ph.Pattern[static_cast<std::size_t>(n - 1)].Irf != 4) continue;
        const float v = ratio[static_cast<std::size_t>(k - 1)];
        if (!(std::fabs(v - 1.0f) * 100.0f > 50.0f)) continue;
        const auto& codes = Phase_Pattern_Numbers[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(n - 1)];
        auto& values = Phase_Pattern_Parameters[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(n - 1)].Value;
        if (codes[0] != 0 || Run_Flags.Refined_Parameter_Count == 0) {
            if (std::abs(ph.Jbt) == 1) continue;
            for (int slot = 1; slot <= 38; ++slot) {
                const bool scaled = slot <= 5 || slot == 12 || (slot >= 20 && slot <= 34) || slot >= 36;
                if (scaled && codes[static_cast<std::size_t>(slot - 1)] != 0) values[static_cast<std::size_t>(slot - 1)] *= v;
            }
        } else if (ph.Jbt == 1 || ph.Jbt == 10 || ph.Jbt == -1 || ph.Jbt == -10) {
            const bool moduli = ph.Jbt < 0;  // spherical moments: the two moduli only
            const float root = std::sqrt(std::max(v, 0.0f));
            for (int j = first_atom; j < first_atom + ph.Nat && j < NATS; ++j) {
                Atom_Record& a = Atom_Records[static_cast<std::size_t>(j)];
                if (a.N_t != 1 && a.N_t != 3) continue;
                const auto& an = Atom_Numbers[static_cast<std::size_t>(j)];
                for (int slot = 6; slot <= 11; ++slot) {
                    if (moduli && slot != 6 && slot != 9) continue;
                    if (an[static_cast<std::size_t>(slot - 1)] != 0) a.Atom_Parameter_Table[static_cast<std::size_t>(slot - 1)] *= root;
                }
            }
        }
    }
}

// Step 11: zero counts, capacity, tables and calculation modes.
void final_checks() {
    for (int n = 1; n <= npatt(); ++n)
        if (std::abs(pattern_of(n).Job) > 1) return;
    if (std::abs(Run_Flags.Cry) < 2) hole_check();
    if (Run_Flags.Cry == 0) {
        for (int n = 1; n <= npatt(); ++n) {
            if (pattern_of(n).Int != 0) continue;
            const int npts = Cycle_Patterns[static_cast<std::size_t>(n - 1)].NPTS;
            for (int i = 1; i <= npts; ++i) {
                if (!(VAR(i - 1, n - 1) <= 1.0e-6f)) continue;
                out("(a,i7,a,f14.4,a)", " => Zero counts at step no.", i, " at 2theta/TOF/E(KeV): ", x_of(i, n),
                    "  Intensity fixed to 1.0 and variance to 1E6");
                Y(i - 1, n - 1) = 1.0f;
                VAR(i - 1, n - 1) = 1.0e6f;
            }
        }
    }
    for (int n = 1; n <= npatt(); ++n) {
        int reflections = 0;
        bool flipping = false;
        for (int k = 1; k <= nphase(); ++k) {
            Phase_Pattern_Record& pp = phase_of(k).Pattern[static_cast<std::size_t>(n - 1)];
            // Profile matching goes on from the intensities it extracts (the phase's hkl file).
            if (std::abs(phase_of(k).Jbt) == 2) pp.Irf = 2;
            if (pp.Irf == 4 && Run_Flags.Cry != 4) flipping = true;
            // One count per phase: its reflection records and its reflections are the same
            // entries here (NREFph is NREFL), held once after the points. Adding both would
            // count each reflection twice and stop with "too many" a run that fits, as the
            // largest case of the standard dimensions does.
            reflections += NREFL[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(n - 1)];
        }
        if (MaxPOINT - reflections <= Cycle_Patterns[static_cast<std::size_t>(n - 1)].NPTS)
            Stop_Warning(" Too many reflections or too many points! ", 1);
        if (flipping) flipping_ratio_prescaling(n);
    }
    if (Run_Flags.Sym == 1 && rt::is_open(3)) rt::close(3);
    odx::Remove_Chemical_Table();
    odx::Remove_Anomalous_Table();
    odx::Remove_Magnetic_Form_Table();
    odx::Remove_Xray_Form_Table();
    out("(a)", " ");

    std::vector<Mode_Phase_Inputs> phases;
    std::vector<std::vector<Mode_Phase_Pattern_Inputs>> pp(static_cast<std::size_t>(npatt()));
    std::vector<int> uni;
    for (int k = 1; k <= nphase(); ++k) {
        const Phase_Record& ph = phase_of(k);
        phases.push_back({ph.Jbt, ph.Str, ph.Size_Model, ph.Strain_Model});
    }
    for (int n = 1; n <= npatt(); ++n) {
        uni.push_back(pattern_of(n).Uni);
        for (int k = 1; k <= nphase(); ++k) {
            const Phase_Pattern_Record& r = phase_of(k).Pattern[static_cast<std::size_t>(n - 1)];
            pp[static_cast<std::size_t>(n - 1)].push_back(
                {r.Contribution != 0, r.Npr, r.Jtyp});
        }
    }
    std::vector<std::string> lines;
    const std::vector<int> modes = Assign_Calculation_Modes(Run_Flags.Opt_Switch, phases, pp, uni, &lines);
    for (int n = 1; n <= npatt(); ++n)
        Pattern_Modes[static_cast<std::size_t>(n - 1)].Calculation_Mode =
            n - 1 < static_cast<int>(modes.size()) ? modes[static_cast<std::size_t>(n - 1)] : 0;
    for (const std::string& l : lines) out("(a)", l);
}

// Step 9: the limits read for limited parameters, turned into internal limits for the
// cell parameters.
void parameter_limits() {
    const int nre = Run_Flags.Nre;
    if (nre == 0) return;
    out("(a)", "");
    out("(a)", " => The following parameter limits have been read:");
    out("(a)", "");
    for (int i = 1; i <= nre && i <= static_cast<int>(ILI.size()); ++i) {
        const int par = ILI[static_cast<std::size_t>(i - 1)];
        const bool known = par >= 1 && par <= static_cast<int>(VLIM1.size());
        const float lo = known ? VLIM1[static_cast<std::size_t>(par - 1)] : 0.0f;
        const float hi = known ? VLIM2[static_cast<std::size_t>(par - 1)] : 0.0f;
        const float step = i <= static_cast<int>(DVX.size()) ? DVX[static_cast<std::size_t>(i - 1)] : 0.0f;
        const int bc = i <= static_cast<int>(JPOUT.size()) ? JPOUT[static_cast<std::size_t>(i - 1)] : 0;
        out("(a,i4,a,2f10.4,a,f10.4,i5)", "  -> Parameter no.: ", par, " Limits: ", lo, hi, " Step for SA & BoundaryCond: ",
            step, bc);
    }
    bool found = false;
    Cell_Limits_To_Internal(found);
    if (found) Write_Internal_Cell_Limits();
}

// Step 9: the conditions of a Monte Carlo or simulated-annealing job.
void search_conditions() {
    const Run_Flags_Record& f = Run_Flags;
    if (f.Cry == 2) {
        out("(a)", "");
        out("(a,i7,a,i4,a)", "  => A number of ", f.Nconfg, " random configurations will be tested on ", f.Num_Ref,
            " observations");
        out("(a,i3,a)", "     The best ", f.Nsolu, " solutions will be printed");
        if (f.Nscalef != 0) out("(a)", "     The scale factor will be calculated automatically");
    } else if (f.Cry == 3) {
        out("(a)", "");
        out("(a)", "  => SIMULATED ANNELING PARAMETERS    ");
        out("(a)", "");
        out("(a,f9.5)", "  => The Initial temperature for SA is    :", f.T_ini);
        out("(a,f9.3)", "  => The annealing parameter        is    :", f.Anneal);
        out("(a,f9.5)", "  => The minimun accepted conf.(%)  is    :", f.Accept);
        out("(a,i9)", "  => The maximum number of temperatures is:", f.NumTemps);
        out("(a)", f.InitConf == 0 ? "  => The initial configuration is selected at random"
                                   : "  => The initial configuration is read from PCR file");
        out("(a,i7,a,i4,a)", "  => A number of ", Run_Flags.NCyclM(), " cycles/temperature will be performed on ", f.Num_Ref,
            " observations");
        out("(a,i7,a)", "  => A number of ", f.NumThCyc, " thermalization cycles will be performed before taking averages");
        out("(a,i3,a)", "     The best ", f.Nsolu, " solutions will be printed");
        if (f.ISwap != 0) out("(a)", "  => Swaping of coordinates are allowed in this SAn run");
        if (f.Var_Real_Imag != 0) {
            std::string line = " => Coefficients allowed to switch Real/Imaginary:";
            for (int i = 0; i < f.Var_Real_Imag && i < Max_Real_Imag_Coefficients; ++i)
                line += rt::format("(i4)", f.Real_Imag_Coefficients[static_cast<std::size_t>(i)]);
            out("(a)", line);
        }
        out("(a)", f.Nscalef != 0 ? "     The scale factor will be calculated automatically"
                                  : "     The scale factor is fixed (or in the parameter set)");
        out("(a)", f.NAlgor == 0 ? "     The Corana Algorithm is selected (variable steps)"
                                 : "     The steps in parameter space are fixed by user");
    }
}

}  // namespace

int Anode_Index(float lambda) {
    const float w = lambda + 0.1f;
    if (w > 2.28962f) return 1;
    if (w > 1.93597f) return 2;
    if (w > 1.54051f) return 3;
    if (w > 0.70926f) return 4;
    return 5;
}

void Run_Setup_Report() {
    // Reference tables, codes in normal form, the conditions of every pattern.
    Setup_Run_Start();
    // A code that names no parameter: the run stops here with the decoding's message.
    // The encoding after a failed decoding writes 0 for every code not decoded, the bad
    // one included, so the second decoding would no longer find it, and the data reading
    // clears the lines that name the code: going on, the run would end without saying
    // which code is wrong.
    if (odx::FindFMT_Status > 0) return;
    for (int n = 1; n <= npatt(); ++n) Write_Pattern_Conditions(n);
    if (Run_Flags.Cry == 2) Write_Search_Job_Line(2);
    // Restraints, output options, cycle controls (NCY 1 for calculations and searches).
    Write_Output_Options(Run_Flags.Refined_Parameter_Count);
    Write_Background_And_Scattering();
    for (int n = 1; n <= npatt(); ++n)
        if (pattern_of(n).Res != 0) Write_Resolution_Report(n);
    for (int n = 1; n <= npatt(); ++n) {
        Cycle_Patterns[static_cast<std::size_t>(n - 1)].Data_File_Code =
            std::string(ftext::trim_right(CODFIL[static_cast<std::size_t>(n)]));
        // Debye-Scherrer geometry: the first displacement term goes with cos 2theta.
        Cos2Theta_Shift[static_cast<std::size_t>(n - 1)] = pattern_of(n).Job_Ilo;
    }
    Control_File_Code = std::string(ftext::trim_right(CODFIL[0]));
    pattern_points();

    // The phases: reflections and scattering factors in every pattern.
    for (int k = 1; k <= nphase(); ++k) {
        for (auto& n : NREFL[static_cast<std::size_t>(k - 1)]) n = 0;
    }
    for (int k = 1; k <= nphase(); ++k) {
        Write_Phase_Setup_Listing(k);
        Write_Cell_Content(k);
        Write_Profile_Parameters(k);
        Write_Propagation_Vectors(k);
        Write_Phase_Constraints(k);
        phase_reflections(k);
    }

    // Laue data: generated lists and the histogram of observed wavelengths, once.
    for (int n = 1; n <= npatt(); ++n)
        if (pattern_of(n).Uni == 10) {
            Wavelength_Histogram();
            break;
        }

    // Second decoding: numbered parameters from here on.
    Decode_Refinement_Codes();
    if (odx::FindFMT_Status > 0) {
        Write_Message(" => W A R N I N G : error after modifying codes! ");
        return;
    }
    Flag_Fixed_Structure_Phases();
    parameter_limits();
    search_conditions();
    Write_Refined_Parameter_List(Run_Flags.Refined_Parameter_Count);
    final_checks();
}

}  // namespace korvane
