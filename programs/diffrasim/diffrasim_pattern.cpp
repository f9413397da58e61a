// Powder-pattern calculation of the current job.
#include "diffrasim/diffrasim_pattern.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <new>
#include <random>

#include "atoms/atom_listing.h"
#include "diffrasim/diffrasim_job.h"
#include "math/degree_trigonometry.h"
#include "math/math_state.h"
#include "math/profiles/peak_profile_functions.h"
#include "math/vector_utilities.h"
#include "messages/messages.h"
#include "reflections/reflection_generation.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "spacegroups/orbits.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/spacegroup_listing.h"
#include "structure_factors/radiation_setup.h"
#include "structure_factors/reflection_list_sf.h"
#include "structure_factors/single_reflection_sf.h"
#include "structure_factors/structure_factor_data.h"
#include "text/fixed_text.h"

namespace diffrasim {

namespace ft = odx::ftext;

namespace {

constexpr int pattern_unit = 12;
constexpr int listing_unit = 13;

// Rounds halves away from zero: the cast cuts toward zero, so 2.5 becomes 3 and -2.5 becomes -3.
int nint(float x) { return static_cast<int>(x < 0.0f ? x - 0.5f : x + 0.5f); }

// The unique reflections up to the job's sin(theta)/lambda limit. The estimate counts
// general reflections; a small cell has mostly special ones, so a full list is made
// again with more room.
void Unique_List_With_Room(const odx::Cell_Type& cell, const odx::Space_Group_Type& group, int room) {
    // Starts with room for at least 16 reflections, so a tiny or zero estimate still gives the
    // doubling something to work on.
    for (room = std::max(room, 16);; room *= 2) {
        odx::Unique_Reflection_List(cell, group, true, 0.0f, Job.Stl_Max, "s", room, Work_Reflections);
        // A count equal to `room` may mean that the list was cut off, so only a smaller count is
        // taken as complete. From 2^24 entries on the result is accepted as it is, which ends the
        // loop and keeps `room` from overflowing.
        if (Work_Reflections.Num_Reflections < room || room >= (1 << 24)) break;
    }
}

}  // namespace

// Expands each atom to its full orbit in the job's cell, repeats that content along the three axes
// and shifts every copy at random inside a box around its ideal place. The shifts break the
// symmetry, hence P 1 and an explicit list of all atoms. Repeats of at least 1 and a finite box
// side are required; Calculate_Pattern checks both beforehand.
void Build_Random_Super_Cell() {
    const auto& sub = Job.Cell;
    const float h = Job.Random_Box / 2.0f;
    // Half the box side as a fraction of each subcell axis: a box of 0.5 with an axis of 3.9 gives
    // 0.25 / 3.9 = 0.064.
    Random_Half_Box = {h / sub.lengths[0], h / sub.lengths[1], h / sub.lengths[2]};
    const auto& rep = Job.Super_Cell_Repeats;
    odx::Define_Cell({rep[0] * sub.lengths[0], rep[1] * sub.lengths[1], rep[2] * sub.lengths[2]}, sub.angles, Calc_Cell);
    // This tolerance is shared state of the math code, so both ways out of the function below have
    // to reset it.
    odx::Set_Epsilon_Math(0.0011f);

    struct Point {
        odx::Vec3 x;
        std::string symbol;
        float biso, occ;
    };
    std::vector<Point> points;
    const int gmult = Job.Group.Multip;
    for (int i = 0; i < Job.Atoms.N_Atoms; ++i) {
        const auto& a = Job.Atoms.Atoms[i];
        int mult = 0;
        std::vector<odx::Vec3> orbit;
        odx::Orbit_Of_Point(a.Coords, Job.Group, mult, orbit);
        const int m = odx::Site_Multiplicity(a.Coords, Job.Group);
        // Only the first m points are distinct positions of the site; the second bound protects
        // against an orbit list shorter than that.
        for (int p = 0; p < m && p < static_cast<int>(orbit.size()); ++p) {
            const int mp = odx::Site_Multiplicity(orbit[p], Job.Group);
            // The job's occupancy includes the share of the site in the general multiplicity,
            // which has to come out once every position is listed. A full site of multiplicity 3
            // in a group of 48 has 3/48 = 0.0625, and 0.0625 * 48 / 3 gives 1 for each atom.
            points.push_back({orbit[p], a.Chem_Symbol, a.Biso, a.Occ * static_cast<float>(gmult) / static_cast<float>(mp)});
        }
    }
    odx::Set_SpaceGroup("P 1", Calc_Group);
    // The first factor is widened so that the whole product is formed in 64 bits: 200 x 200 x 200
    // cells of 600 atoms are 4.8e9, too many for an int.
    const long long atoms = static_cast<long long>(rep[0]) * rep[1] * rep[2] * static_cast<long long>(points.size());
    // Tested before the cast to int in the next step, which would otherwise allocate for a wrapped
    // count.
    bool err = atoms > std::numeric_limits<int>::max();
    if (!err) odx::Allocate_Atom_List(static_cast<int>(atoms), Work_Atoms, &err);
    if (err) {
        odx::Show_Error(ft::fit("The random super-cell holds too many atoms (" + std::to_string(atoms) + ", job file " +
                                    ft::trimmed(Job.Job_File) + ")",
                                150));
        Job.Job_Status = 1;
        odx::Reset_Epsilon_Math();
        return;
    }

    // Seeded from the clock: every calculation draws new displacements.
    const auto t = rt::now();
    // The seed is the millisecond of the day, at most 86399999, so it fits an int.
    std::mt19937 gen(static_cast<unsigned>(((t.hour * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond));
    std::uniform_real_distribution<float> uni(0.0f, 1.0f);
    // Runs through the list without gaps; the four loops below make exactly the `atoms` entries
    // allocated above.
    int next = 0;
    for (int i = 0; i < rep[0]; ++i) {
        for (int j = 0; j < rep[1]; ++j) {
            for (int k = 0; k < rep[2]; ++k) {
                for (const auto& p : points) {
                    const float r1 = uni(gen), r2 = uni(gen), r3 = uni(gen);
                    auto& a = Work_Atoms.Atoms[next++];
                    // The cell indices count from 0 with two digits each, so a Ti in cell 0, 1, 2
                    // is labelled Ti_000102.
                    a.Label = rt::format("(a,a,3i2.2)", ft::trimmed(p.symbol), "_", i, j, k);
                    a.Chem_Symbol = p.symbol;
                    a.Scatt_Symbol = p.symbol;
                    // 2r - 1 spreads the draw over -1 to 1, so the shift stays within the half
                    // box. Cell index, shift and position are all in subcell units, and dividing
                    // by the repeat gives super-cell fractions. For i = 1, x = 0.5, r1 = 0.75,
                    // half box 0.064 and 2 repeats: (1 + 0.032 + 0.5) / 2 = 0.766.
                    a.Coords = {(i + (2 * r1 - 1) * Random_Half_Box[0] + p.x[0]) / rep[0],
                                (j + (2 * r2 - 1) * Random_Half_Box[1] + p.x[1]) / rep[1],
                                (k + (2 * r3 - 1) * Random_Half_Box[2] + p.x[2]) / rep[2]};
                    a.Occ = p.occ;
                    a.Biso = p.biso;
                }
            }
        }
    }
    // Needs Calc_Cell and Calc_Group from above. The larger cell has more reflections below the
    // same limit, and P 1 merges far fewer of them.
    Unique_List_With_Room(Calc_Cell, Calc_Group, odx::Estimate_Reflection_Count(Job.Stl_Max, Calc_Cell.volume, std::nullopt, 1));
    odx::Reset_Epsilon_Math();
}

void Sum_Reflection_Profiles(const std::string& title, const odx::Reflection_List_Type& reflections,
                             odx::Diffraction_Pattern& pattern) {
    // The 1 counts both end points and the 0.02 absorbs rounding before the cast cuts off
    // decimals: 139 / 0.05 + 1.02 = 2781.02 gives 2781 points, also when the quotient comes out
    // just under 2780.
    const int n = static_cast<int>((Job.Theta2_Max - Job.Theta2_Min) / Job.Theta2_Step + 1.02f);
    pattern = odx::Diffraction_Pattern{};
    try {
        // At least one point is allocated, even for an empty range.
        odx::Allocate_Diffraction_Pattern(pattern, std::max(n, 1));
    } catch (const std::bad_alloc&) {
        odx::Show_Error(ft::fit("Error allocating the pattern of " + std::to_string(n) + " points (job file " +
                                    ft::trimmed(Job.Job_File) + ")",
                                150));
        Job.Job_Status = 1;
        // Leaves an empty pattern rather than a partly allocated one.
        pattern = odx::Diffraction_Pattern{};
        return;
    }
    pattern.npts = n;
    pattern.xmin = Job.Theta2_Min;
    pattern.xmax = Job.Theta2_Max;
    pattern.step = Job.Theta2_Step;
    // Each angle is worked out from its index; adding the step repeatedly would pile up rounding
    // errors over thousands of points.
    for (int i = 0; i < n; ++i) pattern.x[i] = Job.Theta2_Min + static_cast<float>(i) * Job.Theta2_Step;
    pattern.title = ft::fit(ft::trimmed(ft::adjustl(title)) + " " +
                                rt::format("(a,f7.4,2f7.1)", " => lambda,Ls,Gs: ", Job.Lambda, Job.Size_L, Job.Size_G),
                            180);
    if (n < 1) return;

    constexpr double rad_to_deg = 57.29577951308232;
    // Size broadening lambda / L is in radians and is converted to degrees of 2theta: 57.296 *
    // 1.56 / 4900 = 0.0182. The division by cos(theta) follows for each reflection.
    const float size_l = static_cast<float>(rad_to_deg * Job.Lambda / Job.Size_L);
    const float size_g = static_cast<float>(rad_to_deg * Job.Lambda / Job.Size_G);
    const std::span<const float> x(pattern.x.data(), static_cast<std::size_t>(n));
    for (int r = 0; r < reflections.Num_Reflections; ++r) {
        const auto& ref = reflections.Reflections[r];
        const float sint = ref.S * Job.Lambda;
        // At the 90 degree limit rounding can lift sint slightly above 1; the absolute value keeps
        // the root real.
        const float cos2 = std::fabs(1.0f - sint * sint);
        const float cost = std::sqrt(cos2);
        const float tant = sint / cost;
        const float theta = odx::Asin_Deg_sp(sint);
        const float tth = 2.0f * theta;

        // Lorentzian width: the size term grows with 1/cos(theta), the strain-like term X with
        // tan(theta).
        const float hl = size_l / cost + Job.X * tant;
        // Squared Gaussian width: size term plus U tan^2 + V tan + W. With the defaults and tan =
        // 0.5 this is 0.0004 + 0.005 - 0.01 + 0.12 = 0.1154, a width of 0.34 degrees.
        const float hg2 = size_g * size_g / cos2 + Job.W + (Job.U * tant + Job.V) * tant;
        // The negated comparison also catches a result that is not a number, which would pass a
        // test for <= 0.
        if (!(hg2 > 0.0f)) {
            // U, V and W give no Gaussian width at this angle.
            odx::Show_Error(ft::fit(rt::format("(a,f8.3)", "The resolution parameters U,V,W give a negative squared "
                                                           "Gaussian width at 2theta =", tth) +
                                        " (job file " + ft::trimmed(Job.Job_File) + ")",
                                    150));
            // The pattern holds only part of the reflections at this point; the status makes
            // Calculate_Pattern stop before it writes a file.
            Job.Job_Status = 1;
            return;
        }
        const float hg = std::sqrt(hg2);
        // Thompson-Cox-Hastings approximation: one width h for the convolution of both shapes.
        // With hl = 0 it reduces to hg, with hg = 0 to hl.
        const float h = std::pow(std::pow(hg, 5.0f) + 2.69269f * std::pow(hg, 4.0f) * hl +
                                     2.42843f * std::pow(hg, 3.0f) * hl * hl + 4.47163f * hg * hg * std::pow(hl, 3.0f) +
                                     0.07842f * hg * std::pow(hl, 4.0f) + std::pow(hl, 5.0f),
                                 0.2f);
        const float q = hl / h;
        // The Lorentzian share from the same approximation: q = 0 gives 0, and q = 1 gives 1.36603
        // - 0.47719 + 0.11116 = 1. The next step keeps it just above zero.
        float eta = 1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q;
        if (eta < 1.0e-6f) eta = 1.0e-6f;

        // The half window in units of h grows with the Lorentzian share, whose tails fall off
        // slowly: eta 0.04 rounds to 0 and gets 25 widths, eta 0.3 gives 3 and 45 widths, eta 0.9
        // gives 9 and 90 widths.
        const int t = nint(10.0f * eta);
        const float w = t <= 2 ? 25.0f : t <= 5 ? 45.0f : t <= 7 ? 60.0f : 90.0f;
        // Points first..last (1-based) of the window.
        const int first = std::max(1, odx::Locate_In_Sorted(x, n, tth - w * h) + 1);
        const int last = std::min(n, odx::Locate_In_Sorted(x, n, tth + w * h) + 1);
        // A peak whose window holds no point of the range adds nothing.
        if (last < first) continue;

        // Multiplicity times scale times squared structure factor times the Lorentz factor 1 / (2
        // sin^2 cos). At theta = 30 that factor is 0.5 / (0.25 * 0.866) = 2.31.
        const float intensity = static_cast<float>(ref.Mult) * Job.Scale * ref.Fc * ref.Fc * 0.5f / (cost * sint * sint);
        const float shape[2] = {h, eta};
        // Contributions are added so that overlapping peaks sum; i counts from 1, the arrays from
        // 0.
        for (int i = first; i <= last; ++i) pattern.ycalc[i - 1] += intensity * odx::Pseudo_Voigt_Profile(x[i - 1] - tth, shape);
    }
}

// Prints the state left by a finished calculation, so it must run after the atoms, reflections and
// structure factors are in place. If it cannot open its file, the pattern file has already been
// written.
void Write_Pattern_Listing() {
    const std::string name = ft::trimmed(Job.Base_Name) + ".powder";
    if (!rt::open_write(listing_unit, name, rt::Replace::at_close).ok()) {
        odx::Show_Error("Error opening the file " + name);
        Job.Job_Status = 1;
        return;
    }
    const int u = listing_unit;
    rt::write_record(u, "");
    rt::write_record(u, "");
    rt::write_record(u, "              ------ PROGRAM: POWDER PATTERN CALCULATION  ------");
    rt::write_record(u, "                     ---- Version 0.1 April-2009----");
    rt::write_record(u, "    ***********************************************************************");
    rt::write_record(u, "    * Calculates powder diffraction patterns from a *.CFL or a *.CIF file *");
    rt::write_record(u, "    ***********************************************************************");
    // The sixth line of the banner is empty; an empty line follows the banner.
    rt::write_record(u, "");
    rt::write_record(u, "");
    odx::List_Cell(Job.Cell, u);
    odx::Write_SpaceGroup_Info(Job.Group, u);
    // Random_Half_Box is filled only by Build_Random_Super_Cell. The cell printed before this
    // block is the job's own, the one inside it the enlarged cell.
    if (Calc_Super_Cell) {
        rt::write_record(u, "");
        rt::write_record(u, " -- SUPERCELL Calculations, atoms randomly generated around ideal positions");
        rt::write_record(u, "");
        rt::write_record(u, " -- The Effective Space Group after atom ramdomization is 'P 1' ");
        rt::write(u, "(a,f8.4)", " -- Box side for atom generation in angstroms: ", Job.Random_Box);
        rt::write(u, "(a,i3,a,i3,a,i3)", "    Plenvik : ", Job.Super_Cell_Repeats[0], " x ", Job.Super_Cell_Repeats[1],
                  " x ", Job.Super_Cell_Repeats[2]);
        rt::write(u, "(a,3f9.5)", "    Fractional (Subcell) Box Values for atom generation: ", Random_Half_Box);
        odx::List_Cell(Calc_Cell, u);
        rt::write_record(u, "");
        rt::write_record(u, "    THE LIST OF RAMDOMLY GENERATED ATOMS IS GIVEN BELOW .... ");
    }
    // The atoms actually used: copies of the job's atoms, or the generated ones in a super-cell
    // run.
    odx::Write_Atom_List(Work_Atoms, 0, u);
    rt::write_record(u, " ");
    rt::write_record(u, " ");
    rt::write_record(u, "");
    rt::write_record(u, Job.Radiation == 1 ? " => CALCULATION OF NEUTRON POWDER DIFFRACTION PATTERN"
                                           : " => CALCULATION OF X-RAY POWDER DIFFRACTION PATTERN ");
    rt::write(u, "(a,4f10.5)", " => Resolution parameters UVWX: ", Job.U, Job.V, Job.W, Job.X);
    rt::write(u, "(a,f10.5)", " => Lambda: ", Job.Lambda);
    rt::write(u, "(a,f10.5,a)", " => Background level: ", Job.Background, " counts");
    rt::write(u, "(a,2f10.2)", " => Lorentzian and Gaussian sizes: ", Job.Size_L, Job.Size_G);
    rt::write(u, "(a,3f10.5)", " => 2Theta range and step: ", Job.Theta2_Min, Job.Theta2_Step, Job.Theta2_Max);
    rt::write(u, "(a,f10.5)", " => Maximum sin(Theta)/Lambda (for generating reflections): ", Job.Stl_Max);
    if (Job.Reflection_List_Wanted)
        odx::List_Structure_Factors(u, Work_Reflections, std::string_view(Job.Radiation == 1 ? "NUC" : "XRA"));
    rt::close(u);
}

void Calculate_Pattern() {
    // Values that give no pattern: a division by zero or an empty range.
    if (!(Job.Theta2_Step > 0.0f) || !(Job.Theta2_Max >= Job.Theta2_Min)) {
        odx::Show_Error("The 2theta step must be positive and the last 2theta not below the first (job file " +
                        ft::trimmed(Job.Job_File) + ")");
        Job.Job_Status = 1;
        return;
    }
    // Each of these is a divisor or feeds one later on. An infinite value passes here and is
    // caught by the next check.
    if (!(Job.Lambda > 0.0f) || !(Job.Size_L > 0.0f) || !(Job.Size_G > 0.0f)) {
        odx::Show_Error("The wavelength and the crystallite sizes must be positive (job file " + ft::trimmed(Job.Job_File) +
                        ")");
        Job.Job_Status = 1;
        return;
    }
    // A value that is not a number (a job file's NaN or Infinity) gives no profile.
    for (const float v : {Job.U, Job.V, Job.W, Job.X, Job.Theta2_Min, Job.Theta2_Step, Job.Theta2_Max, Job.Lambda,
                          Job.Size_L, Job.Size_G, Job.Background}) {
        if (!std::isfinite(v)) {
            odx::Show_Error("The instrument values of the job must be numbers (job file " + ft::trimmed(Job.Job_File) +
                            ")");
            Job.Job_Status = 1;
            return;
        }
    }
    // The points must be countable.
    if ((static_cast<double>(Job.Theta2_Max) - Job.Theta2_Min) / Job.Theta2_Step + 1.02 >
        static_cast<double>(std::numeric_limits<int>::max())) {
        // The test uses the point formula of Sum_Reflection_Profiles in double precision, because
        // converting a too large float to int is undefined. A range of 139 with a step of 1e-8
        // would need 1.39e10 points.
        odx::Show_Error("The 2theta range holds too many points for its step (job file " + ft::trimmed(Job.Job_File) +
                        ")");
        Job.Job_Status = 1;
        return;
    }
    // A super-cell of no cells (a repeat below 1) has no atoms and no volume.
    if (Job.Super_Cell_Wanted &&
        (*std::min_element(Job.Super_Cell_Repeats.begin(), Job.Super_Cell_Repeats.end()) < 1 ||
         !std::isfinite(Job.Random_Box))) {
        odx::Show_Error("The super-cell repeats must be 1 or more and the box side a number (job file " +
                        ft::trimmed(Job.Job_File) + ")");
        Job.Job_Status = 1;
        return;
    }
    // Remembered for the listing, which chooses its super-cell section by this flag.
    Calc_Super_Cell = Job.Super_Cell_Wanted;
    if (!Calc_Super_Cell) {
        bool err = false;
        odx::Allocate_Atom_List(Job.Atoms.N_Atoms, Work_Atoms, &err);
        if (err) {
            odx::Show_Error("Error allocating the atom list");
            Job.Job_Status = 1;
            return;
        }
        // The calculation works on copies, so the scattering setup below is applied to Work_Atoms
        // and the job's own atoms stay as read.
        for (int i = 0; i < Job.Atoms.N_Atoms; ++i) Work_Atoms.Atoms[i] = Job.Atoms.Atoms[i];
        Calc_Cell = Job.Cell;
        Calc_Group = Job.Group;
        Unique_List_With_Room(Job.Cell, Job.Group,
                              odx::Estimate_Reflection_Count(Job.Stl_Max, Job.Cell.volume, std::nullopt, 2 * Job.Group.NumOps));
    } else {
        Build_Random_Super_Cell();
        // Build_Random_Super_Cell returns nothing; a failed allocation shows only in the status.
        if (Job.Job_Status != 0) return;
    }

    // One flag serves both the scattering setup and the reflection loop, so it is cleared once
    // here and tested once after them.
    odx::Structure_Factor_Error_Flag = false;
    odx::Structure_Factor_Error_Message.clear();
    if (Job.Radiation == 1) {
        odx::Set_Species_Scattering_Factors(Work_Atoms, std::string_view("NUC"));
    } else {
        odx::Set_Species_Scattering_Factors(Work_Atoms, std::string_view("XRA"), Job.Lambda);
    }
    // After a failed setup the reflections are skipped and the message is shown below.
    if (!odx::Structure_Factor_Error_Flag) {
        const char rad = Job.Radiation == 1 ? 'N' : 'X';
        for (int r = 0; r < Work_Reflections.Num_Reflections; ++r) {
            auto& ref = Work_Reflections.Reflections[r];
            float sf2 = 0.0f;
            std::complex<float> fc{};
            odx::Single_Reflection_Structure_Factor('P', rad, ref.Hkl, ref.S * ref.S, Work_Atoms, Calc_Group, sf2, {},
                                                    &fc);
            // The squared modulus comes back in sf2, so Fc is its root; Sum_Reflection_Profiles
            // squares it again for the intensity.
            ref.Fc = std::sqrt(sf2);
            ref.F_Real = fc.real();
            ref.F_Imag = fc.imag();
            ref.Phase = odx::Atan2_Deg_sp(fc.imag(), fc.real());
        }
    }
    if (odx::Structure_Factor_Error_Flag) {
        odx::Show_Error(ft::fit(odx::Structure_Factor_Error_Message, 150));
        Job.Job_Status = 1;
        return;
    }

    // Must be set before the profiles are summed, which read it from Job. It comes from Calc_Cell
    // because the structure factors describe the contents of that cell, in a super-cell run the
    // enlarged one.
    Job.Scale = Calc_Cell.rvolume;
    Sum_Reflection_Profiles(Job.Title, Work_Reflections, Work_Pattern);
    if (Job.Job_Status != 0) return;

    const std::string name = ft::trimmed(Job.Pattern_File);
    if (!rt::open_write(pattern_unit, name, rt::Replace::at_close).ok()) {
        odx::Show_Error("Error opening the file " + name);
        Job.Job_Status = 1;
        return;
    }
    rt::write_record(pattern_unit, "!" + ft::trimmed(Work_Pattern.title));
    // First angle, step and last angle are the only record of the angles in this file; the
    // intensities follow without them.
    rt::write(pattern_unit, "(3f10.4)", Job.Theta2_Min, Job.Theta2_Step, Job.Theta2_Max);
    std::vector<float> values(static_cast<std::size_t>(std::max(Work_Pattern.npts, 0)));
    // The background is added only to the written values; Work_Pattern keeps the bare peak sum.
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = Work_Pattern.ycalc[i] + Job.Background;
    // Eight values to a line: 2781 points fill 347 lines and leave 5 values on the last.
    if (!values.empty()) rt::write(pattern_unit, "(8f16.4)", values);
    rt::close(pattern_unit);
    Write_Pattern_Listing();
}

}  // namespace diffrasim
