/*
 * Lists the atom images within dmax of each atom, and for a whole-cell set also stores them.
 * P1_dist takes the positions as they are and adds lattice and centring translations, while
 * Distance_Listing_With_Symmetry first applies the group's operators to each atom. Both hand their
 * source positions to search_images, which drops far and repeated images and passes the others to
 * a callback. The list of images found belongs to the caller and has to restart with the centre
 * for each pair of atoms.
 */
#include "geometry/distance_search.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/geometry_state.h"
#include "runtime/format.h"
#include "spacegroups/symmetry_operators.h"
#include "text/fraction_text.h"
#include "text/fixed_text.h"

namespace odx {

namespace {

const std::string hyphens = "    " + std::string(67, '-');

void blank_lines(int unit, int n) {
    for (int i = 0; i < n; ++i) rt::write(unit, "(a)", "");
}

void atom_header(int unit, float dmax, const std::string& label, const Vec3& x, const char* heading) {
    blank_lines(unit, 2);
    rt::write(unit, "(a)", hyphens);
    rt::write(unit, "(a,f8.4,a,a,3f8.4)", "    Distances less than", dmax, "  to atom: ", label, x);
    rt::write(unit, "(a)", hyphens);
    blank_lines(unit, 4);
    rt::write(unit, "(a)", heading);
    blank_lines(unit, 2);
}

// s gives the least distance per unit of fractional difference along an axis, r the largest
// lattice translation tried each way.
struct Search_Setup {
    float s[3];
    int r[3];
};

Search_Setup setup(float dmax, const Cell_Type& cell, float extra) {
    Search_Setup st{};
    for (int i = 0; i < 3; ++i) {
        st.s[i] = 1.0f / cell.rlengths[i];
        // extra widens the range before rounding: for dmax 3 and an axis of 5, an extra of 1 gives
        // lround(1.6) = 2 and an extra of 3 gives lround(3.6) = 4. On three such axes that is 125
        // against 729 translations for each centring vector.
        st.r[i] = static_cast<int>(std::lround(dmax / cell.lengths[i] + extra));
    }
    return st;
}

// Calls accept(T, x, d) for every new image x = b + T of one source position within
// dmax of xo; the found list is kept by the caller across sources. accept returns
// false to stop the search.
template <class Accept>
bool search_images(const Vec3& xo, const Vec3& b, float dmax, const Cell_Type& cell, const Space_Group_Type& spg,
                   const Search_Setup& st, std::vector<Vec3>& found, Accept&& accept) {
    const Mat3& m = cell.Cr_Orth_cel;
    // At least one pass is made, so a group without centring vectors still gets its plain lattice
    // translations, with a zero vector in place of the centring one. The count is also held to the
    // vectors present.
    const int n_lat = std::min<int>(std::max(spg.NumLat, 1), static_cast<int>(std::max<std::size_t>(spg.Latt_trans.size(), 1)));
    for (int t1 = -st.r[0]; t1 <= st.r[0]; ++t1)
        for (int t2 = -st.r[1]; t2 <= st.r[1]; ++t2)
            for (int t3 = -st.r[2]; t3 <= st.r[2]; ++t3)
                for (int c = 0; c < n_lat; ++c) {
                    const Vec3 lc = spg.Latt_trans.empty() ? Vec3{} : spg.Latt_trans[c];
                    const Vec3 t{lc[0] + static_cast<float>(t1), lc[1] + static_cast<float>(t2),
                                 lc[2] + static_cast<float>(t3)};
                    const Vec3 x{b[0] + t[0], b[1] + t[1], b[2] + t[2]};
                    const Vec3 dx{x[0] - xo[0], x[1] - xo[1], x[2] - xo[2]};
                    // One axis alone can already put the image beyond dmax, which saves the matrix
                    // product for most translations.
                    if (std::fabs(dx[0]) * st.s[0] > dmax || std::fabs(dx[1]) * st.s[1] > dmax ||
                        std::fabs(dx[2]) * st.s[2] > dmax)
                        continue;
                    // The list holds the centre and the images accepted so far, including those
                    // from earlier source positions when the caller keeps it. The tolerance is a
                    // sum of fractional differences, not a length.
                    bool repeat = false;
                    for (const Vec3& f : found)
                        if (std::fabs(f[0] - x[0]) + std::fabs(f[1] - x[1]) + std::fabs(f[2] - x[2]) <= 0.001f) {
                            repeat = true;
                            break;
                        }
                    if (repeat) continue;
                    float d2 = 0.0f;
                    for (int r = 0; r < 3; ++r) {
                        const float v = m[r][0] * dx[0] + m[r][1] * dx[1] + m[r][2] * dx[2];
                        d2 += v * v;
                    }
                    const float d = std::sqrt(d2);
                    if (d > dmax || d < 0.001f) continue;
                    // The image is noted before the callback runs, so a later operator that leads
                    // to the same place is skipped.
                    found.push_back(x);
                    if (!accept(t, x, d)) return false;
                }
    return true;
}

std::string translation_text(const Vec3& t, std::size_t width) {
    // Padding to 40 first makes sure that width characters are there to take, so short
    // translations do not shift the coordinates printed after them.
    return ftext::pad(Vector_To_Fraction_Text(t), 40).substr(0, width);
}

}  // namespace

void P1_dist(float dmax, const Cell_Type& cell, const Space_Group_Type& spg, Cell_Atom_Table& set, int unit) {
    Reset_Geometry_Error();
    const bool listing = unit > 0;
    // an N_Atoms above the entries held would read past set.Labels or set.Coords
    const int n = std::min<int>(set.N_Atoms, static_cast<int>(std::min(set.Labels.size(), set.Coords.size())));
    const Search_Setup st = setup(dmax, cell, 3.0f);
    // The limit is three times a rounded estimate of how many spheres fit within dmax: dmax 3.3
    // gives 0.74048 x 27 = 19.99, rounded to 20, so 60 neighbours.
    const int maxc = 3 * static_cast<int>(std::lround(0.74048f * std::pow(dmax / 1.1f, 3.0f)));
    // Distances and Translations are written with the same indices, so they need at least as many
    // rows as Neighbour_Index.
    const int rows = set.Neighbour_Index.rows();
    const std::size_t distinct_room =
        std::min(set.Distinct_Distances.data.size(), set.Distinct_Labels.data.size());
    // One count for each pair, stored row by row: the contacts from atom j to atom k are at j * n
    // + k.
    std::vector<int> matrix(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0);
    std::vector<std::string> label(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) label[j] = ftext::pad(set.Labels[j], 6);
    int distinct = 0;
    std::vector<Vec3> found;

    for (int j = 0; j < n; ++j) {
        const Vec3 xo = set.Coords[j];
        if (listing)
            atom_header(unit, dmax, label[j], xo,
                        " Orig. extr.                    Distance     tx   ty   tz       x_ext   y_ext   z_ext");
        int l = 0;
        for (int k = 0; k < n; ++k) {
            // With the centre already in the list, the atom does not find itself at zero
            // translation, but its own images in other cells still count.
            found.assign(1, xo);
            const bool go_on = search_images(xo, set.Coords[k], dmax, cell, spg, st, found,
                                             [&](const Vec3& t, const Vec3& x, float d) {
                if (listing)
                    rt::write(unit, "(1x,2i4,a,a,a,a,a,f10.4,2x,a,3f8.4)", j + 1, k + 1, "   (", label[j], ")-(",
                              label[k], "):", d, translation_text(t, 19), x);
                ++matrix[static_cast<std::size_t>(j) * n + k];
                ++l;
                // The neighbour that breaks the limit has been listed and counted in the matrix by
                // now, but it is not stored. Returning false ends the search.
                if (l > maxc || l > rows) {
                    Set_Geometry_Error("Too many connected atoms! in sub. P1_dist");
                    return false;
                }
                set.Neighbour_Index(l - 1, j) = k;
                set.Distances(l - 1, j) = d;
                set.Translations(l - 1, j) = t;
                // A distance is known only if an entry lies within 0.001 and its label pair
                // matches too, so equal distances between differently labelled pairs get an entry
                // each. Once the arrays are full, new ones are dropped and the search goes on.
                bool known = false;
                for (int m = 0; m < distinct; ++m)
                    if (std::fabs(d - set.Distinct_Distances.data[m]) <= 0.001f &&
                        Label_Pair_Matches(label[j], label[k], set.Distinct_Labels.data[m])) {
                        known = true;
                        break;
                    }
                // a further distinct distance would be written past Distinct_Distances
                if (!known && static_cast<std::size_t>(distinct) < distinct_room) {
                    set.Distinct_Distances.data[distinct] = d;
                    set.Distinct_Labels.data[distinct] = Label_Pair_Key(label[j], label[k]);
                    ++distinct;
                }
                return true;
            });
            // After an overflow N_Neighbours of this and later atoms and N_Distinct keep their
            // earlier values, so callers have to look at the geometry error state before using the
            // set.
            if (!go_on) return;
        }
        set.N_Neighbours[j] = l;
    }
    set.N_Distinct = distinct;
    if (!listing) return;

    blank_lines(unit, 2);
    rt::write(unit, "(a)", " -------------------");
    rt::write(unit, "(a)", " Neighbouring matrix");
    rt::write(unit, "(a)", " -------------------");
    blank_lines(unit, 1);
    std::vector<int> numbers(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) numbers[j] = j + 1;
    // The five blanks match the "i3,2x" that starts each row below, so the atom numbers stand
    // above their columns. An empty set has no numbers to print and takes the format without them.
    rt::write(unit, n > 0 ? "(5x,10000i3)" : "(5x)", numbers);
    blank_lines(unit, 1);
    for (int j = 0; j < n; ++j) {
        const std::vector<int> row(matrix.begin() + static_cast<std::ptrdiff_t>(j) * n,
                                   matrix.begin() + static_cast<std::ptrdiff_t>(j + 1) * n);
        rt::write(unit, "(i3,2x,10000i3)", j + 1, row);
    }
    blank_lines(unit, 1);
}

void Distance_Listing_With_Symmetry(int unit, float dmax, const Cell_Type& cell, const Space_Group_Type& spg,
                                    const Atom_List_Type& atoms) {
    // For Centred equal to 2 the operators combined with the inversion are taken from SymOp as
    // well, doubling the count.
    int s_ops = spg.Centred == 2 ? 2 * spg.NumOps : spg.NumOps;
    s_ops = std::min<int>(s_ops, static_cast<int>(spg.SymOp.size()));
    if (spg.Centred == 2) {
        rt::write(unit, "(a)", " => Symmetry operators combined with inversion centre:");
        std::vector<std::string> lines;
        std::string line(80, ' ');
        bool used = false;
        // Only the second half is printed, two to a line: NumOps 4 gives 8 operators, of which 5
        // and 6 share the first line and 7 and 8 the second. With NumOps 1, operator 2 stands
        // alone in the right half.
        for (int op = s_ops / 2 + 1; op <= s_ops; ++op) {
            // an operator beyond SymopSymb would read past it
            std::string text = op - 1 < static_cast<int>(spg.SymopSymb.size()) ? spg.SymopSymb[op - 1] : "";
            // back() of an empty text would read before it
            while (!text.empty() && text.back() == ' ') text.pop_back();
            const std::string entry = rt::format("(a,i2,a,a)", " => SYMM(", op, "): ", text);
            if (op % 2 == 1) {
                line.replace(0, 34, ftext::pad(entry, 34));
                used = true;
            } else {
                line.replace(35, 35, ftext::pad(entry, 35));
                lines.push_back(line);
                line.assign(80, ' ');
                used = false;
            }
        }
        // The last operator is odd only if SymOp held fewer operators than expected; its
        // half-filled line is kept here.
        if (used) lines.push_back(line);
        // Twelve lines hold 24 operators.
        if (lines.size() > 12) lines.resize(12);
        for (const std::string& l : lines) rt::write(unit, "(a)", l);
    }

    const int n = std::min<int>(atoms.N_Atoms, static_cast<int>(atoms.Atoms.size()));
    const Search_Setup st = setup(dmax, cell, 1.0f);
    std::vector<Vec3> found;
    for (int j = 0; j < n; ++j) {
        const Vec3 xo = atoms.Atoms[j].Coords;
        const std::string lj = ftext::pad(atoms.Atoms[j].Label, 5);
        atom_header(unit, dmax, lj, xo,
                    " Orig. extr. p.equiv.           Distance     tx   ty   tz       x_ext   y_ext   z_ext");
        for (int k = 0; k < n; ++k) {
            const std::string lk = ftext::pad(atoms.Atoms[k].Label, 5);
            // The list restarts for each pair of atoms but not for each operator, so an image
            // reached by several operators is listed once, under the first of them.
            found.assign(1, xo);
            for (int s = 0; s < s_ops; ++s) {
                const Vec3 b = Apply_Symmetry_Operator(spg.SymOp[s], atoms.Atoms[k].Coords);
                search_images(xo, b, dmax, cell, spg, st, found, [&](const Vec3& t, const Vec3& x, float d) {
                    rt::write(unit, "(1x,3i4,a,a,a,a,a,f10.4,2x,a,3f8.4)", j + 1, k + 1, s + 1, "   (", lj, ")-(", lk,
                              "):", d, translation_text(t, 21), x);
                    return true;
                });
            }
        }
    }
}

}  // namespace odx
