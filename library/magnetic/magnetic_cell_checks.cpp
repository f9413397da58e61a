/*
 * Translates a magnetic space group record into the propagation-vector description, writing the
 * whole group as one plain operator list. The output is reset first, then the mode decides which
 * prerequisite the group must meet, and only after that are header fields, counts and operators
 * filled in. Errors are reported through shared state instead of a return value, so callers have
 * to look at the magnetic-symmetry error after the call.
 */
#include "magnetic/magnetic_cell_checks.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "geometry3d/vec3_types.h"
#include "magnetic/magnetic_group_identity.h"
#include "text/string_utilities.h"
#include "text/transformation_text.h"

namespace odx {

namespace {

// An empty text counts as blank; a tab does not.
bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// The moment part in u,v,w form: "mx,-my,mz" gives "u,-v,w, 0.0" (every m
// dropped, x y z to u v w, blanks removed, cut to 40).
std::string moment_text_to_uvw(std::string_view text) {
    std::string work(text.substr(0, std::min<std::size_t>(text.size(), 132)));
    const std::size_t end = work.find_last_not_of(' ');
    work.resize(end == std::string::npos ? 0 : end + 1);
    // Each 'm' becomes a blank here and disappears with the other blanks in the erase below. Only
    // lower-case letters are converted.
    for (char& c : work)
        if (c == 'm') c = ' ';
    for (char& c : work) {
        if (c == 'x') c = 'u';
        else if (c == 'y') c = 'v';
        else if (c == 'z') c = 'w';
    }
    work.erase(std::remove(work.begin(), work.end(), ' '), work.end());
    // Appended after the blanks are erased, so the blank inside the suffix survives; an empty
    // input gives just ", 0.0".
    work += ", 0.0";
    return Cut_Text(work, 40);
}

}  // namespace

void Magnetic_Symmetry_From_Magnetic_Group(const Magnetic_Space_Group_Type& group, std::string_view mode,
                                           Magnetic_Symmetry_Type& record) {
    record = Magnetic_Symmetry_Type{};
    Init_Magnetic_Symmetry(record);

    // The parent route: a named parent and a transformation that reads.
    bool parent_route = (group.Parent_Number >= 1 || !blank(group.Parent_Symbol)) && !blank(group.Transform_From_Parent);
    if (parent_route) {
        // Matrix and origin are discarded, since the call only tests whether the text can be read.
        // The outcome arrives in the shared String_Error_Flag, so it must be checked before
        // another text routine runs.
        Mat3 matrix{};
        Vec3 origin{};
        Setting_From_String(group.Transform_From_Parent, matrix, origin, "abc;");
        parent_route = !String_Error_Flag;
    }

    // Only the first two characters count, so "MC cell" acts as "mc".
    std::string m(mode.substr(0, std::min<std::size_t>(mode.size(), 2)));
    for (char& c : m) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool cc = m == "cc";
    if (m == "mc") {
        if (!group.Magnetic_Cell) {
            Set_Magnetic_Symmetry_Error(
                " The magnetic cell in the Magnetic_Space_Group_Type is not provided! Use mode CC!");
            return;
        }
    } else if (cc) {
        if (!parent_route) {
            Set_Magnetic_Symmetry_Error(
                " This option is available only if the parent group and the transformation has ben provided! "
                "Use mode MC!");
            return;
        }
    } else {
        return;
    }

    record.Model_Name = cc ? Cut_Text("Using the crystal cell and k-vectors ", 31) : "Using the magnetic cell";
    record.Moment_Frame = "Crystal_Frame";
    Copy_Magnetic_Group_Identity(group, record);
    // In mode CC the letter is the first character of the parent symbol, "P" for "Pnma". A parent
    // given by number alone may have an empty symbol; the length check then yields an empty
    // letter.
    record.Lattice_Letter = cc ? Cut_Text(group.Parent_Symbol.substr(0, std::min<std::size_t>(1, group.Parent_Symbol.size())), 1)
                               : std::string("P");
    record.Irrep_Count = 0;
    record.Magnetic_Matrix_Count = 1;
    record.Centric_Code = 1;
    record.Magnetic_Centric_Code = 1;
    record.Propagation_Vector_Count = 1;
    record.Propagation_Vectors = {};
    record.Centring_Count = 1;
    record.Centring_Vectors = {};
    // No operators are factored out into centrings, so the reduced count equals the full
    // multiplicity.
    record.Reduced_Operator_Count = group.Multip;
    record.Multip = group.Multip;

    // A negative multiplicity is clamped to zero; cast directly, it would become an enormous size.
    const std::size_t n = static_cast<std::size_t>(std::max(group.Multip, 0));
    record.Operator_Texts.assign(n, std::string());
    record.Magnetic_Operator_Texts.assign(n, std::vector<std::string>(1));
    record.Magnetic_Operators.assign(n, std::vector<Moment_Operator_Type>(1));
    // Copied whole, so its length follows the group's array and may differ from n.
    record.Operators = group.Operators;
    // A group holding fewer entries than its multiplicity leaves the rest at
    // their defaults (blank texts, default operators): reading rows the group does not
    // hold would run past its arrays.
    for (std::size_t i = 0; i < n; ++i) {
        if (i < group.Operator_Texts.size()) record.Operator_Texts[i] = group.Operator_Texts[i];
        if (i < group.Magnetic_Operators.size()) record.Magnetic_Operators[i][0] = group.Magnetic_Operators[i];
        // Texts in mx,my,mz form are rewritten to u,v,w; others are taken verbatim.
        if (i < group.Magnetic_Operator_Texts.size())
            record.Magnetic_Operator_Texts[i][0] = group.Moment_Text_Mxyz ? moment_text_to_uvw(group.Magnetic_Operator_Texts[i])
                                                                          : group.Magnetic_Operator_Texts[i];
    }
}

}  // namespace odx
