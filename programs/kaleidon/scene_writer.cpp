// The viewer file as the viewer writes it: the whole scene in fixed-column records, in a
// fixed order of line kinds, the magnetic description always between "{" and "}".
#include <algorithm>

#include "atoms/cfl_writer.h"
#include "kaleidon/scene.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/symmetry_operators.h"
#include "text/fixed_text.h"

namespace kaleidon {

namespace {

// Saves the scene held in the shared scene variables as a text file of fixed-column records.
// Write_Scene_File refuses a file that is open in the editor, opens the target, writes the
// background, cell, box, view and space group itself, and then has the other writers add atoms,
// bonds, the magnetic block and polyhedra to the same unit. Optional parts that are missing leave
// out their line, while optional words within a line are mostly replaced by blanks of equal width.
// Failures are reported through Scene_Module_Error and Scene_Module_Message, not by a return
// value.
constexpr int scene_unit = 31;

// Cuts as well as fills: with a width of 10, "Cu1" gains seven blanks and a label of 12 characters
// loses its last two.
std::string pad(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}
std::string hidden_text(bool hidden) {
    // Both results are 10 characters wide, so a record's length does not depend on the flag.
    return hidden ? " NODISPLAY" : std::string(10, ' ');
}

}  // namespace

void Write_Atom_Lines(int unit) {
    for (const Scene_Atom_Type& a : Scene_Atoms) {
        // An atom in its default colour gets no COLOR field, so the file itself shows whether a
        // colour was chosen.
        if (a.default_colour)
            rt::write(unit, "(A,A,A,3F9.5,A,F6.3,A)", "ATOM ", pad(a.label, 10), pad(a.symbol, 2), a.position[0],
                      a.position[1], a.position[2], " RADIUS", a.radius, hidden_text(a.hidden));
        else
            rt::write(unit, "(A,A,A,3F9.5,A,4F6.3,A,F6.3,A)", "ATOM ", pad(a.label, 10), pad(a.symbol, 2),
                      a.position[0], a.position[1], a.position[2], " COLOR", a.colour[0], a.colour[1], a.colour[2],
                      a.colour[3], " RADIUS", a.radius, hidden_text(a.hidden));
    }
}

void Write_Bond_Lines(int unit) {
    for (const Bond_Rule_Type& r : Bond_Rules) {
        // CONN rules name their atoms by symbol, BOND rules by label. Both keywords fill five
        // columns.
        const std::string keyword = r.by_symbol ? "CONN " : "BOND ";
        // The distances are one column wider in this form than in the plain one: 2.6 takes seven
        // columns here and six below.
        if (r.user_colour) {
            // A rule without any pair in range has no set: its colour is then white.
            const Colour c = r.sets.empty() ? Colour{1, 1, 1, 1} : r.sets[0].colour1;
            rt::write(unit, "(A,A,A,2F7.3,A,F7.3,A,4F6.3,A)", keyword, pad(r.first_name, 10), pad(r.second_name, 10),
                      r.dmin, r.dmax, " RADIUS", r.radius, " COLOR", c[0], c[1], c[2], c[3], hidden_text(r.hidden));
        } else {
            rt::write(unit, "(A,A,A,2F6.3,A,F6.3,A)", keyword, pad(r.first_name, 10), pad(r.second_name, 10), r.dmin,
                      r.dmax, " RADIUS", r.radius, hidden_text(r.hidden));
        }
    }
}

// The braces are written even when there is nothing magnetic to put between them.
void Write_Magnetic_Lines(int unit) {
    rt::write(unit, "(A)", "{");
    const Magnetic_Setting_Type& s = Magnetic_Setting;
    if (s.lattice) rt::write(unit, "(A,A)", "LATTICE ", pad(*s.lattice, 1));
    for (const Vec3& k : s.k_vectors) rt::write(unit, "(A,3F8.4)", "K ", k[0], k[1], k[2]);
    // Operators are written only if there are magnetic ones to go with them. Each SYMM is followed
    // by the MSYM lines of the same index, and an operator past the end of msym stands alone.
    if (!s.operators.empty() && !s.msym.empty()) {
        for (std::size_t i = 0; i < s.operators.size(); ++i) {
            rt::write(unit, "(A,A)", "SYMM ", pad(s.operators[i], 80));
            if (i < s.msym.size())
                for (const std::string& m : s.msym[i]) rt::write(unit, "(A)", pad("MSYM " + m, 85));
        }
    }
    for (const Scene_Magnetic_Atom_Type& m : Magnetic_Atoms) {
        const std::string group = m.group ? " GROUP" : std::string(6, ' ');
        // The part common to the three forms of the MATOM line below.
        const std::string head = rt::format("(A,A,A,3F9.5,A,F5.2,A)", "MATOM ", pad(m.label, 10), pad(m.symbol, 2),
                                            m.position[0], m.position[1], m.position[2], " SCALE ", m.scale, group);
        const Colour& e = m.envelope_colour;
        const Colour& g = m.edge_colour;
        // Each form builds on the one before: an edge without an envelope is not written, and the
        // radius appears only together with an edge.
        if (!m.envelope)
            rt::write(unit, "(A,A)", head, hidden_text(m.hidden));
        else if (!m.edge)
            rt::write(unit, "(A,A,4F5.2,A)", head, " ENVELOP ENVELOPCOL ", e[0], e[1], e[2], e[3], hidden_text(m.hidden));
        else
            rt::write(unit, "(A,A,4F5.2,A,4F5.2,A,F5.2,A)", head, " ENVELOP ENVELOPCOL ", e[0], e[1], e[2], e[3],
                      " EDGE EDGECOL ", g[0], g[1], g[2], g[3], " RADIUS ", m.radius, hidden_text(m.hidden));
        // SKP lines carry no atom name, so they must directly follow their MATOM line. The seven
        // reals are the three real parts, the three imaginary parts and the phase.
        for (const Moment_Term& t : m.terms)
            rt::write(unit, "(A,2I3,7F9.3,A,4F6.3)", "SKP ", t.k_index, t.msym_index, t.Sk[0].real(), t.Sk[1].real(),
                      t.Sk[2].real(), t.Sk[0].imag(), t.Sk[1].imag(), t.Sk[2].imag(), t.phase, " COLOR ", t.colour[0],
                      t.colour[1], t.colour[2], t.colour[3]);
    }
    rt::write(unit, "(A)", "}");
}

void Write_Poly_Lines(int unit) {
    // Each polyhedron has a line of its own with its own colour, under the label and hidden flag
    // of its rule: a rule with four polyhedra gives four lines, an empty one none.
    for (const Poly_Rule_Type& r : Poly_Rules)
        for (const Polyhedron_Record& p : r.polyhedra)
            rt::write(unit, "(3A,4F6.3,A)", "POLY ", pad(r.label, 10), " COLOR", p.face_colour[0], p.face_colour[1],
                      p.face_colour[2], p.face_colour[3], hidden_text(r.hidden));
}

// The error flag is only ever set here, never cleared, so a caller that tests it afterwards must
// have cleared it before.
void Write_Scene_File(std::string_view name, const Quaternion& view) {
    const std::string path = odx::ftext::trimmed(std::string(name));
    // Tested before the file is opened, so a refusal leaves it untouched. The match is by exact
    // text, which is why the name is trimmed first.
    if (std::find(Files_Being_Edited.begin(), Files_Being_Edited.end(), path) != Files_Being_Edited.end()) {
        Scene_Module_Error = true;
        Scene_Module_Message = " The file is being edited! Please close the file before saving!";
        return;
    }
    // Written beside the old file and renamed over it at the close: a failed write keeps it.
    if (!rt::open_write(scene_unit, path, rt::Replace::at_close).ok()) {
        Scene_Module_Error = true;
        // The module's message holds 80 characters.
        Scene_Module_Message = (" Error opening the file " + path).substr(0, 80);
        return;
    }
    const int u = scene_unit;
    const Colour& b = Background_Colour;
    rt::write(u, "(A,4F7.3)", "BKG", b[0], b[1], b[2], b[3]);
    if (Scene_Cell) {
        const Scene_Cell_Type& c = *Scene_Cell;
        rt::write(u, "(A,6F10.4,A,4F7.3,A,A)", "CELL ", c.lengths[0], c.lengths[1], c.lengths[2], c.angles[0],
                  c.angles[1], c.angles[2], " COLOR", c.colour[0], c.colour[1], c.colour[2], c.colour[3],
                  c.multiple ? std::string(" MULTIPLE") : std::string(9, ' '), hidden_text(c.hidden));
    }
    if (Box_Limits) {
        const Box_Type& x = *Box_Limits;
        rt::write(u, "(A,6F8.3)", "BOX", x[0], x[1], x[2], x[3], x[4], x[5]);
    }
    float angle = 0;
    Vec3 axis{};
    // The view comes from the argument, not from View_Matrix. The line holds the angle first, then
    // the axis.
    Axis_Angle_From_Quaternion(view, angle, axis);
    rt::write(u, "(A,F9.3,3F9.5)", "ROTAX ", angle, axis[0], axis[1], axis[2]);
    if (Scene_Space_Group) {
        const odx::Space_Group_Type& g = *Scene_Space_Group;
        // A symbol is written only if reading it gives this group again. Otherwise the operators
        // are listed, so a group with a shifted origin, for example, keeps its setting. Padding
        // both sides to 20 makes trailing blanks irrelevant.
        if (pad(g.SPG_Symb, 20) == pad("unknown", 20) || !odx::CFL_Symbol_Reads_Back(g)) {
            // Bounded by the list's size too, in case Multip is larger than the number of
            // operators held.
            for (int i = 0; i < g.Multip && i < int(g.SymOp.size()); ++i)
                rt::write(u, "(A)", "GENR " + odx::Operator_To_Text(g.SymOp[std::size_t(i)]));
        } else {
            rt::write(u, "(A,A)", "SPACEG ", pad(g.SPG_Symb, 20));
        }
    }
    Write_Atom_Lines(u);
    Write_Bond_Lines(u);
    Write_Magnetic_Lines(u);
    Write_Poly_Lines(u);
    // The old file is replaced at the close, so its result must be checked: only then is it known
    // whether the new scene is on disk.
    if (const rt::IoResult r = rt::close(u); !r.ok()) {
        Scene_Module_Error = true;
        Scene_Module_Message = "The file " + path + " could not be written whole: " + r.message;
    }
}

}  // namespace kaleidon
