// Electron diffraction: the planes file, the spots of the planes in reciprocal space and
// the unit cell that indexes them.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "cell/conventional_cell.h"
#include "cell/lattice_searches.h"
#include "cell/niggli_reduction.h"
#include "geometry/rotation_matrices.h"
#include "geometry3d/math3d.h"
#include "halvorn/halvorn_core.h"
#include "maps/orientation_matrix.h"
#include "math/degree_trigonometry.h"
#include "math/index_sort.h"
#include "math/integer_utilities.h"
#include "runtime/format.h"
#include "text/fixed_text.h"

namespace halvorn {

namespace {

constexpr int screen = 6;

std::string lower(std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char above 127 can have.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Free-format items of a line: blanks, tabs and commas separate them.
std::vector<std::string> items_of(const std::string& text) {
    std::vector<std::string> items;
    std::string cur;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == ',') {
            // Empty pieces are never stored, so "1, 2" gives two items, and a caller may read the
            // first character of an item without testing its length.
            if (!cur.empty()) items.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) items.push_back(cur);
    return items;
}
// Accepts a Fortran style exponent by turning d into e, so "1.5D-2" is read as 0.015. The whole
// item must be used up and the value finite; otherwise the result is false and v keeps its old
// value.
bool real_item(const std::string& s, float& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    std::string t = s;
    for (char& c : t)
        if (c == 'd' || c == 'D') c = 'e';
    const double d = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size() || !std::isfinite(d)) return false;
    v = static_cast<float>(d);
    return true;
}
// The item must be a whole decimal integer: "12" is accepted, "12.0" is refused and leaves v as it
// was.
bool int_item(const std::string& s, int& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    const long l = std::strtol(s.c_str(), &end, 10);
    if (end != s.c_str() + s.size()) return false;
    v = static_cast<int>(l);
    return true;
}
// The first n items as reals.
bool reals(const std::vector<std::string>& items, int n, float* out) {
    // Further items are ignored, but too few make the call fail before out is touched. A bad item
    // later in the line leaves the earlier values already written to out, so the caller must go by
    // the result and not by the contents.
    if (static_cast<int>(items.size()) < n) return false;
    for (int i = 0; i < n; ++i)
        if (!real_item(items[static_cast<std::size_t>(i)], out[i])) return false;
    return true;
}

float length(const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

// Works as a two-state reader: outside a block each line is a keyword with a value, inside a block
// each line is one plane. Plane lengths are stored as read and scaled only after the loop, so
// camera_constant counts wherever it stands among the lines read. At the end the planes and their
// titles are reordered together.
void Read_ED_Planes_File(std::istream& in) {
    auto& st = ED_Settings;
    std::string raw;
    bool in_block = false;
    // Starting at -10 makes the first plane without an angle of its own come out at 0, the next at
    // 10, and so on. An explicit angle moves the series: after 35 the next implied angle is 45.
    float ref_angle = -10.0f;
    int plane = 0;
    bool ended = false;
    bool any_block = false;
    while (!ended && std::getline(in, raw)) {
        raw = std::string(odx::ftext::strip_right(raw, " \r\t"));
        if (raw.size() > 132) raw.resize(132);
        if (in_block) {
            if (plane >= Max_ED_Planes) {
                in_block = false;  // a 41st plane line is read as a keyword line
            } else {
                std::string title, text = raw;
                // Text after an exclamation mark becomes the title of the plane; only the part
                // before it is searched for numbers.
                const std::size_t bang = raw.find('!');
                if (bang != std::string::npos) {
                    title = std::string(odx::ftext::strip_right(raw.substr(bang + 1), " \r\t"));
                    if (title.size() > 80) title.resize(80);
                    text = raw.substr(0, bang);
                } else {
                    // The number in the default title is the position in the file. Titles move
                    // with their planes in the later sort, so it can differ from the final
                    // position in ED_Planes.
                    title = rt::format("(A,I3)", " Input plane number: ", plane + 1);
                }
                const auto items = items_of(text);
                float v[4] = {0, 0, 0, 0};
                char letter = 'P';
                bool ok = false;
                // The forms are tried from longest to shortest: four numbers and a letter, four
                // numbers, three numbers. The order matters, because a line with four numbers
                // would also pass the test for three and lose its angle. A centring letter is
                // looked at only after a fourth number.
                if (reals(items, 4, v) && items.size() >= 5) {
                    letter = items[4][0];
                    ok = true;
                    ref_angle = v[3];
                } else if (reals(items, 4, v)) {
                    letter = 'P';
                    ok = true;
                    ref_angle = v[3];
                } else if (reals(items, 3, v)) {
                    letter = 'P';
                    ref_angle += 10.0f;
                    ok = true;
                }
                if (!ok) {
                    // The line ends the block and is used up by it (normally the
                    // end_reciprocal_bases line); the next lines are keyword lines again.
                    in_block = false;
                    // Blank lines and lines holding only a title have no items, so they end the
                    // block in the same way.
                    continue;
                } else {
                    ED_Plane& p = ED_Planes[static_cast<std::size_t>(plane)];
                    // The upper case form serves only for the comparisons; a letter that is not
                    // converted below is stored as typed.
                    const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
                    if (up == 'P') {
                        p.U1_Length = v[0];
                        p.U2_Length = v[1];
                        p.Basis_Angle = v[2];
                    } else if (up == 'C') {
                        // A centred rectangular net given by its two half axes.
                        p.U1_Length = 2.0f * v[0];
                        // The net is turned into a primitive one spanned by (2a, 0) and (a, b),
                        // where a and b are the half axes. For 0.3 and 0.4 this gives lengths 0.6
                        // and 0.5 and an angle of 53.13 degrees. The third number on the line is
                        // not used here.
                        p.U2_Length = std::sqrt(v[0] * v[0] + v[1] * v[1]);
                        p.Basis_Angle = (v[0] != 0.0f ? std::atan(v[1] / v[0]) : std::atan2(v[1], v[0])) * 57.29577951f;
                        // The basis is primitive after the conversion, so P is recorded; keeping C
                        // would describe the net as centred a second time.
                        letter = 'P';
                    } else if (up == 'L') {
                        // Here only the first length is doubled; the second length and the angle
                        // are taken as given.
                        p.U1_Length = 2.0f * v[0];
                        p.U2_Length = v[1];
                        p.Basis_Angle = v[2];
                        letter = 'P';
                    }
                    p.Reference_Angle = ref_angle;
                    p.Centring = letter;
                    ED_Plane_Titles[static_cast<std::size_t>(plane)] = title;
                    ++plane;
                    // Updated after each plane, so the count is right even if the file stops
                    // inside the block.
                    ED_Plane_Count = plane;
                    continue;
                }
            }
        }
        std::string line = lower(raw);
        // A keyword has to start in the first column, since lines with a leading blank are skipped
        // along with comments and empty lines.
        if (line.empty() || line[0] == '!' || line[0] == '#' || line[0] == ' ') continue;
        const std::size_t blank = line.find(' ');
        const std::string key = line.substr(0, blank);
        const std::string value = blank == std::string::npos ? std::string() : line.substr(blank + 1);
        const auto items = items_of(value);
        float r = 0.0f;
        int iv = 0;
        // This and the three settings below share one pattern: an unreadable or absent value is
        // reported on the screen and replaced by a fixed default, and reading goes on.
        if (key == "max_unindexed") {
            if (!items.empty() && int_item(items[0], iv)) {
                st.Max_Unindexed = iv;
            } else {
                rt::write(
                    screen, "(A)",
                    " => Error reading max_unindexed, line-> " + std::string(odx::ftext::strip_right(line, " \r\t")));
                st.Max_Unindexed = 0;
            }
        } else if (key == "camera_constant") {
            if (!items.empty() && real_item(items[0], r)) {
                st.Camera_Constant = r;
            } else {
                rt::write(
                    screen, "(A)",
                    " => Error reading camera_constant, line-> " + std::string(odx::ftext::strip_right(line, " \r\t")));
                st.Camera_Constant = 1.0f;
            }
        } else if (key == "angular_tolerance") {
            if (!items.empty() && real_item(items[0], r)) {
                st.Angular_Tolerance = r;
            } else {
                rt::write(screen, "(A)",
                          " => Error reading angular_tolerance, line-> " +
                              std::string(odx::ftext::strip_right(line, " \r\t")));
                st.Angular_Tolerance = 3.0f;
            }
        } else if (key == "reciprocal_length_tolerance") {
            if (!items.empty() && real_item(items[0], r)) {
                st.Reciprocal_Length_Tolerance = r;
            } else {
                rt::write(screen, "(A)",
                          " => Error reading reciprocal_length_tolerance, line-> " +
                              std::string(odx::ftext::strip_right(line, " \r\t")));
                st.Reciprocal_Length_Tolerance = 0.002f;
            }
        } else if (key == "reciprocal_bases") {
            in_block = true;
            any_block = true;
            // A later block replaces an earlier one instead of adding to it, and its implied
            // angles start again from 0.
            plane = 0;
            ED_Plane_Count = 0;
            ref_angle = -10.0f;
        } else if (key == "end_reciprocal_bases") {
            // Reached only when the block has already been left, for example through a blank line
            // or a full plane table, because inside a block this line is used up as an unreadable
            // plane.
            ended = true;
        }
    }
    (void)any_block;

    // Lengths to reciprocal angstroms, then the planes ordered by their first length,
    // ties at the start of the list by their second.
    const int n = ED_Plane_Count;
    for (int i = 0; i < n; ++i) {
        ED_Planes[static_cast<std::size_t>(i)].U1_Length *= st.Camera_Constant;
        ED_Planes[static_cast<std::size_t>(i)].U2_Length *= st.Camera_Constant;
    }
    if (n > 0) {
        std::vector<float> u1(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) u1[static_cast<std::size_t>(i)] = ED_Planes[static_cast<std::size_t>(i)].U1_Length;
        std::vector<int> order(static_cast<std::size_t>(n));
        // The sort delivers positions, not values: order[i] is the zero-based index of the plane
        // that belongs in place i.
        odx::SORT_Real(u1, n, order);
        // Counts how many planes at the head have practically the same first length, comparing
        // neighbours in sorted order. Sorted lengths 0.1, 0.1 and 0.2 give a run of 2.
        int run = 1;
        while (run < n && std::fabs(u1[static_cast<std::size_t>(order[static_cast<std::size_t>(run)])] -
                                    u1[static_cast<std::size_t>(order[static_cast<std::size_t>(run - 1)])]) < 1.0e-5f)
            ++run;
        if (run > 1) {
            std::vector<float> u2(static_cast<std::size_t>(run));
            for (int i = 0; i < run; ++i)
                u2[static_cast<std::size_t>(i)] =
                    ED_Planes[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])].U2_Length;
            std::vector<int> sub(static_cast<std::size_t>(run));
            odx::SORT_Real(u2, run, sub);
            std::vector<int> head(static_cast<std::size_t>(run));
            // The second sort numbers places within the run, so its result must be looked up
            // through order. With order {4, 1, 2}, a run of 2 and sub {1, 0}, the head becomes {1,
            // 4} and order {1, 4, 2}.
            for (int i = 0; i < run; ++i)
                head[static_cast<std::size_t>(i)] = order[static_cast<std::size_t>(sub[static_cast<std::size_t>(i)])];
            std::copy(head.begin(), head.end(), order.begin());
        }
        // The reordering goes through copies, because writing straight into ED_Planes would
        // overwrite planes that are still to be moved.
        std::vector<ED_Plane> planes(static_cast<std::size_t>(n));
        std::vector<std::string> titles(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            planes[static_cast<std::size_t>(i)] = ED_Planes[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])];
            titles[static_cast<std::size_t>(i)] =
                ED_Plane_Titles[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])];
        }
        for (int i = 0; i < n; ++i) {
            ED_Planes[static_cast<std::size_t>(i)] = planes[static_cast<std::size_t>(i)];
            ED_Planes[static_cast<std::size_t>(i)].Active = 1;
            ED_Plane_Titles[static_cast<std::size_t>(i)] = titles[static_cast<std::size_t>(i)];
        }
    }
}

// Fills the point tables with the net points of each active plane that lie within 1/d_min of the
// origin. The first pass computes the table size, the second writes the points, and m, if given,
// is applied to all of them last. d_min and both lengths of an active plane are divisors and must
// not be zero.
void Generate_ED_Plane_Spots(std::array<ED_Plane, Max_ED_Planes>& planes, int plane_count, float d_min,
                             const std::optional<Mat3>& m) {
    const float q = 1.0f / d_min;
    // Spot numbers count from 1, so 0 means that the basis vector has no spot. All planes are
    // cleared, including those beyond plane_count, so no number from an earlier call survives.
    for (auto& p : planes) p.U1_Spot = p.U2_Spot = 0;
    long capacity = 0;
    for (int i = 0; i < plane_count; ++i) {
        const ED_Plane& p = planes[static_cast<std::size_t>(i)];
        if (!p.Active) continue;
        // Matches the loops below: indices from -(n+1) to n+1 are 2n+3 values. If q / U1_Length
        // rounds to 2, j runs from -3 to 3, which is 7 values.
        capacity += static_cast<long>(2 * nint(q / p.U1_Length) + 3) * (2 * nint(q / p.U2_Length) + 3);
    }
    Allocate_Points(static_cast<int>(std::max(0L, capacity)));
    const auto& box = Visualiser_Input.Box_Limits;
    int count = 0;
    for (int i = 0; i < plane_count; ++i) {
        ED_Plane& p = planes[static_cast<std::size_t>(i)];
        if (!p.Active) continue;
        const int m1 = nint(q / p.U1_Length) + 1, m2 = nint(q / p.U2_Length) + 1;
        const Vec3 e1{p.U1_Length, 0.0f, 0.0f};
        // The first basis vector lies along x and the second in the xy plane at the basis angle.
        // The later rotation is about x, so U1 keeps its direction and the reference angle tilts
        // the plane around it.
        const Vec3 e2{p.U2_Length * odx::Cos_Deg_sp(p.Basis_Angle), p.U2_Length * odx::Sin_Deg_sp(p.Basis_Angle), 0.0f};
        const Mat3 r = odx::Rotation_Matrix_X(p.Reference_Angle, 'D');
        for (int j = -m1; j <= m1; ++j)
            for (int k = -m2; k <= m2; ++k) {
                // The origin belongs to every plane and has zero length, which would divide by
                // zero in the spacing below.
                if (j == 0 && k == 0) continue;
                const Vec3 v{j * e1[0] + k * e2[0], j * e1[1] + k * e2[1], 0.0f};
                const float v2 = v[0] * v[0] + v[1] * v[1];
                if (v2 > q * q) continue;
                // With a full table the remaining points are dropped instead of being written past
                // the end.
                if (count >= static_cast<int>(Point_Coords.size())) continue;
                ++count;
                // Remembers which points are the basis vectors themselves, so that
                // Determine_Cell_From_ED_Planes can later read their indices. A basis vector
                // longer than q never gets here and keeps 0.
                if (j == 0 && k == 1) p.U2_Spot = count;
                if (j == 1 && k == 0) p.U1_Spot = count;
                const Vec3 pos = mat_vec(r, v);
                const auto idx = static_cast<std::size_t>(count - 1);
                // After the position come ten times the plane number, 30 for the third plane, and
                // the d spacing, which is 4 for a point 0.25 from the origin.
                Point_Coords[idx] = {pos[0], pos[1], pos[2], 10.0f * float(i + 1), 1.0f / std::sqrt(v2)};
                Point_Inside[idx] = box[0] <= pos[0] && pos[0] <= box[3] && box[1] <= pos[1] && pos[1] <= box[4] &&
                                    box[2] <= pos[2] && pos[2] <= box[5];
            }
    }
    // The inside flags were set from the positions before this step and are not computed again.
    if (m) {
        for (int i = 0; i < count; ++i) {
            auto& row = Point_Coords[static_cast<std::size_t>(i)];
            const Vec3 p = mat_vec(*m, {row[0], row[1], row[2]});
            row[0] = p[0];
            row[1] = p[1];
            row[2] = p[2];
        }
    }
    Point_Count = count;
    rt::write(screen, "(A,F8.3,A,I6)", " => D_min=", d_min, "   N_refobs=", count);
}

namespace {

// A cell that passed all tests. The matrix m takes a position in reciprocal space to its indices
// in this cell, and r is the mean index_residual per direction, so a smaller r is a better cell.
struct Found_Cell {
    std::array<float, 6> cell{};
    float r = 0.0f;
    Mat3 m{};
    std::string type;
};

// Sums how far the indices of all directions are from whole numbers. Indices (1.02, -0.05, 2.90)
// add 0.02 + 0.05 + 0.10 = 0.17; one direction can add at most 1.5. Callers divide by the number
// of directions.
float index_residual(const Mat3& inv, const std::vector<Vec3>& dirs) {
    float r = 0.0f;
    for (const Vec3& g : dirs) {
        const Vec3 x = mat_vec(inv, g);
        for (float c : x) r += std::fabs(c - float(nint(c)));
    }
    return r;
}

// With the basis vectors as columns, the inverse of the matrix turns a position into its three
// indices on that basis.
Mat3 columns_matrix(const Vec3& a, const Vec3& b, const Vec3& c) {
    Mat3 ub{};
    for (int i = 0; i < 3; ++i) {
        ub[i][0] = a[i];
        ub[i][1] = b[i];
        ub[i][2] = c[i];
    }
    return ub;
}

}  // namespace

// Works on the current point tables. Spots and their differences are grouped into directions,
// triples of averaged directions give trial cells, and each is reduced and brought to a
// conventional cell. The one with the lowest residual sets Cells[0] and the point indices. If no
// cell passes, found stays false and the earlier cell and indices are kept.
void Determine_Cell_From_ED_Planes(bool& found) {
    found = false;
    auto& in = Visualiser_Input;
    // With planes loaded, the limit is the second length of the tenth plane, or of the last one if
    // there are fewer. This depends on the order set when the planes were read.
    const float l_max = (in.ED_Loaded && ED_Plane_Count > 0)
                            ? ED_Planes[static_cast<std::size_t>(std::min(ED_Plane_Count, 10) - 1)].U2_Length
                            : 1.0f / in.D_Min;
    const int np = std::min<int>(Point_Count, static_cast<int>(Point_Coords.size()));
    // Spots and inter-spot vectors.
    std::vector<Vec3> list;
    // Room for every point and every pair: 4 points give at most 4 + 6 = 10 vectors. The list
    // grows with the square of the number of points.
    list.reserve(static_cast<std::size_t>(np) + static_cast<std::size_t>(np) * std::max(0, np - 1) / 2);
    auto take = [&](const Vec3& v) {
        const float l = length(v);
        // The lower limit removes differences of nearly coincident spots and also keeps zero
        // lengths out of the cosine division further down.
        if (l >= 0.008f && l <= l_max) list.push_back(v);
    };
    auto pos = [&](int i) {
        const auto& r = Point_Coords[static_cast<std::size_t>(i)];
        return Vec3{r[0], r[1], r[2]};
    };
    for (int i = 0; i < np; ++i)
        if (Point_Inside[static_cast<std::size_t>(i)]) take(pos(i));
    for (int i = 0; i < np - 1; ++i) {
        if (!Point_Inside[static_cast<std::size_t>(i)]) continue;
        const Vec3 pi = pos(i);
        for (int j = i + 1; j < np; ++j) {
            if (!Point_Inside[static_cast<std::size_t>(j)]) continue;
            const Vec3 pj = pos(j);
            // One difference per pair is enough, because the grouping below treats a vector and
            // its opposite as the same direction.
            take({pi[0] - pj[0], pi[1] - pj[1], pi[2] - pj[2]});
        }
    }
    const int n = static_cast<int>(list.size());
    std::vector<float> lengths(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) lengths[static_cast<std::size_t>(i)] = length(list[static_cast<std::size_t>(i)]);
    {
        std::vector<int> order(static_cast<std::size_t>(n));
        // Sorting by length makes the first vector met in any direction the shortest one, and that
        // vector becomes the leader of its group.
        if (n > 0) odx::SORT_Real(lengths, n, order);
        std::vector<Vec3> sorted(static_cast<std::size_t>(n));
        std::vector<float> sl(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            sorted[static_cast<std::size_t>(i)] = list[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])];
            sl[static_cast<std::size_t>(i)] = lengths[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])];
        }
        list.swap(sorted);
        lengths.swap(sl);
    }
    rt::write(screen, "(A,I6)", " => Number of spot + inter-spot vectors: ", n);

    // Directions: every vector joins the first earlier leader within 5 degrees (or its
    // opposite within 5 degrees).
    std::vector<int> group(static_cast<std::size_t>(n), 0);
    std::vector<int> leaders;
    for (int a = 1; a <= n - 1; ++a) {
        auto& ga = group[static_cast<std::size_t>(a - 1)];
        // Groups are named by the leader's number counted from 1. That leaves 0 for unassigned and
        // lets a minus sign mark vectors pointing the opposite way.
        if (ga == 0) ga = a;
        if (ga != a) continue;
        leaders.push_back(a);
        const Vec3& va = list[static_cast<std::size_t>(a - 1)];
        const float la = lengths[static_cast<std::size_t>(a - 1)];
        for (int b = a + 1; b <= n; ++b) {
            auto& gb = group[static_cast<std::size_t>(b - 1)];
            if (gb != 0) continue;
            const Vec3& vb = list[static_cast<std::size_t>(b - 1)];
            float c = (va[0] * vb[0] + va[1] * vb[1] + va[2] * vb[2]) / (la * lengths[static_cast<std::size_t>(b - 1)]);
            // Rounding can push the cosine of parallel vectors slightly past 1, for which acos
            // returns NaN, and the vector would then join no group.
            c = std::clamp(c, -1.0f, 1.0f);
            const float angle = std::acos(c) * 57.29577951f;
            if (angle < 5.0f)
                gb = a;
            else if (angle > 175.0f)
                gb = -a;
        }
    }
    const int ng = static_cast<int>(leaders.size());
    rt::write(screen, "(A,I6,A)", " => There are ", ng, " non-parallel vectors");

    std::vector<Vec3> dirs(static_cast<std::size_t>(ng));
    for (int g = 0; g < ng; ++g) {
        const int a = leaders[static_cast<std::size_t>(g)];
        const float la = lengths[static_cast<std::size_t>(a - 1)];
        Vec3 sum{};
        float lsum = 0.0f;
        int count = 0;
        for (int b = 1; b <= n; ++b) {
            const int gb = group[static_cast<std::size_t>(b - 1)];
            if (gb != a && gb != -a) continue;
            const float lb = lengths[static_cast<std::size_t>(b - 1)];
            // Only vectors about as long as the leader are averaged. With a leader of 0.100, a
            // member of 0.104 counts, while the double at 0.200 would distort the mean and is left
            // out. The leader always passes its own test, so count is at least 1.
            if (std::fabs(lb - la) >= 0.008f) continue;
            // Opposite vectors are turned round first, otherwise they would cancel in the sum.
            const float sign = gb > 0 ? 1.0f : -1.0f;
            for (int k = 0; k < 3; ++k) sum[k] += sign * list[static_cast<std::size_t>(b - 1)][k];
            lsum += lb;
            ++count;
        }
        for (int k = 0; k < 3; ++k) sum[k] /= float(count);
        dirs[static_cast<std::size_t>(g)] = sum;
        rt::write(screen, "(2I6,F10.4,A,3F10.4,A)", g + 1, count, lsum / float(count), ": [", sum[0], sum[1], sum[2],
                  "]");
    }

    // Candidate cells from triples of directions.
    struct Candidate {
        std::array<float, 6> cell{};
        float volume = 0.0f;
        // Numbers of the three directions, counted from 1, from which the matrix is built again in
        // the next stage.
        int l = 0, m = 0, n = 0;
    };
    std::vector<Candidate> Candidate_Cell;
    // The directions are ordered by leader length, so the first two axes come from the short ones,
    // while the third may be any later one. Since l < m < k <= ng, the body is never entered with
    // fewer than three directions. The search stops at 50 cells.
    for (int l = 1; l <= 4 && Candidate_Cell.size() < 50; ++l)
        for (int m = l + 1; m <= l + 5 && Candidate_Cell.size() < 50; ++m)
            for (int k = m + 1; k <= ng && Candidate_Cell.size() < 50; ++k) {
                const Mat3 ub = columns_matrix(dirs[static_cast<std::size_t>(l - 1)], dirs[static_cast<std::size_t>(m - 1)],
                                               dirs[static_cast<std::size_t>(k - 1)]);
                const float det = odx::Determinant_3x3_R(ub);
                if (det == 0.0f) continue;
                // The determinant is the volume of the reciprocal cell, so its inverse is the
                // volume in direct space: 0.002 gives 500 cubic angstroms. The limits also remove
                // nearly coplanar triples, whose tiny determinant means a huge volume.
                const float v = 1.0f / std::fabs(det);
                if (v > 8000.0f || v < 40.0f) continue;
                // Cells are told apart by volume alone. With 500 on the list, 520 differs by 4
                // percent and is skipped, while 530 differs by 6 percent and is tested. Only
                // accepted cells are on the list, so a rejected triple does not block others of
                // similar volume.
                bool near = false;
                for (const auto& c : Candidate_Cell)
                    if (std::fabs(v - c.volume) * 100.0f / c.volume < 5.0f) near = true;
                if (near) continue;
                odx::Cell_Six six{};
                odx::Cell_From_UB_Matrix(ub, std::nullopt, &six);
                const Mat3 inv = odx::Inverse_3x3_R(ub);
                if (index_residual(inv, dirs) / float(ng) <= 0.2f) Candidate_Cell.push_back({six, v, l, m, k});
            }
    rt::write(screen, "(A,I4,A)", " => A total of ", static_cast<int>(Candidate_Cell.size()), " different cells has been found");

    std::vector<Found_Cell> Found_Cells;
    for (const auto& cand : Candidate_Cell) {
        const Mat3 ub = columns_matrix(dirs[static_cast<std::size_t>(cand.l - 1)], dirs[static_cast<std::size_t>(cand.m - 1)],
                                       dirs[static_cast<std::size_t>(cand.n - 1)]);
        odx::Cell_Params params = cand.cell;
        odx::Cell_Type niggli{};
        Mat3 nt{};
        odx::Reduce_Params_Niggli(params, nullptr, &niggli, &nt);
        rt::write(screen, "(A,6F10.4)", "Niggli Cell: ", niggli.lengths[0], niggli.lengths[1], niggli.lengths[2],
                  niggli.angles[0], niggli.angles[1], niggli.angles[2]);
        odx::Twofold_Axes_Record axes;
        odx::Search_Twofold_Axes(niggli, 5.0f, axes);
        Found_Cell f;
        Mat3 total{};
        // Starts as the Niggli cell, which is already the final answer when no twofold axis is
        // found.
        odx::Cell_Type conv = niggli;
        if (axes.N_Axes == 0) {
            f.type = "Triclinic cell (Niggli Cell)";
            total = nt;
        } else {
            odx::Mat3i t{};
            std::string message;
            bool ok = false;
            odx::Conventional_Cell_From_Twofold_Axes(axes, conv, t, message, ok, 0.4f);
            // A candidate with twofold axes but no conventional cell is dropped, not kept as
            // triclinic.
            if (!ok) continue;
            Mat3 tf{};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) tf[i][j] = float(t[i][j]);
            // The order of the product matters: nt leads to the Niggli cell first, and tf goes on
            // from there to the conventional one.
            total = mat_mul(tf, nt);
            f.type = std::string(
                odx::ftext::strip_right(message.substr(0, std::min<std::size_t>(message.size(), 80)), " \r\t"));
        }
        // Read from right to left: a position becomes indices on the chosen triple, which total
        // then converts to the final cell.
        f.m = mat_mul(total, odx::Inverse_3x3_R(ub));
        // Tested again because the change of cell combines indices, so their errors can add up: a
        // row (1 1 0) turns two deviations of 0.1 into 0.2.
        f.r = index_residual(f.m, dirs) / float(ng);
        if (f.r > 0.2f) continue;
        f.cell = {conv.lengths[0], conv.lengths[1], conv.lengths[2], conv.angles[0], conv.angles[1], conv.angles[2]};
        Found_Cells.push_back(f);
    }
    if (Found_Cells.empty()) return;

    std::vector<float> rs(Found_Cells.size());
    for (std::size_t i = 0; i < Found_Cells.size(); ++i) rs[i] = Found_Cells[i].r;
    std::vector<int> order(Found_Cells.size());
    odx::SORT_Real(rs, static_cast<int>(Found_Cells.size()), order);
    rt::write(screen, "(A)", " => Printing the list of distinct cells");
    for (std::size_t i = 0; i < Found_Cells.size(); ++i) {
        const Found_Cell& f = Found_Cells[static_cast<std::size_t>(order[i])];
        rt::write(screen, "(A,I4,A,3F8.3,3F8.2,A,F8.4,A)", " -> Cell #", static_cast<int>(i + 1), ": ", f.cell[0], f.cell[1],
                  f.cell[2], f.cell[3], f.cell[4], f.cell[5], "  RFactor: ", f.r, "  Cell-Type: " + f.type);
    }

    const Found_Cell& best = Found_Cells[static_cast<std::size_t>(order[0])];
    odx::Define_Cell({best.cell[0], best.cell[1], best.cell[2]}, {best.cell[3], best.cell[4], best.cell[5]}, in.Cells[0]);
    // All points are indexed, also those outside the box that took no part in the search.
    for (int i = 0; i < np; ++i) {
        const Vec3 x = mat_vec(best.m, pos(i));
        Point_Indices[static_cast<std::size_t>(i)] = {nint(x[0]), nint(x[1]), nint(x[2])};
    }
    if (in.ED_Loaded) {
        for (int p = 0; p < ED_Plane_Count; ++p) {
            ED_Plane& pl = ED_Planes[static_cast<std::size_t>(p)];
            // Skips planes whose basis vectors have no valid entry in the point tables; the spot
            // numbers must come from the same set of points that is indexed here.
            if (pl.U1_Spot == 0 || pl.U2_Spot == 0 || pl.U2_Spot > np || pl.U1_Spot > np) continue;
            if (!Point_Inside[static_cast<std::size_t>(pl.U2_Spot - 1)]) continue;
            pl.U1_Indices = Point_Indices[static_cast<std::size_t>(pl.U1_Spot - 1)];
            pl.U2_Indices = Point_Indices[static_cast<std::size_t>(pl.U2_Spot - 1)];
            // The zone axis is perpendicular to both basis vectors, so it comes from their cross
            // product: (2 0 0) and (0 2 0) give (0 0 4), which is passed to Primitive_Vector_I
            // before it is stored.
            const Vec3i axis = odx::Vector_Product_I(pl.U1_Indices, pl.U2_Indices);
            std::vector<int> prim;
            odx::Primitive_Vector_I(axis, prim);
            if (prim.size() >= 3) Plane_Zone_Axes[static_cast<std::size_t>(p)] = {prim[0], prim[1], prim[2]};
            rt::write(screen, "(A,I3,3(A,3I5),A)", "  Reciprocal plane #", p + 1, "  basis indices: (", pl.U1_Indices[0],
                      pl.U1_Indices[1], pl.U1_Indices[2], ")  (", pl.U2_Indices[0], pl.U2_Indices[1], pl.U2_Indices[2],
                      ")    uvw =[", Plane_Zone_Axes[static_cast<std::size_t>(p)][0],
                      Plane_Zone_Axes[static_cast<std::size_t>(p)][1], Plane_Zone_Axes[static_cast<std::size_t>(p)][2], "]");
        }
    }
    found = true;
}

}  // namespace halvorn
