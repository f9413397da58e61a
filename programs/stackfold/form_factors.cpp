// Species of the model from the scattering-factor file, and the form factor of every
// layer type at a point of reciprocal space.
#include <cmath>
#include <string>

#include "runtime/format.h"
#include "stackfold/stacking_engine.h"
#include "text/string_utilities.h"

namespace stackfold {
namespace {

// Numbers the atom species of the model, loads their scattering data from the file and turns them
// into one complex form factor per layer type. Read_Scattering_Factor_File must run before
// Layer_Form_Factors, because it sets the 1-based atom_type and the tables in Engine_Model that
// the sums index. Layer_Form_Factors also needs hx_ky of each atom, which Prepare_Rod stores for
// the current h and k. When a species has no data in the file, ATOMS opens the same unit again and
// lists the symbols on offer, so the unit has to be closed first.
constexpr int sfc_unit = 4;

std::string first_word(const std::string& text) { return text.substr(0, std::size_t(First_Word_Length(text))); }

// The species key: the first four characters in upper case, blank-padded.
std::string key4(const std::string& name) {
    std::string s = odx::Upper_Case(name.substr(0, std::min<std::size_t>(4, name.size())));
    s.resize(4, ' ');
    return s;
}

bool close_sfc(const std::string& name) {
    if (!rt::close(sfc_unit).ok()) {
        rt::write(6, "(a)", " => Unable to close scattering factor file '" + name + "'.");
        return false;
    }
    return true;
}

// Working data of the form factors.
std::array<double, max_species> species_f{};
// Scratch sums per species for the layer in hand. They and the arrays around them are shared by
// all calls of Layer_Form_Factors, so two evaluations must not overlap.
std::array<double, max_species> real_sum{};
std::array<cplx, max_species> cplx_sum{};
std::array<cplx, max_unique_layers> layer_form{};

}  // namespace

// Works in three passes: number the species, scan the file for their records, then report species
// without data. It does not open sfc_unit itself, so the file must already be connected to that
// unit.
bool Read_Scattering_Factor_File() {
    Engine_Model_Type& m = Engine_Model;
    const std::string name = first_word(m.sfc_file_name);
    rt::write(6, "(a)", " => Reading scattering factor datafile'" + name + "'. . .");
    std::array<bool, max_species> found{};
    m.n_atom_types = 0;
    for (auto& s : m.species_symbol) s.clear();
    for (int k = 0; k < m.n_unique_layers; ++k) {
        for (int a = 0; a < m.n_layer_atoms[std::size_t(k)]; ++a) {
            Layer_Atom& atom = m.atoms[std::size_t(k)][std::size_t(a)];
            const std::string key = key4(atom.atom_name);
            // hit is a 1-based species number and 0 means not seen yet. Atoms whose names agree in
            // the first four characters, apart from case, share a species: "Fe" and "FE" both give
            // "FE  ".
            int hit = 0;
            for (int s = 0; s < m.n_atom_types; ++s) {
                if (m.species_symbol[std::size_t(s)] == key) hit = s + 1;
            }
            if (hit == 0) {
                // The limit is tested before the new key is stored, so species_symbol is never
                // written past max_species.
                if (m.n_atom_types == max_species) {
                    rt::write(6, "(a,i2)", " => There are too many types of atoms in layer ", k + 1);
                    rt::write(6, "(a)", " => Atoms recorded so far are:");
                    for (int s = 0; s < max_species; ++s) {
                        rt::write(6, "(a,i2,a,a)", "       Atom type ", s + 1, "   ", m.species_symbol[std::size_t(s)]);
                    }
                    rt::write(6, "(a,i2)", " => Maximum number of types allowed is ", max_species);
                    return false;
                }
                m.species_symbol[std::size_t(m.n_atom_types)] = key;
                hit = ++m.n_atom_types;
            }
            atom.atom_type = hit;
        }
    }
    int n_found = 0;
    std::string line;
    while (true) {
        const rt::IoResult r = rt::read_record(sfc_unit, line);
        if (r.end_of_file()) break;
        if (!r.ok()) {
            rt::write(6, "(a)", " => Scattering factor file '" + name + "' DEFECTIVE.");
            close_sfc(name);
            return false;
        }
        // The test follows the read, so one more record is consumed after the last species has
        // been matched.
        if (m.n_atom_types == 0 || n_found == m.n_atom_types) break;
        const std::string key = key4(line);
        int s = -1;
        for (int t = 0; t < m.n_atom_types; ++t) {
            // Species already found are left out, so the first record for a symbol counts and
            // later duplicates are skipped.
            if (!found[std::size_t(t)] && m.species_symbol[std::size_t(t)] == key) s = t;
        }
        if (s < 0) continue;
        found[std::size_t(s)] = true;
        ++n_found;
        std::array<double, 9> coef{};
        double b = 0.0;
        int z = 0;
        rt::IoResult rr;
        if (m.radiation == 1) {
            // The 103 skipped columns are the 4 of the symbol plus nine fields of 11, so the
            // neutron value is the field right after the coefficients.
            rr = rt::read_from(line, "(103X,F11.6)", b);
            m.neutron_b[std::size_t(s)] = b;
        } else if (m.radiation == 0) {
            // X-rays need the nine coefficients only.
            rr = rt::read_from(line, "(4X,9F11.6)", coef);
            m.xray_coef[std::size_t(s)] = coef;
        } else {
            // Electrons need the X-ray coefficients and also the atomic number, which starts after
            // column 4 + 99 + 11 = 114.
            rr = rt::read_from(line, "(4X,9F11.6,F11.6,I3)", coef, b, z);
            m.xray_coef[std::size_t(s)] = coef;
            m.species_Z[std::size_t(s)] = z;
        }
        // An end-of-file status from reading within the line is accepted; other failures end the
        // run through the file.
        if (!rr.ok() && !rr.end_of_file()) {
            rt::write(6, "(a)", " => ERROR reading scattering factor data.");
            close_sfc(name);
            return false;
        }
    }
    // Closing comes before the check for missing species because ATOMS opens the same unit number.
    if (!close_sfc(name)) return false;
    bool missing = false;
    for (int s = 0; s < m.n_atom_types; ++s) {
        if (found[std::size_t(s)]) continue;
        missing = true;
        rt::write(6, "(a)", " => ERROR: Data for atom '" + m.species_symbol[std::size_t(s)] +
                                "' NOT FOUND IN FILE '" + name + "'");
        ATOMS();
    }
    if (missing) return false;
    rt::write(6, "(a)", " => Scattering factor data read in.");
    return true;
}

// The listing starts at the first record with H in column 1 followed by three blanks. Without such
// a record only the heading is printed.
void ATOMS() {
    const std::string name = first_word(Engine_Model.sfc_file_name);
    if (!rt::open_read(sfc_unit, Engine_Model.sfc_file_name).ok()) return;
    rt::write(6, "(a)", " Legal atom types are: ");
    std::string line;
    // Up to the hydrogen line, then one line back so that it is read again with the rest.
    bool found = false;
    while (!found && rt::read_record(sfc_unit, line).ok()) found = line.rfind("H   ", 0) == 0;
    if (found && !rt::backspace(sfc_unit).ok()) {
        rt::write(6, "(a)", " ERROR in ATOMS: Unable to backspace scattering factor file '" + name + "'.");
        rt::close(sfc_unit);
        return;
    }
    std::string out;
    int slots = 0;
    while (found && rt::read_record(sfc_unit, line).ok()) {
        std::string four = line.substr(0, std::min<std::size_t>(4, line.size()));
        four.resize(4, ' ');
        out += "'" + four + "' ";
        // Ten symbols go on a row and the rest is written after the loop: 23 symbols give rows of
        // 10, 10 and 3.
        if (++slots == 10) {
            rt::write(6, "(a)", "  " + out);
            out.clear();
            slots = 0;
        }
    }
    if (slots > 0) rt::write(6, "(a)", "  " + out);
    if (!rt::close(sfc_unit).ok()) {
        rt::write(6, "(a)", " ERROR in ATOMS: Unable to close scattering factor file '" + name + "'.");
    }
}

// Fills form with one value per layer type for the point whose squared reciprocal length is q2. It
// computes each unique layer once and then copies the results to the layers that share it.
void Layer_Form_Factors(std::span<cplx> form, double q2, double l) {
    const Engine_Model_Type& m = Engine_Model;
    // PNTINT takes sin(theta) as lambda times sqrt(q2) / 2, so s2 is (sin(theta) / lambda)
    // squared, the variable in the exponentials below.
    const double s2 = 0.25 * q2;
    for (int s = 0; s < m.n_atom_types; ++s) {
        const auto& a = m.xray_coef[std::size_t(s)];
        if (m.radiation == 1) {
            species_f[std::size_t(s)] = m.neutron_b[std::size_t(s)];
            continue;
        }
        const double fx = a[0] * std::exp(-a[1] * s2) + a[2] * std::exp(-a[3] * s2) + a[4] * std::exp(-a[5] * s2) +
                          a[6] * std::exp(-a[7] * s2) + a[8];
        // For electrons the X-ray value is converted with the Mott-Bethe relation, from the atomic
        // number minus fx, over s2.
        species_f[std::size_t(s)] = m.radiation == 2 ? 0.023934 * (m.species_Z[std::size_t(s)] - fx) / s2 : fx;
    }
    for (int k = 0; k < m.n_unique_layers; ++k) {
        const int n = m.n_layer_atoms[std::size_t(k)];
        if (n == 0) {
            layer_form[std::size_t(k)] = 0.0;
            continue;
        }
        const auto& atoms = m.atoms[std::size_t(k)];
        const bool same_B = m.same_B_in_layer[std::size_t(k)];
        // With one B for the whole layer the thermal factor is taken out of the sum as D and w
        // stays 1. Otherwise D is 1 and each atom carries its own factor in w, so it is applied
        // once either way.
        const double D = same_B ? std::exp(-atoms[0].atom_B * s2) : 1.0;
        for (int s = 0; s < m.n_atom_types; ++s) {
            real_sum[std::size_t(s)] = 0.0;
            cplx_sum[std::size_t(s)] = 0.0;
        }
        if (m.layer_symmetry[std::size_t(k)] == 1) {
            for (int a = 0; a < n; ++a) {
                const Layer_Atom& at = atoms[std::size_t(a)];
                const double w = same_B ? 1.0 : std::exp(-at.atom_B * s2);
                // The phase goes to cos without the two_pi that the stacking vectors get, so the
                // atom coordinates must already contain that factor.
                real_sum[std::size_t(at.atom_type - 1)] += w * at.atom_occ * std::cos(at.atom_pos[2] * l + at.hx_ky);
            }
            double f = 0.0;
            for (int s = 0; s < m.n_atom_types; ++s) f += species_f[std::size_t(s)] * real_sum[std::size_t(s)];
            // A centrosymmetric layer lists one atom of each pair. The partners at p and -p add up
            // to 2 cos(p), hence the factor 2 and the zero imaginary part.
            layer_form[std::size_t(k)] = cplx(2.0 * D * f, 0.0);
        } else {
            for (int a = 0; a < n; ++a) {
                const Layer_Atom& at = atoms[std::size_t(a)];
                const double w = same_B ? 1.0 : std::exp(-at.atom_B * s2);
                const double p = at.atom_pos[2] * l + at.hx_ky;
                cplx_sum[std::size_t(at.atom_type - 1)] += w * at.atom_occ * cplx(std::cos(p), std::sin(p));
            }
            cplx f = 0.0;
            for (int s = 0; s < m.n_atom_types; ++s) f += species_f[std::size_t(s)] * cplx_sum[std::size_t(s)];
            layer_form[std::size_t(k)] = D * f;
        }
    }
    // unique_of_layer is 1-based, and several layers may point to the same unique layer.
    for (int i = 0; i < m.n_layers; ++i) form[std::size_t(i)] = layer_form[std::size_t(m.unique_of_layer[std::size_t(i)] - 1)];
}

}  // namespace stackfold
