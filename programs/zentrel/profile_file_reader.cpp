#include "zentrel/profile_file_reader.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <span>
#include <vector>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "text/fixed_text.h"
#include "zentrel/zentrel_state.h"

namespace zentrel {

namespace ftext = odx::ftext;

namespace {

constexpr std::size_t line_width = 256;
constexpr const char* magnetic_kind_names[3] = {"  Nuc.   ", "   Mag.  ", "Nuc.+Mag."};

// The lines of the file, read one after the other.
struct Line_Cursor {
    std::vector<std::string> lines;
    std::size_t next = 0;

    bool read(std::string& s, std::size_t width = line_width) {
        if (next >= lines.size()) return false;  // past the last line there is nothing to read: lines[next] would be out of bounds
        s = lines[next++];
        if (s.size() > width) s.resize(width);
        return true;
    }
    bool at_end() const { return next >= lines.size(); }
    std::span<const std::string> rest() const {
        return std::span<const std::string>(lines).subspan(std::min(next, lines.size()));  // subspan past the line list would be out of bounds
    }
};

bool load_lines(const std::string& path, std::vector<std::string>& lines) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string s;
    while (std::getline(in, s)) {
        if (!s.empty() && s.back() == '\r') s.pop_back();  // back() of an empty line is undefined
        lines.push_back(std::move(s));
    }
    return true;
}

std::size_t count_list_values(std::string_view s) {
    std::size_t n = 0;
    bool in_value = false;
    for (char ch : s) {
        const bool sep = ch == ' ' || ch == ',' || ch == '\t';
        if (!sep && !in_value) ++n;
        in_value = !sep;
    }
    return n;
}

// Free-format read of the values, going on to the following lines until all are found.
template <class T>
bool list_read(Line_Cursor& c, std::vector<T>& values) {
    std::string text, s;
    std::size_t found = 0;
    do {
        if (!c.read(s)) return false;
        text += s;
        text += ' ';
        found += count_list_values(s);
    } while (found < values.size());
    return rt::read_list_from(text, values).ok();
}

// Fixed-column read of several records: n_lines lines starting at the cursor.
template <class... A>
bool fixed_read(Line_Cursor& c, std::size_t n_lines, std::string_view fmt, A&... a) {
    const std::span<const std::string> rest = c.rest();
    if (rest.size() < n_lines) return false;
    auto items = rt::call_in_items(a...);
    const rt::IoResult r = rt::read_items_from(rest.subspan(0, n_lines), fmt, items.span());
    if (!r.ok()) return false;
    c.next += n_lines;
    return true;
}

// The next line holds every column up to `width`: a line cut short would read its
// missing fields as zeros.
bool next_line_reaches(const Line_Cursor& c, std::size_t width) {
    return !c.at_end() && ftext::len_trim(c.lines[c.next]) >= width;
}

// The lines of a block of `values` fields of `width` columns, `per_line` to a line, reach
// their last field (a blank that ends a field may be cut off).
bool block_complete(const Line_Cursor& c, int values, int per_line, std::size_t width,
                    std::size_t trailing_blank = 0) {
    std::size_t at = c.next;
    for (int left = values; left > 0; left -= per_line, ++at) {
        const std::size_t on_line = std::size_t(std::min(left, per_line));
        if (at >= c.lines.size() || ftext::len_trim(c.lines[at]) + trailing_blank < on_line * width)  // a short file would read past its line list
            return false;
    }
    return true;
}

// A block of no values written as one empty line: passed over when it is there.
void skip_empty_block(Line_Cursor& c) {
    if (!c.at_end() && ftext::is_blank(c.lines[c.next])) ++c.next;
}

std::size_t lines_for(int values, int per_line) {
    return values <= 0 ? 0 : std::size_t((values + per_line - 1) / per_line);  // a negative count would turn into a huge line count
}

void allocate_points(odx::Diffraction_Pattern& p, int npts, bool background) {
    p.npts = npts;
    const std::size_t n = std::size_t(std::max(npts, 0));
    p.x.assign(n, 0.0f);
    p.y.assign(n, 0.0f);
    p.ycalc.assign(n, 0.0f);
    p.allocated_x = p.allocated_y = p.allocated_ycalc = true;
    p.has_y = p.has_ycalc = true;
    if (background) {
        p.background.assign(n, 0.0f);
        p.allocated_background = p.has_background = true;
    } else {
        p.sigma.assign(n, 0.0f);
        p.allocated_sigma = p.has_sigma = true;
        p.sigma_is_variance = true;
    }
}

void allocate_reflections(Prf_Profile& pr, int n) {
    const std::size_t m = std::size_t(std::max(n, 0));
    pr.refl_code.assign(m, 0);
    pr.refl_kvec.assign(m, 0);
    pr.refl_phase.assign(m, 0);
    pr.refl_pos.assign(m, 0.0f);
    pr.refl_label.assign(m, std::string());
}

void allocate_vectors(Prf_Profile& pr) {
    int largest = 0;
    for (int n : pr.nvk) largest = std::max(largest, n);
    pr.kvec.assign(std::size_t(pr.nphases), std::vector<std::array<float, 3>>(std::size_t(largest), {0.0f, 0.0f, 0.0f}));
}

std::string label_text(std::string s) {
    s = ftext::trimmed(s);
    if (s.size() > 80) s.resize(80);
    return s;
}

// The three label forms of a reflection; after_vector is the text that follows the
// vector components.
std::string reflection_label(const Prf_Profile& pr, int j, int h, int k, int l, int phase, int wavelength,
                             bool has_vectors, std::string_view after_vector) {
    const int kv = pr.refl_kvec[std::size_t(j)];
    if (kv != 0 && has_vectors && phase >= 1 && phase <= pr.nphases && kv >= 1 &&
        kv <= int(pr.kvec[std::size_t(phase - 1)].size())) {
        const auto& v = pr.kvec[std::size_t(phase - 1)][std::size_t(kv - 1)];
        return label_text(rt::format("(A,3I3,A,I2,A,3F7.4,A,I2)", " (", h, k, l, ") ph:", phase, ", nvk[", v[0], v[1], v[2],
                                     after_vector, wavelength));
    }
    if (kv >= 1 && kv <= 2 && !has_vectors)
        return label_text(rt::format("(A,3I3,A,I2,A)", " (", h, k, l, ") ph:", phase,
                                     " -> " + ftext::trimmed(magnetic_kind_names[kv])));
    return label_text(rt::format("(A,3I3,A,I2,A,I2)", " (", h, k, l, ") ph:", phase, "  Lambda: ", wavelength));
}

bool in_excluded_region(const Prf_Profile& pr, float x) {
    for (int e = 0; e < pr.nexcl; ++e)
        if (pr.excl_low[std::size_t(e)] <= x && x <= pr.excl_high[std::size_t(e)]) return true;
    return false;
}

// ymax over the points outside every excluded region (never below 0); ymin over all.
void intensity_limits(odx::Diffraction_Pattern& p, const Prf_Profile& pr) {
    float ymax = 0.0f;
    float ymin = 0.0f;
    for (int i = 0; i < p.npts; ++i) {
        const float o = p.y[std::size_t(i)], c = p.ycalc[std::size_t(i)];
        if (i == 0) ymin = std::min(o, c);
        ymin = std::min({ymin, o, c});
        if (!in_excluded_region(pr, p.x[std::size_t(i)])) ymax = std::max({ymax, o, c});
    }
    p.ymax = ymax;
    p.ymin = ymin;
}

// Limits over all points: x by extremes, y the extremes of observed and calculated.
void all_point_limits(odx::Diffraction_Pattern& p) {
    if (p.npts < 1) return;  // no points: min_element/max_element of an empty range would be dereferenced
    const auto n = std::size_t(p.npts);
    p.xmin = *std::min_element(p.x.begin(), p.x.begin() + long(n));
    p.xmax = *std::max_element(p.x.begin(), p.x.begin() + long(n));
    p.ymax = std::max(*std::max_element(p.y.begin(), p.y.begin() + long(n)),
                      *std::max_element(p.ycalc.begin(), p.ycalc.begin() + long(n)));
    p.ymin = std::min(*std::min_element(p.y.begin(), p.y.begin() + long(n)),
                      *std::min_element(p.ycalc.begin(), p.ycalc.begin() + long(n)));
}

// ---- Standard layout ----

// What the standard layout's steps read and pass on: the header's counts and instrument
// constants, the per-phase counts, and the tick level and indices of each reflection.
struct Standard_Read {
    int nph = 0, npts = 0;
    float glb1 = 0.0f, glb8 = 0.0f, glb9 = 0.0f;
    bool tof = false;
    std::vector<int> ic, nvk;
    int nexcl = 0, nrefl = 0, nvk_sum = 0;
    std::vector<int> level_read;
    std::vector<std::array<int, 4>> hklw;
    // Counts beyond the lines of the file: the arrays are not sized by them, and the
    // layout's lines run out where a reading of the counts would.
    bool points_short = false, reflections_short = false;
    // x as shown: the file's value less the instrument shift.
    float corrected(float x) const { return x - Prf_Shift_Tof(x, glb1, glb8, glb9, tof); }
};

// The second line: phases, points, wavelengths and the instrument's constants, in seven
// or eight columns; the point arrays sized once the counts are sound.
bool read_standard_header(const Line_Cursor& c, const std::string& line2, odx::Diffraction_Pattern& p, Prf_Profile& pr,
                          Standard_Read& r, std::string& message) {
    const std::string left = ftext::adjustl(line2);
    int words = 0;
    for (std::size_t j = 1; j < left.size(); ++j)
        if (left[j] != ' ' && left[j - 1] == ' ') ++words;

    int units = 0;
    float lambda1 = 0.0f, lambda2 = 0.0f;
    if (words == 7) {
        if (!rt::read_from(line2, "(I3,I7,5F12.5)", r.nph, r.npts, lambda1, lambda2, r.glb1, r.glb8, r.glb9).ok()) {
            message = "Error reading (col=7): nphases,npts,lambda1,lambda2, glb1, ...";
            return false;
        }
        r.tof = r.glb8 > 10.0f;
    } else if (words == 8) {
        if (!rt::read_from(line2, "(I3,I7,5F12.5,I5)", r.nph, r.npts, lambda1, lambda2, r.glb1, r.glb8, r.glb9, units)
                 .ok()) {
            message = "Error reading (col=8): nphases,npts,lambda1,lambda2, glb1, ...";
            return false;
        }
        r.tof = units == 1;
    } else {
        message = "Error in number of columns";
        return false;
    }
    if (r.tof) {
        p.scattering_variable = "TOF";
        p.wavelengths[0] = r.glb8;
        p.wavelengths[1] = r.glb9;
    } else {
        p.scattering_variable = "2theta";
        p.wavelengths[0] = lambda1;
        p.wavelengths[1] = lambda2;
    }

    if (r.npts < 1) {
        message = "ERROR Format Special: npts <= 0";
        return false;
    }
    // More phases than the reader keeps per-phase counts for cannot be read. A negative
    // count is damage, not a count: read on, the file would be reported read with a
    // negative number of phases in the record.
    if (r.nph < 0 || r.nph > Max_Prf_Phases) {
        message = "Error reading: ic, nvk";
        return false;
    }
    // Every point stands on a line of its own: a count beyond the file does not size the
    // arrays, and its point lines fail when the layout is read.
    r.points_short = std::size_t(r.npts) > c.lines.size();
    if (!r.points_short) allocate_points(p, r.npts, true);
    pr.nphases = r.nph;
    return true;
}

// Reflection and vector counts, then the number of excluded regions (on two lines past
// eight phases); the reflection and vector arrays sized once the counts are sound.
bool read_standard_counts(Line_Cursor& c, Prf_Profile& pr, Standard_Read& r, std::string& message) {
    const int nph = r.nph;
    r.ic.assign(std::size_t(nph), 0);
    r.nvk.assign(std::size_t(nph), 0);
    if (nph <= 8) {
        std::vector<int> v(std::size_t(2 * nph + 1), 0);
        if (!list_read(c, v)) {
            message = "Error reading: ic, nvk";
            return false;
        }
        for (int j = 0; j < nph; ++j) {
            r.ic[std::size_t(j)] = v[std::size_t(j)];
            r.nvk[std::size_t(j)] = v[std::size_t(nph + j)];
        }
        r.nexcl = v[std::size_t(2 * nph)];
    } else {
        // Five columns for every count here too: the engine writes the vector counts of
        // the first line in I5, and three columns would split them.
        std::vector<int> v1(16, 0), v2(std::size_t(2 * (nph - 8) + 1), 0);
        if (!list_read(c, v1) || !list_read(c, v2)) {
            message = "Error reading: ic, nvk";
            return false;
        }
        for (int j = 0; j < 8; ++j) {
            r.ic[std::size_t(j)] = v1[std::size_t(j)];
            r.nvk[std::size_t(j)] = v1[std::size_t(8 + j)];
        }
        for (int j = 0; j < nph - 8; ++j) {
            r.ic[std::size_t(8 + j)] = v2[std::size_t(j)];
            r.nvk[std::size_t(8 + j)] = v2[std::size_t(nph - 8 + j)];
        }
        r.nexcl = v2[std::size_t(2 * (nph - 8))];
    }
    r.nrefl = 0;
    r.nvk_sum = 0;
    for (int j = 0; j < nph; ++j) {
        // A negative count of reflections or vectors is damage too: read on, the file
        // would be reported read with a negative count in the record.
        if (r.ic[std::size_t(j)] < 0 || r.nvk[std::size_t(j)] < 0) {
            message = "Error reading: ic, nvk";
            return false;
        }
        r.nrefl += r.ic[std::size_t(j)];
        r.nvk_sum += r.nvk[std::size_t(j)];
    }
    // Vector lines beyond the file: the vectors cannot all be read.
    if (std::size_t(r.nvk_sum) > c.lines.size()) {
        message = "Error reading propagation vectors";
        return false;
    }
    r.reflections_short = std::size_t(r.nrefl) > c.lines.size();
    // The record's counts stand for its arrays: a count that sized none is not kept.
    pr.nrefl = r.reflections_short ? 0 : r.nrefl;
    pr.nvk = r.nvk;
    allocate_vectors(pr);
    if (pr.nrefl >= 1) allocate_reflections(pr, pr.nrefl);
    return true;
}

// The propagation vectors of each phase, then the excluded regions.
bool read_standard_vectors_and_regions(Line_Cursor& c, Prf_Profile& pr, const Standard_Read& r, std::string& message) {
    if (r.nvk_sum != 0)
        for (int ph = 0; ph < r.nph; ++ph)
            for (int k = 0; k < r.nvk[std::size_t(ph)]; ++k) {
                auto& v = pr.kvec[std::size_t(ph)][std::size_t(k)];
                if (!block_complete(c, 3, 3, 10) || !fixed_read(c, 1, "(3F10.5)", v[0], v[1], v[2])) {
                    message = "Error reading propagation vectors";
                    return false;
                }
            }

    if (r.nexcl != 0) {
        // More regions than the profile keeps: the lines are read, the first 100 kept.
        const int n = std::max(r.nexcl, 0);
        for (int e = 0; e < n; ++e) {
            float lo = 0.0f, hi = 0.0f;
            if (!block_complete(c, 2, 2, 14) || !fixed_read(c, 1, "(2F14.5)", lo, hi)) {
                message = "Error reading excluded regions";
                return false;
            }
            if (e < Max_Excluded_Regions) {  // a region past the table would write past excl_low/excl_high
                pr.excl_low[std::size_t(e)] = r.corrected(lo);
                pr.excl_high[std::size_t(e)] = r.corrected(hi);
            }
        }
        pr.nexcl = std::min(n, Max_Excluded_Regions);  // more regions than excl_low/excl_high hold would be read past them later
    }
    return true;
}

// Prf=+3: the points, then the reflections, each on lines of their own.
bool read_standard_separate(Line_Cursor& c, odx::Diffraction_Pattern& p, Prf_Profile& pr, Standard_Read& r,
                            std::string& message) {
    for (int i = 0; i < r.npts; ++i) {
        float dif = 0.0f;
        if (!next_line_reaches(c, 48) ||
            !fixed_read(c, 1, "(F12.4,1X,F8.0,1X,F8.0,1X,F8.0,1X,F8.0)", p.x[std::size_t(i)],
                        p.y[std::size_t(i)], p.ycalc[std::size_t(i)], dif, p.background[std::size_t(i)])) {
            message = "Error reading profile for Prf=+3";
            return false;
        }
        p.x[std::size_t(i)] = r.corrected(p.x[std::size_t(i)]);
    }
    for (int j = 0; j < r.nrefl; ++j) {
        auto& q = r.hklw[std::size_t(j)];
        // The line holds its indices at least (through column 68).
        if (!next_line_reaches(c, 68) ||
            !fixed_read(c, 1, "(F12.4,37X,I8,2X,3I3,2X,2I3)", pr.refl_pos[std::size_t(j)],
                        r.level_read[std::size_t(j)], q[0], q[1], q[2], pr.refl_kvec[std::size_t(j)], q[3])) {
            message = "Error reading reflections for Prf=+3";
            return false;
        }
        pr.refl_pos[std::size_t(j)] = r.corrected(pr.refl_pos[std::size_t(j)]);
    }
    return true;
}

// Prf=-3: a reflection at the end of each of the first point lines.
bool read_standard_combined(Line_Cursor& c, odx::Diffraction_Pattern& p, Prf_Profile& pr, Standard_Read& r,
                            std::string& message) {
    const int ncomb = std::min(r.npts, r.nrefl);  // more point lines than reflections would read past hklw
    for (int i = 0; i < r.npts; ++i) {
        float dif = 0.0f;
        bool ok;
        if (i < ncomb) {
            auto& q = r.hklw[std::size_t(i)];
            ok = next_line_reaches(c, 81) &&
                 fixed_read(c, 1, "(F12.4,1X,F8.0,1X,F8.0,1X,F8.0,1X,F8.0,1X,F12.4,1X,I8,2X,3I3,2X,2I3)",
                            p.x[std::size_t(i)], p.y[std::size_t(i)], p.ycalc[std::size_t(i)], dif,
                            p.background[std::size_t(i)], pr.refl_pos[std::size_t(i)],
                            r.level_read[std::size_t(i)], q[0], q[1], q[2], pr.refl_kvec[std::size_t(i)],
                            q[3]);
            if (ok) pr.refl_pos[std::size_t(i)] = r.corrected(pr.refl_pos[std::size_t(i)]);
        } else {
            ok = next_line_reaches(c, 48) &&
                 fixed_read(c, 1, "(F12.4,1X,F8.0,1X,F8.0,1X,F8.0,1X,F8.0)", p.x[std::size_t(i)],
                            p.y[std::size_t(i)], p.ycalc[std::size_t(i)], dif, p.background[std::size_t(i)]);
        }
        if (!ok) {
            message = "Error reading profile for Prf=-3";
            return false;
        }
        p.x[std::size_t(i)] = r.corrected(p.x[std::size_t(i)]);
    }
    // Reflections that found no point line to stand on are not kept.
    if (r.nrefl > ncomb) {
        pr.nrefl = ncomb;
        for (auto* v : {&pr.refl_code, &pr.refl_kvec, &pr.refl_phase}) v->resize(std::size_t(ncomb));
        pr.refl_pos.resize(std::size_t(ncomb));
        pr.refl_label.resize(std::size_t(ncomb));
        r.nrefl = ncomb;
    }
    return true;
}

// The headings of the columns say the layout of the points and reflections (their
// length, or "r.l.u." for reciprocal lattice units); then the lines of that layout.
bool read_standard_columns(Line_Cursor& c, odx::Diffraction_Pattern& p, Prf_Profile& pr, Standard_Read& r,
                           std::string& message) {
    std::string heading;
    if (!c.read(heading, 200)) {
        message = "Error reading headings of columns";
        return false;
    }
    std::size_t n = ftext::len_trim(heading);
    if (heading.find("r.l.u.") != std::string::npos) {
        p.scattering_variable = "r.l.u.";
        p.x_legend = "Reciprocal Lattice Units (r.l.u.)";
        p.y_legend = heading.find("Log") != std::string::npos ? "Log(Intensity)(arb. units)" : " Intensity (arb. units)";
        n = 46;
    }
    // From here on the values are corrected by the scattering variable as it now stands.
    r.tof = p.scattering_variable == "TOF";
    if (n != 46 && n != 52) {
        message = "Error! Prf is not => Prf=+3 or Prf=-3!";
        message += char(13);
        message += "Line read: " + ftext::trimmed(heading);
        return false;
    }
    if (r.points_short) {
        message = n == 46 ? "Error reading profile for Prf=+3" : "Error reading profile for Prf=-3";
        return false;
    }
    if (r.reflections_short) {
        if (n == 46) {
            // The points are read; the reflection lines run out after them.
            r.nrefl = 0;
            if (!read_standard_separate(c, p, pr, r, message)) return false;
            message = "Error reading reflections for Prf=+3";
            return false;
        }
        // Prf=-3 reads one reflection on each point line: no more than the points.
        r.nrefl = std::min(r.nrefl, r.npts);
        pr.nrefl = r.nrefl;
        allocate_reflections(pr, r.nrefl);
    }
    r.level_read.assign(std::size_t(std::max(r.nrefl, 0)), 0);
    r.hklw.assign(std::size_t(std::max(r.nrefl, 0)), {});
    return n == 46 ? read_standard_separate(c, p, pr, r, message) : read_standard_combined(c, p, pr, r, message);
}

// Phases from the tick levels: phase j has its ticks at -(j-1) * trunc(ymax/16).
void assign_standard_phases(odx::Diffraction_Pattern& p, Prf_Profile& pr, const Standard_Read& r) {
    const int nph = r.nph;
    float ymax_all = std::max(p.y[0], p.ycalc[0]);
    for (int i = 0; i < r.npts; ++i) ymax_all = std::max({ymax_all, p.y[std::size_t(i)], p.ycalc[std::size_t(i)]});
    p.ymax = ymax_all;
    std::vector<long long> level(static_cast<std::size_t>(nph));
    const long long step = static_cast<long long>(std::trunc(ymax_all * 0.0625f));
    for (int j = 1; j <= nph; ++j) level[std::size_t(j - 1)] = -(j - 1) * step;
    const bool has_vectors = r.nvk_sum != 0;
    int previous_phase = 1;
    for (int j = 0; j < r.nrefl; ++j) {
        int phase = 0;
        for (int k = 1; k <= nph; ++k)
            if (level[std::size_t(k - 1)] == r.level_read[std::size_t(j)]) {
                phase = k;
                break;
            }
        // A tick level that names no phase: the reflection is shown with the one before it
        // and its code keeps the current code phase.
        if (phase == 0)
            phase = previous_phase;
        else
            Prf_Current_Code_Phase = Prf_Code_Phase_Of(phase);
        previous_phase = phase;
        pr.refl_phase[std::size_t(j)] = phase;
        const auto& q = r.hklw[std::size_t(j)];
        pr.refl_label[std::size_t(j)] = reflection_label(pr, j, q[0], q[1], q[2], phase, q[3], has_vectors, "]  Lambda: ");
        pr.refl_code[std::size_t(j)] = Pack_Reflection_Code(q[0], q[1], q[2], 1, Prf_Current_Code_Phase);
    }
}

bool read_standard(Line_Cursor& c, const std::string& line2, odx::Diffraction_Pattern& p, Prf_Profile& pr,
                   std::string& message) {
    Standard_Read r;
    if (!read_standard_header(c, line2, p, pr, r, message) || !read_standard_counts(c, pr, r, message) ||
        !read_standard_vectors_and_regions(c, pr, r, message) || !read_standard_columns(c, p, pr, r, message))
        return false;
    assign_standard_phases(p, pr, r);
    p.xmin = p.x.front();
    p.xmax = p.x.back();
    intensity_limits(p, pr);
    return true;
}

// ---- Fit output (.kpf) ----

bool read_fit_output(Line_Cursor& c, odx::Diffraction_Pattern& p, Prf_Profile& pr, std::string& message) {
    std::string s;
    if (!c.read(s)) {
        message = "ERROR: Reading line 3 in KPF file";
        return false;
    }
    p.scattering_variable = "2Theta";
    if (const auto at = s.find("Scattering Variable:"); at != std::string::npos)
        p.scattering_variable = ftext::fit(ftext::adjustl(std::string_view(s).substr(at + 20)), 20);
    p.scattering_variable = ftext::trimmed(p.scattering_variable);
    if (p.scattering_variable == "Distance") p.x_legend = "Distance (Pixels)";
    p.y_legend = "Intensity (arb.units)";

    int npts = 0, npeaks = 0;
    if (!c.read(s)) {
        message = "ERROR: Reading line 4 in KPF file containing npts";
        return false;
    }
    auto colon = s.find(':');
    if (colon == std::string::npos) {
        message = "ERROR: Reading npts in KPF file, ':' is missing!";
        return false;
    }
    if (!rt::read_list_from(std::string_view(s).substr(colon + 1), npts).ok()) {
        message = "ERROR: Reading npts in KPF file";
        return false;
    }
    c.read(s);
    colon = s.find(':');
    if (colon == std::string::npos) {
        message = "ERROR: Reading npeaks in KPF file, ':' is missing!";
        return false;
    }
    if (!rt::read_list_from(std::string_view(s).substr(colon + 1), npeaks).ok()) {
        message = "ERROR: Reading npeaks in KPF file";
        return false;
    }
    c.read(s);
    // A fit without points has nothing to plot.
    if (npts < 1) {
        message = "ERROR: Reading npts in KPF file";
        return false;
    }
    // A negative count would size the plot's per-reflection tables from a negative number;
    // each peak stands on a line of its own, so a count beyond the file's lines would size
    // the reflection arrays from no data at all.
    if (npeaks < 0 || std::size_t(npeaks) > c.lines.size()) {
        message = "ERROR: Reading npeaks in KPF file";
        return false;
    }
    // Every point takes a line at least: a count beyond the lines left sizes no arrays
    // by itself, and its numeric lines run out at the first point past them.
    const std::size_t left = c.lines.size() - std::min(c.lines.size(), c.next);
    const int sized = int(std::min<std::size_t>(std::size_t(npts), left + 1));
    allocate_points(p, sized, true);
    pr.nphases = 1;
    pr.nvk.assign(1, 0);
    p.wavelengths[0] = 1.0f;
    p.wavelengths[1] = 1.0f;
    pr.nrefl = npeaks;
    pr.nexcl = 0;
    if (pr.nrefl >= 1) {
        allocate_reflections(pr, pr.nrefl);
        std::fill(pr.refl_phase.begin(), pr.refl_phase.end(), 1);
    }
    for (int i = 0; i < sized; ++i) {
        const auto u = std::size_t(i);
        bool ok;
        if (i < pr.nrefl) {
            std::string line;
            ok = c.read(line, 200);
            float skip1 = 0, skip2 = 0, area = 0, fwhm = 0, eta = 0;
            if (ok) ok = rt::read_list_from(line, p.x[u], p.y[u], p.ycalc[u], skip1, p.background[u], pr.refl_pos[u], skip2, area,
                                            fwhm, eta)
                             .ok();
            if (ok) {
                std::string text;
                if (const auto paren = line.find('('); paren != std::string::npos)
                    text = ftext::fit(ftext::trimmed(std::string_view(line).substr(paren)), 60);
                pr.refl_label[u] = label_text(rt::format("(A,A,A,F10.1,A,F8.2,A,F7.3)", " ", ftext::trimmed(text), " Int.:", area,
                                                         " Fwhm:", fwhm, " Eta:", eta));
            }
        } else {
            std::vector<float> v(5, 0.0f);
            ok = list_read(c, v);
            if (ok) p.x[u] = v[0], p.y[u] = v[1], p.ycalc[u] = v[2], p.background[u] = v[4];
        }
        if (!ok) {
            message = rt::format("(A,I6,A)", "ERROR: Reading numeric line #", i + 1, " in KPF file");
            return false;
        }
    }
    if (sized < npts) {
        message = rt::format("(A,I6,A)", "ERROR: Reading numeric line #", sized + 1, " in KPF file");
        return false;
    }
    p.xmin = p.x.front();
    p.xmax = p.x.back();
    all_point_limits(p);
    p.xmin = p.x.front();
    p.xmax = p.x.back();
    return true;
}

// ---- Anomalous-difference profile ----

bool read_anomalous(Line_Cursor& c, odx::Diffraction_Pattern& p, Prf_Profile& pr, std::string& message) {
    float thmax = 0, thmin = 0, step = 0;
    int version = 0;
    if (!fixed_read(c, 1, "(F8.3,F8.3,F8.5,I8)", thmax, thmin, step, version)) {
        message = "ERROR: thmax,thmin,ste,ivers";
        return false;
    }
    p.xmin = thmin;
    p.xmax = thmax;
    int nph = 0, npts = 0;
    float lambda1 = 0, lambda2 = 0, glb1 = 0, glb8 = 0, glb9 = 0;
    if (!fixed_read(c, 1, "(I3,I7,5F10.5)", nph, npts, lambda1, lambda2, glb1, glb8, glb9)) {
        message = "ERROR: nphases,npts,lambda1,lambda2,glb1,glb8,glb9";
        return false;
    }
    p.wavelengths[0] = lambda1;
    p.wavelengths[1] = lambda2;
    if (npts < 1) {
        message = "ERROR: npts <= 0";
        return false;
    }
    // More phases than the reader keeps counts for cannot be read; a negative count is
    // damage, which read on would be reported as a file read with a negative count.
    if (nph < 0 || nph > Max_Prf_Phases) {
        message = nph <= 8 ? "ERROR: reading nphases <= 8" : "ERROR: reading nphases > 8 (Part 1)";
        return false;
    }
    // Counts beyond what the lines of the file can hold size no arrays: their blocks run
    // out where they are read.
    const bool points_short = std::size_t(npts) > 8 * c.lines.size();
    if (!points_short) allocate_points(p, npts, true);
    pr.nphases = nph;
    std::vector<int> ic(static_cast<std::size_t>(nph)), nvk(static_cast<std::size_t>(nph));
    int nexcl = 0;
    if (nph <= 8) {
        // Every count in five columns, as the engine writes them (the vector counts of a
        // fifth to eighth phase do not fit three).
        std::vector<int> v(std::size_t(2 * nph), 0);
        if (!block_complete(c, 2 * nph, 100, 5) || !fixed_read(c, 1, "(100I5)", v)) {
            message = "ERROR: reading nphases <= 8";
            return false;
        }
        for (int j = 0; j < nph; ++j) ic[std::size_t(j)] = v[std::size_t(j)], nvk[std::size_t(j)] = v[std::size_t(nph + j)];
    } else {
        std::vector<int> v1(16, 0), v2(std::size_t(2 * (nph - 8) + 1), 0);
        if (!block_complete(c, 16, 100, 5) || !fixed_read(c, 1, "(100I5)", v1)) {
            message = "ERROR: reading nphases > 8 (Part 1)";
            return false;
        }
        if (!block_complete(c, 2 * (nph - 8), 100, 5) || !fixed_read(c, 1, "(100I5)", v2)) {
            message = "ERROR: reading nphases > 8 (Part 2)";
            return false;
        }
        for (int j = 0; j < 8; ++j) ic[std::size_t(j)] = v1[std::size_t(j)], nvk[std::size_t(j)] = v1[std::size_t(8 + j)];
        for (int j = 0; j < nph - 8; ++j)
            ic[std::size_t(8 + j)] = v2[std::size_t(j)], nvk[std::size_t(8 + j)] = v2[std::size_t(nph - 8 + j)];
        nexcl = v2.back();
    }
    int nrefl = 0, nvk_sum = 0;
    for (int j = 0; j < nph; ++j) {
        // Negative counts of reflections or vectors: damage, refused as above.
        if (ic[std::size_t(j)] < 0 || nvk[std::size_t(j)] < 0) {
            message = nph <= 8 ? "ERROR: reading nphases <= 8" : "ERROR: reading nphases > 8 (Part 2)";
            return false;
        }
        nrefl += ic[std::size_t(j)];
        nvk_sum += nvk[std::size_t(j)];
    }
    const bool reflections_short = std::size_t(nrefl) > 8 * c.lines.size();
    const bool vectors_short = std::size_t(nvk_sum) > c.lines.size();
    // The record's counts stand for its arrays: a count that sized none is not kept.
    pr.nrefl = reflections_short ? 0 : nrefl;
    pr.nvk = vectors_short ? std::vector<int>(nvk.size(), 0) : nvk;
    allocate_vectors(pr);
    if (pr.nrefl >= 1) allocate_reflections(pr, pr.nrefl);

    if (points_short || !block_complete(c, npts, 8, 8, 1) ||
        !fixed_read(c, lines_for(npts, 8), "(8(F7.0,1X))", p.y)) {
        message = "ERROR: reading Yobs values";
        return false;
    }
    if (!block_complete(c, npts, 8, 8, 1) || !fixed_read(c, lines_for(npts, 8), "(8(F7.0,1X))", p.ycalc)) {
        message = "ERROR: reading Ycalc values";
        return false;
    }
    if (reflections_short) {
        message = "ERROR: loading reflection codes";
        return false;
    }
    if (nrefl > 0) {
        if (!block_complete(c, nrefl, 8, 10) || !fixed_read(c, lines_for(nrefl, 8), "(8I10)", pr.refl_code)) {
            message = "ERROR: loading reflection codes";
            return false;
        }
        if (!block_complete(c, nrefl, 10, 8) ||
            !fixed_read(c, lines_for(nrefl, 10), "(10F8.3)", pr.refl_pos)) {
            message = "ERROR: loading angular positions of reflections";
            return false;
        }
    } else {
        // Without reflections each of the two blocks is one empty line.
        skip_empty_block(c);
        skip_empty_block(c);
    }
    for (int j = 0; j < nrefl; ++j) pr.refl_phase[std::size_t(j)] = Unpack_Reflection_Code(pr.refl_code[std::size_t(j)]).phase;
    if (!fixed_read(c, 1, "(I8)", nexcl)) {
        message = "ERROR: reading number of excluded regions";
        return false;
    }
    if (nexcl != 0) {
        const int n = std::max(nexcl, 0);
        for (int e = 0; e < n; ++e) {
            float lo = 0, hi = 0;
            if (!block_complete(c, 2, 2, 8) || !fixed_read(c, 1, "(2F8.2)", lo, hi)) {
                message = "ERROR: reading excluded regions";
                return false;
            }
            if (e < Max_Excluded_Regions) {  // a region past the table would write past excl_low/excl_high
                pr.excl_low[std::size_t(e)] = lo - Prf_Shift_2Theta(lo, glb1, glb8, glb9);
                pr.excl_high[std::size_t(e)] = hi - Prf_Shift_2Theta(hi, glb1, glb8, glb9);
            }
        }
        pr.nexcl = std::min(n, Max_Excluded_Regions);  // more regions than excl_low/excl_high hold would be read past them later
    }
    if (vectors_short) {
        message = "ERROR: reading propagation vectors";
        return false;
    }
    if (nvk_sum != 0) {
        for (int ph = 0; ph < nph; ++ph)
            for (int k = 0; k < nvk[std::size_t(ph)]; ++k) {
                auto& v = pr.kvec[std::size_t(ph)][std::size_t(k)];
                if (!block_complete(c, 3, 3, 10) || !fixed_read(c, 1, "(3F10.5)", v[0], v[1], v[2])) {
                    message = "ERROR: reading propagation vectors";
                    return false;
                }
            }
        if (nrefl == 0) skip_empty_block(c);
        if (nrefl > 0 && (!block_complete(c, nrefl, 24, 3) ||
                          !fixed_read(c, lines_for(nrefl, 24), "(24I3)", pr.refl_kvec))) {
            message = "ERROR: reading indices of propagation vectors";
            return false;
        }
    }
    for (int j = 0; j < nrefl; ++j) {
        const Unpacked_Prf_Code u = Unpack_Reflection_Code(pr.refl_code[std::size_t(j)]);
        pr.refl_label[std::size_t(j)] =
            reflection_label(pr, j, u.h, u.k, u.l, pr.refl_phase[std::size_t(j)], u.wavelength, nvk_sum != 0, "]    Lambda: ");
    }
    for (int i = 0; i < npts; ++i) {
        const float x = thmin + float(i) * step;
        p.x[std::size_t(i)] = x - Prf_Shift_2Theta(x, glb1, glb8, glb9);
    }
    intensity_limits(p, pr);
    p.scattering_variable = p.x.front() > 180.0f ? "TOF" : "2theta";
    return true;
}

// ---- Single-crystal intensities ----

void read_single_crystal(Line_Cursor& c, odx::Diffraction_Pattern& p, Prf_Profile& pr) {
    const int npts = int(c.lines.size() - std::min(c.lines.size(), c.next));  // next past the end would wrap the unsigned count into a huge npts
    allocate_points(p, npts, false);
    pr.nphases = 1;
    pr.nvk.assign(1, 0);
    pr.nrefl = npts;
    if (npts >= 1) {
        allocate_reflections(pr, npts);
        std::fill(pr.refl_phase.begin(), pr.refl_phase.end(), 1);
    }
    Prf_Current_Code_Phase = 1;
    for (int i = 0; i < npts; ++i) {
        const auto u = std::size_t(i);
        std::string s;
        c.read(s);
        float skip = 0;
        int h = 0, k = 0, l = 0;
        // Every line is a point, read without a check: the values after a damaged number, and
        // those a short line lacks, stay zero.
        rt::read_list_from(s, p.x[u], p.y[u], p.ycalc[u], p.sigma[u], skip, h, k, l);
        pr.refl_pos[u] = p.x[u];
        pr.refl_label[u] = label_text(rt::format("(A,3I3,A,I2)", " (", h, k, l, ") ph:", 1));
        pr.refl_code[u] = Pack_Reflection_Code(h, k, l, 1, 1);
    }
    if (npts >= 1) {
        all_point_limits(p);
        p.scattering_variable = "mono";
        pr.kind = "MONO";
    }
}

// ---- Pair distribution ----

struct Pair_Entry {
    float distance = 0;
    int phase = 0;
    int block = 0;
    std::string label;
};

// The pairs of one pair file; false when the file cannot be opened. announced adds up
// the pair counts of the file's blocks, also of pairs a cut file no longer holds.
bool read_pair_file(const std::string& name, int phase, std::vector<Pair_Entry>& pairs, int& announced) {
    Line_Cursor f;
    if (!load_lines(name, f.lines)) return false;
    std::string s;
    f.read(s);
    f.read(s);
    int nblocks = 0;
    if (const auto colon = s.find(':'); colon != std::string::npos)
        rt::read_list_from(std::string_view(s).substr(colon + 1), nblocks);
    f.read(s);
    std::vector<int> counts;
    std::int64_t file_total = 0;
    for (int b = 0; b < nblocks; ++b) {
        int n = 0;
        if (!f.read(s)) break;
        rt::read_from(s, "(I8)", n);
        counts.push_back(n);
        // One line per pair at most: a damaged count allocates no more than the file holds.
        file_total = std::min(file_total + std::int64_t(n), std::int64_t(f.lines.size()));
    }
    announced += int(file_total);
    for (std::size_t b = 0; b < counts.size(); ++b) {
        std::string name_line;
        f.read(s);
        f.read(name_line);
        f.read(s);
        std::string block = ftext::fit(ftext::adjustl(name_line), 60);
        if (const auto blank = block.find(' '); blank != std::string::npos) block.resize(blank);
        for (int j = 0; j < counts[b]; ++j) {
            if (!f.read(s)) return true;
            float skip1 = 0, d = 0, skip2 = 0;
            int mult = 0;
            rt::read_list_from(s, skip1, d, skip2, mult);
            Pair_Entry e;
            e.distance = d;
            e.phase = phase;
            e.block = int(b) + 1;
            e.label = label_text(rt::format("(A,F8.4,A,A,A,I4)", " d=", d, " ", block, " mult=", mult));
            pairs.push_back(std::move(e));
        }
    }
    return true;
}

bool read_pair_distribution(Line_Cursor& c, odx::Diffraction_Pattern& p, Prf_Profile& pr) {
    std::vector<std::string> pair_files;
    std::string s;
    bool have_line = false;
    while (c.read(s)) {
        if (s.find("Pairs") == std::string::npos) {
            have_line = true;
            break;
        }
        const auto colon = s.rfind(':');
        std::string name = colon == std::string::npos ? s : s.substr(colon + 1);
        pair_files.push_back(ftext::fit(ftext::adjustl(name), 200));
    }
    const auto colon = have_line ? s.find(':') : std::string::npos;
    if (colon == std::string::npos) return false;
    int npts = 0;
    rt::read_list_from(std::string_view(s).substr(colon + 1), npts);
    npts = std::clamp(npts, 0, int(c.lines.size()));  // one line per point at most
    allocate_points(p, npts, false);
    c.read(s);
    c.read(s);
    int nread = npts;
    for (int i = 0; i < npts; ++i) {
        std::vector<float> v(4, 0.0f);
        if (!list_read(c, v)) {
            nread = i;
            break;
        }
        const auto u = std::size_t(i);
        p.x[u] = v[0], p.y[u] = v[1], p.sigma[u] = v[2], p.ycalc[u] = v[3];
    }
    for (auto* a : {&p.y, &p.ycalc, &p.sigma})
        for (float& v : *a) v *= 1000.0f;

    // As many tick marks as the blocks announce; those of pairs a cut file lacks stay empty.
    std::vector<Pair_Entry> pairs;
    int announced_pairs = 0;
    for (std::size_t k = 0; k < pair_files.size(); ++k)
        if (!ftext::is_blank(pair_files[k]))
            read_pair_file(ftext::trimmed(pair_files[k]), int(k) + 1, pairs, announced_pairs);
    pr.nrefl = std::max(announced_pairs, 0);
    if (pr.nrefl >= 1) {
        allocate_reflections(pr, pr.nrefl);
        std::fill(pr.refl_phase.begin(), pr.refl_phase.end(), 1);
        for (std::size_t j = 0; j < pairs.size() && j < std::size_t(pr.nrefl); ++j) {
            pr.refl_pos[j] = pairs[j].distance;
            pr.refl_phase[j] = pairs[j].phase;
            pr.refl_code[j] = pairs[j].block;
            pr.refl_label[j] = pairs[j].label;
        }
    }
    pr.nphases = pr.nrefl != 0 ? int(pair_files.size()) : 1;
    pr.nvk.assign(std::size_t(pr.nphases), 0);
    // The limits take every announced point, also those the data did not reach.
    const int announced = npts;
    p.npts = nread;
    if (announced >= 1) {
        const int keep = p.npts;
        p.npts = announced;
        all_point_limits(p);
        p.npts = keep;
    }
    for (auto* a : {&p.x, &p.y, &p.ycalc, &p.sigma}) a->resize(std::size_t(nread));
    p.scattering_variable = "Distance";
    return nread >= 1;
}

}  // namespace

float Prf_Shift_2Theta(float x, float glb1, float glb8, float glb9) {
    const float half = x / 2.0f * 0.017453292f;
    return glb1 + glb8 * std::cos(half) + glb9 * std::sin(half);
}

float Prf_Shift_Tof(float x, float glb1, float glb8, float glb9, bool tof) {
    return tof ? glb1 : Prf_Shift_2Theta(x, glb1, glb8, glb9);
}

void Read_Prf_File(std::string_view file_name, odx::Diffraction_Pattern& pattern, Prf_Profile& profile, int& ierr,
                   std::string& message) {
    Clear_Prf_Profile(profile);
    Clear_Pattern(pattern);
    ierr = -1;
    const std::string name = ftext::trimmed(file_name);
    if (!rt::file_exists(name)) {
        message = "ERROR 00: File not found";
        return;
    }
    Line_Cursor c;
    if (!load_lines(name, c.lines)) {
        message = "Error open file";
        return;
    }
    const auto sep = name.rfind(Path_Sep);
    if (sep != std::string::npos && sep >= 1) {
        profile.directory = ftext::trimmed(name.substr(0, sep));
        profile.file_name = ftext::trimmed(name.substr(sep + 1));
    } else {
        profile.file_name = ftext::trimmed(name);
    }
    profile.directory = ftext::trimmed(profile.directory);
    profile.file_name = ftext::trimmed(profile.file_name);
    profile.kind = "PRF";

    std::string line1, line2;
    if (!c.read(line1)) {
        message = "ERROR: Reading line 1";
        return;
    }
    if (line1.rfind("IGOR", 0) == 0) {
        message = "ERROR: file type IGOR";
        return;
    }
    std::string title = ftext::adjustl(line1);
    if (title.rfind("Title:", 0) == 0) title.erase(0, 6);
    title = ftext::trimmed(title);
    pattern.title = ftext::fit(title, 180);
    pattern.title = ftext::trimmed(pattern.title);
    if (const auto at = title.find("TEMP:"); at != std::string::npos) {
        float t = 0.0f;
        if (!rt::read_list_from(std::string_view(title).substr(at + 5), t).ok()) t = 0.0f;
        pattern.sample_temperature = t;
    }
    if (!c.read(line2)) {
        message = "ERROR: Reading line 2";
        return;
    }
    // A fit output by its name: the name ends in ".kpf" (not ".kpfx" or ".kpf1").
    const std::string trimmed_name = ftext::trimmed(name);
    if (trimmed_name.size() >= 4 && trimmed_name.compare(trimmed_name.size() - 4, 4, ".kpf") == 0) line2 = "kpft";  // compare from size()-4 on a short name would throw out_of_range

    const std::string head = line2.substr(0, 4);
    bool ok = true;
    if (head == "kpft") {
        ok = read_fit_output(c, pattern, profile, message);
    } else if (head == "3111") {
        ok = read_anomalous(c, pattern, profile, message);
    } else if (head == " Sin") {
        read_single_crystal(c, pattern, profile);
    } else if (head == "# R ") {
        ok = read_pair_distribution(c, pattern, profile);
        if (!ok) message = "ERROR: no points in the G(r) file";
    } else {
        ok = read_standard(c, line2, pattern, profile, message);
    }
    if (ok) ierr = 0;
}

}  // namespace zentrel
