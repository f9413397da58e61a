/*
 * Writes the current instrument and its orientation matrix as text on an output channel, either as
 * keyword lines or as a titled listing. The public function picks the channel, tests the geometry
 * name once for Laue and hands the same diffractometer record to one of two writers. Geometry,
 * motors and detector values come from that record, while the wavelength and the UB matrices come
 * from the shared Current_Orient. The output therefore shows whatever both globals hold at the
 * call, and neither is changed here.
 */
#include <algorithm>

#include "numors/current_instrument.h"
#include "runtime/format.h"
#include "text/fixed_text.h"

namespace odx {

namespace {

using ftext::pad;

// Takes one element from each row, so that a matrix column can be passed to a format as three
// values in a row; c must be 0, 1 or 2.
std::array<float, 3> column(const Mat3& m, int c) { return {m[0][c], m[1][c], m[2][c]}; }

// One keyword opens each line or section. For a Laue geometry the wavelength limits are added, and
// the UB matrix and the table of detector alphas are left out.
void write_keyword_form(int u, const Diffractometer_Type& d, bool laue) {
    rt::write(u, "(2a)", "INFO ", pad(d.info, 80));
    rt::write(u, "(2a)", "NAME ", pad(d.name, 12));
    rt::write(u, "(a,i3,2x,a)", "GEOM ", d.igeom, pad(d.geom, 15));
    rt::write(u, "(2a)", "BLFR ", pad(d.bl_frame, 6));
    rt::write(u, "(2a)", "DIST_UNITS ", pad(d.dist_units, 4));
    rt::write(u, "(2a)", "ANGL_UNITS ", pad(d.angl_units, 4));
    rt::write(u, "(3a,i3)", "DET_TYPE ", ftext::trimmed(d.det_type), " ipsd ", d.ipsd);
    rt::write(u, "(a,f8.3)", "DIST_DET ", d.dist);
    if (laue) {
        rt::write(u, "(a,f8.3)", "LAMBDA_MIN: ", d.wave_min);
        rt::write(u, "(a,f8.3)", "LAMBDA_MAX: ", d.wave_max);
    }
    rt::write(u, "(a,2f8.3,2i5)", "DIM_XY ", d.horiz_size, d.vert_size, d.np_horiz, d.np_vert);
    rt::write(u, "(a,2f8.4)", "GAPS_DET ", d.anode_gap, d.cathode_gap);
    // The wavelength belongs to the orientation, not to the instrument record, so it follows
    // Current_Orient even when d is unchanged.
    rt::write(u, "(a,f8.5)", "WAVE ", Current_Orient.orient_wave);
    if (!laue) {
        rt::write(u, "(a)", "UBMAT");
        for (int i = 0; i < 3; ++i) rt::write(u, "(3f14.9)", Current_Orient.orient_ub[i]);
    }
    // The nine numbers run column by column, not row by row: the listing form labels the same
    // three columns e1, e2 and e3.
    rt::write(u, "(a,9f6.1)", "SETTING ", column(d.setting, 0), column(d.setting, 1), column(d.setting, 2));
    rt::write(u, "(a,i4)", "NUM_ANG  ", d.num_ang);
    rt::write(u, "(a,i4)", "NUM_DISP ", d.num_disp);
    rt::write(u, "(a)", "ANG_LIMITS");
    for (int k = 0; k < std::min(d.num_ang, 15); ++k) {  // ang_names holds 15 motors; more would read past it
        const auto kk = static_cast<std::size_t>(k);
        rt::write(u, "(6x,a12,2f8.2,f10.4)", pad(d.ang_names[kk], 12), d.ang_limits[kk][0], d.ang_limits[kk][1],
                  d.ang_offsets[kk]);
    }
    // This heading appears only with at least one displacement motor, whereas ANG_LIMITS above is
    // written even when no motor line follows it.
    if (d.num_disp > 0) {
        rt::write(u, "(a)", "DISP_LIMITS");
        // disp_names holds 10 motors; more would read past it
        for (int k = 0; k < std::min(d.num_disp, 10); ++k) {
            const auto kk = static_cast<std::size_t>(k);
            rt::write(u, "(6x,a12,2f8.2,f10.4)", pad(d.disp_names[kk], 12), d.disp_limits[kk][0],
                      d.disp_limits[kk][1], d.disp_offsets[kk]);
        }
    }
    rt::write(u, "(a,3f10.4)", "DET_OFF ", d.det_offsets);
    // The table is left out when either pixel count exceeds 512: a 512 by 512 detector still gets
    // it, one with 513 on a side does not.
    if (!laue && d.np_vert <= 512 && d.np_horiz <= 512) {
        rt::write(u, "(a)", "DET_ALPHAS");
        // The repeat count is put into the format at run time, so that a whole detector row fits
        // one record: 128 horizontal pixels give "(  128f8.4)".
        const std::string row_format = "(" + rt::format("(i5)", d.np_horiz) + "f8.4)";
        // The lower bound of 0 keeps a negative pixel count from turning into a huge unsigned
        // size.
        std::vector<float> row(static_cast<std::size_t>(std::max(d.np_horiz, 0)));
        for (int v = 0; v < d.np_vert; ++v) {
            // The matrix is indexed horizontal first, while each output line is one vertical
            // position. Pixels outside the stored matrix are written as 0.0, so each line keeps
            // np_horiz values.
            for (int h = 0; h < d.np_horiz; ++h)
                row[static_cast<std::size_t>(h)] =
                    (h < d.alphas.rows() && v < d.alphas.cols()) ? d.alphas(h, v) : 0.0f;
            rt::write(u, row_format, row);
        }
    }
}

// Unlike the keyword form, this one prints units beside the lengths, drops a motor section whose
// count is not positive, gives UB with its inverse even for Laue, and has no table of alphas.
void write_listing_form(int u, const Diffractometer_Type& d, bool laue) {
    const std::string rule = " " + std::string(75, '-');
    const std::string units = pad(d.dist_units, 4);
    rt::write(u, "(a)", rule);
    rt::write(u, "(a)", " ---   INFORMATION ABOUT THE CURRENT INSTRUMENT AND ORIENTATION MATRIX   ---");
    rt::write(u, "(a)", rule);
    rt::write(u, "(a)", " ");
    rt::write(u, "(2a)", "        INFO: ", pad(d.info, 80));
    rt::write(u, "(2a)", "        NAME: ", pad(d.name, 12));
    rt::write(u, "(2a)", "        GEOM: ", pad(d.geom, 15));
    rt::write(u, "(2a)", "    BL_FRAME: ", pad(d.bl_frame, 6));
    rt::write(u, "(2a)", "  DIST_UNITS: ", units);
    rt::write(u, "(2a)", "  ANGL_UNITS: ", pad(d.angl_units, 4));
    rt::write(u, "(2a)", "    DET_TYPE: ", pad(d.det_type, 30));
    rt::write(u, "(a,f8.3,1x,a)", "  DIST_SDETR: ", d.dist, units);
    if (laue) {
        rt::write(u, "(a,f8.3,a)", "  LAMBDA_MIN: ", d.wave_min, " Angstroms");
        rt::write(u, "(a,f8.3,a)", "  LAMBDA_MAX: ", d.wave_max, " Angstroms");
    }
    rt::write(u, "(a,f8.3,1x,a)", "  HORIZ_SIZE: ", d.horiz_size, units);
    rt::write(u, "(a,f8.3,1x,a)", "   VERT_SIZE: ", d.vert_size, units);
    rt::write(u, "(a,f8.3,1x,a)", "   ANODE_GAP: ", d.anode_gap, units);
    rt::write(u, "(a,f8.3,1x,a)", " CATHODE_GAP: ", d.cathode_gap, units);
    rt::write(u, "(a,i5)", "  HORIZ_PXEL: ", d.np_horiz);
    rt::write(u, "(a,i5)", "   VERT_PXEL: ", d.np_vert);
    if (d.num_ang > 0) {
        rt::write(u, "(a,i5)", "  NUMBER_ANG: ", d.num_ang);
        rt::write(u, "(a)", "  Names of Angular Motors, Limits (Min-Max) and Offsets:   ");
        // ang_names holds 15 motors; more would read past it
        for (int k = 0; k < std::min(d.num_ang, 15); ++k) {
            const auto kk = static_cast<std::size_t>(k);
            rt::write(u, "(9x,a12,3f9.3)", pad(d.ang_names[kk], 12), d.ang_limits[kk][0], d.ang_limits[kk][1],
                      d.ang_offsets[kk]);
        }
    }
    if (d.num_disp > 0) {
        rt::write(u, "(a,i5)", "  NUMBER_DISP: ", d.num_disp);
        rt::write(u, "(a)", "  Names of Displacement Motors, Limits (Min-Max) and Offsets:   ");
        // disp_names holds 10 motors; more would read past it
        for (int k = 0; k < std::min(d.num_disp, 10); ++k) {
            const auto kk = static_cast<std::size_t>(k);
            rt::write(u, "(9x,a12,3f9.3)", pad(d.disp_names[kk], 12), d.disp_limits[kk][0], d.disp_limits[kk][1],
                      d.disp_offsets[kk]);
        }
    }
    rt::write(u, "(a,3f8.2)", "  DET_OFFSET: ", d.det_offsets);
    rt::write(u, "(a,3f8.3)", "   e1_COMPNT: ", column(d.setting, 0));
    rt::write(u, "(a,3f8.3)", "   e2_COMPNT: ", column(d.setting, 1));
    rt::write(u, "(a,3f8.3)", "   e3_COMPNT: ", column(d.setting, 2));
    rt::write(u, "(a)", " ");
    rt::write(u, "(a)", "       ORIENTATION MATRIX  UB                       INVERSE OF UB-MATRIX");
    rt::write(u, "(a)", rule);
    rt::write(u, "(a)", " ");
    // Each line carries row i of UB and then row i of its inverse, which sets the two matrices
    // side by side under the shared title.
    for (int i = 0; i < 3; ++i)
        rt::write(u, "(2x,3f11.6,8x,3f11.5)", Current_Orient.orient_ub[i], Current_Orient.orient_ub_inv[i]);
    rt::write(u, "(a)", " ");
    // A Laue run has its wavelength range printed further up instead of this single value.
    if (!laue) rt::write(u, "(a,f8.4,a)", "  WAVELENGTH:", Current_Orient.orient_wave, " angstroms");
}

}  // namespace

void Write_Current_Instrm(std::optional<int> channel, std::optional<bool> keyword_form) {
    const int u = channel.value_or(6);
    const Diffractometer_Type& d = Current_Instrm;
    // The match is case-sensitive and may fall anywhere in the geometry name.
    const bool laue = d.geom.find("Laue") != std::string::npos;
    if (keyword_form.has_value())  // the keyword form by the switch's presence alone
        write_keyword_form(u, d, laue);
    else
        write_listing_form(u, d, laue);
}

}  // namespace odx
