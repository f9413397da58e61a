/*
 * Prints one run as labelled text lines on a numbered channel, in a short or a full variant. The
 * four public functions only choose the record type, the variant and the default channel;
 * powder_listing and sxtal_listing fix the order of the lines and share the helpers for the title,
 * texts, conditions and header integers. The full variants go on to the detector counts.
 * Single-crystal listings also read the angle unit from the global Current_Instrm, so that must
 * describe the run's instrument before the call.
 */
#include "numors/numor_listings.h"

#include <cmath>
#include <vector>

#include "numors/current_instrument.h"
#include "runtime/format.h"
#include "text/fixed_text.h"

namespace odx {

namespace {

const std::string banner = " " + std::string(75, '-');

// The texts of lines 5 to 8, trimmed in the short variants and at full width in the
// full ones.
void identity_lines(int u, const std::string& header, const std::string& title, const std::string& instrument,
                    const std::string& scan_type, bool full) {
    // Records hold their texts without trailing blanks, so the full variants put them back: a scan
    // type line is then 17 + 8 = 25 characters, whatever the text.
    auto text = [&](const std::string& t, std::size_t width) { return full ? ftext::pad(t, width) : ftext::trimmed(t); };
    rt::write(u, "(2a)", "         HEADER: ", text(header, Numor_Header_Width));
    rt::write(u, "(2a)", "          TITLE: ", text(title, Numor_Title_Width));
    rt::write(u, "(2a)", "      INTRUMENT: ", text(instrument, Numor_Instrument_Width));
    rt::write(u, "(2a)", "      SCAN_TYPE: ", text(scan_type, Numor_Scan_Type_Width));
}

void opening_lines(int u, const char* lead, int numor, const std::string& instrument) {
    rt::write(u, "(a)", banner);
    rt::write(u, "(a,i6,2a)", lead, numor, " of instrument ", ftext::trimmed(instrument));
    rt::write(u, "(a)", banner);
    rt::write(u, "(a)", " ");
}

// Same order as the angles array of both record types, since one index picks label and value.
const char* const angle_labels[5] = {"      ANGLE_PHI: ", "      ANGLE_CHI: ", "    ANGLE_OMEGA: ",
                                     "    ANGLE_GAMMA: ", "      ANGLE_PSI: "};
// Start, step and width, as in the scan array; the short powder listing stops after the second.
const char* const scan_labels[3] = {"     SCAN_START: ", "     SCAN_STEP : ", "     SCAN_WIDTH: "};
const char* const temperature_labels[3] = {"    Temp-SETPNT: ", "    Temp-REGUL.: ", "    Temp-SAMPLE: "};

// The first three entries of c are temperatures and the fourth is the voltmeter reading, which
// only the short powder listing leaves out.
void conditions_lines(int u, const std::array<float, 4>& c, float field, bool voltmeter) {
    for (int i = 0; i < 3; ++i) rt::write(u, "(a,f14.3,a)", temperature_labels[i], c[static_cast<std::size_t>(i)], " Kelvin");
    if (voltmeter) rt::write(u, "(a,f14.3)", "      VOLTMETER: ", c[3]);
    rt::write(u, "(a,f14.3)", " Magnetic Field: ", field);
    rt::write(u, "(a)", " ");
}

// Five plain ints in a row: swapped arguments would compile and print under the wrong labels.
// Powder runs pass their cell count as pixels.
void integer_lines(int u, int angle_type, int principal, int frames, int angles, int pixels) {
    rt::write(u, "(a,i6)", "  Calc. angl. type: ", angle_type);
    rt::write(u, "(a,i6)", "  Principal  angle: ", principal);
    rt::write(u, "(a,i6)", "  Number of frames: ", frames);
    rt::write(u, "(a,i6)", "  Number of angles: ", angles);
    rt::write(u, "(a,i6)", "  Number of pixels: ", pixels);
    rt::write(u, "(a)", " ");
}

// Reads 0 outside the matrix, so a listing can follow the sizes in the record even when the array
// is empty or holds fewer columns than nframes.
float at(const Matrix<float>& m, int i, int j) {
    return (i >= 0 && j >= 0 && i < m.rows() && j < m.cols()) ? m(i, j) : 0.0f;
}

// Halves round away from zero, 2.5 to 3; a plain cast would cut 2.9 to 2.
int nearest(float x) { return static_cast<int>(std::lround(x)); }

// " r.l.u." behind the scan values of a phi scan, else the instrument's angle unit.
std::string scan_unit(const std::string& scan_type) {
    return ftext::trimmed(scan_type) == "phi" ? std::string(" r.l.u.") : " " + ftext::pad(Current_Instrm.angl_units, 4);
}

void ub_lines(int u, const Mat3& ub) {
    rt::write(u, "(a)", "       ORIENTATION MATRIX  UB");
    // The 38 dashes equal the width of a matrix row below, 2 + 3 x 12.
    rt::write(u, "(a)", " " + std::string(38, '-'));
    rt::write(u, "(a)", " ");
    for (int i = 0; i < 3; ++i) rt::write(u, "(2x,3f12.7)", ub[i]);
    rt::write(u, "(a)", " ");
}

void powder_listing(const Powder_Numor_Type& n, int u, bool full) {
    opening_lines(u, full ? " ---  Information about the NUMOR: " : " ---  Header Information about the NUMOR: ",
                  n.numor, n.instrument);
    identity_lines(u, n.header, n.title, n.instrument, n.scan_type, full);
    if (full)
        for (int i = 0; i < 5; ++i) rt::write(u, "(a,f14.3)", angle_labels[i], n.angles[static_cast<std::size_t>(i)]);
    for (int i = 0; i < (full ? 3 : 2); ++i) rt::write(u, "(a,f14.3)", scan_labels[i], n.scan[static_cast<std::size_t>(i)]);
    rt::write(u, "(a,f14.3)", "      MONITOR: ", n.monitor);
    rt::write(u, "(a,f14.3)", full ? "    TIME(min): " : "    TIME(seg): ", n.time);
    conditions_lines(u, n.conditions, n.magnetic_field, full);
    // The short listing ends before any count is read, so a record filled from the header alone is
    // enough for it.
    if (!full) return;
    integer_lines(u, n.angle_type, n.principal_angle, n.nframes, n.nangles, n.ncells);
    rt::write(u, "(a)", "  Profile with all counts in detector: ");
    std::vector<int> line;
    for (int j = 0; j < n.nframes; ++j)
        for (int i = 0; i < n.ncells; i += 10) {
            // Emptied for each row, or the counts of earlier rows would be printed again.
            line.clear();
            // the last row of ten would read past the ncells counts
            for (int k = i; k < std::min(i + 10, n.ncells); ++k) line.push_back(nearest(at(n.counts, k, j)));
            rt::write(u, "(10i8)", line);
        }
}

void sxtal_listing(const SXTAL_Numor_Type& n, int u, bool full) {
    // Both variants open with the same words, unlike the powder ones, so the title does not tell
    // them apart.
    opening_lines(u, " ---  Information about the NUMOR: ", n.numor, n.instrument);
    identity_lines(u, n.header, n.title, n.instrument, n.scan_type, full);
    if (full) rt::write(u, "(a,f8.3)", "  COUPLING_FACT: ", n.coupling_factor);
    rt::write(u, "(a,3f8.3)", "      HKL(Min.): ", n.hmin);
    rt::write(u, "(a,3f8.3)", "      HKL(Max.): ", n.hmax);
    if (full) {
        rt::write(u, "(a,3f8.3)", "      DELTA-hkl: ", n.dh);
        for (int i = 0; i < 5; ++i)
            rt::write(u, "(a,f14.3,1x,a)", angle_labels[i], n.angles[static_cast<std::size_t>(i)],
                      ftext::pad(Current_Instrm.angl_units, 4));
    }
    const std::string unit = scan_unit(n.scan_type);
    for (int i = 0; i < 3; ++i) rt::write(u, "(a,f14.3,a)", scan_labels[i], n.scan[static_cast<std::size_t>(i)], unit);
    if (full) rt::write(u, "(a,f14.3)", "         PRESET: ", n.preset);
    conditions_lines(u, n.conditions, n.magnetic_field, true);
    ub_lines(u, n.ub);
    if (!full) return;
    integer_lines(u, n.angle_type, n.principal_angle, n.nframes, n.nangles, n.npixels);
    rt::write(u, "(a)", "  Profile with all counts in detector: ");
    // Time, monitor, first and second angle, the frame's counts and the sum over pixels.
    for (int j = 0; j < n.nframes; ++j) {
        float sum = 0.0f;
        // Runs over the rows the matrix has, not npixels; a frame beyond its columns sums to 0.
        for (int p = 0; p < n.counts.rows(); ++p) sum += at(n.counts, p, j);
        // Row 2, the frame's counts, is skipped here because it is printed as an integer after
        // these four. With one moved angle there are four rows, so row 4 reads as 0.
        const std::array<float, 4> v = {at(n.frame_values, 0, j), at(n.frame_values, 1, j), at(n.frame_values, 3, j),
                                        at(n.frame_values, 4, j)};
        rt::write(u, "(4f12.2,2i8)", v, nearest(at(n.frame_values, 2, j)), nearest(sum));
    }
}

}  // namespace

void Write_Powder_Numor_Header(const Powder_Numor_Type& numor, std::optional<int> channel) {
    powder_listing(numor, channel.value_or(6), false);
}
// For powder runs the Info name means the full listing.
void Write_Powder_Numor_Info(const Powder_Numor_Type& numor, std::optional<int> channel) {
    powder_listing(numor, channel.value_or(6), true);
}
// For single-crystal runs the Info name means the short listing; Write_SXTAL_Numor_Full_Info gives
// the full one.
void Write_SXTAL_Numor_Info(const SXTAL_Numor_Type& numor, std::optional<int> channel) {
    sxtal_listing(numor, channel.value_or(6), false);
}
void Write_SXTAL_Numor_Full_Info(const SXTAL_Numor_Type& numor, std::optional<int> channel) {
    sxtal_listing(numor, channel.value_or(6), true);
}

}  // namespace odx
