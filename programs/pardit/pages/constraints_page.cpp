// The constraints page: the refinable parameters that share a parameter number, listed
// as groups (a head and its members, each with the multiplier of its own code word) in
// one tree per kind of head parameter; new groups, members added with a factor, factors
// changed, members and groups deleted. Add, Modify and Delete change the code words at
// once; OK numbers every code of the data again.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "control_file/parameter_names.h"
#include "gui/kit.h"
#include "gui/dialogs/kit_fields.h"
#include "gui/core/kit_model.h"
#include "pardit/model/code_words.h"
#include "pardit/pages/page_cells.h"
#include "pardit/pages/pages.h"
#include "pardit/pardit_state.h"
#include "runtime/format.h"
#include "state/atom_records.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"
#include "text/fixed_text.h"

namespace pardit {

using namespace korvane;
using namespace pardit::pages;

namespace {

constexpr int dialog = 129, tab_field = 1443, choice_dialog = 246, choice_list = 1046, factor_field = 1444;
constexpr int max_members = 50;

// The four tabs: page, tree, kind key.
struct Kind_Tab {
    int page, tree;
    const char* key;
};
constexpr std::array<Kind_Tab, 4> kind_tabs{{{279, 1446, "glb"}, {285, 1448, "xl"}, {284, 1447, "par"}, {281, 1445, "nvk"}}};

struct Constraint_Group {
    int number = 0;
    std::string label;
    std::vector<std::string> members;  // member k is members[k - 1], identifier 1000 g + k
};

int phases() { return std::clamp(Run_Flags.Nph, 0, NPHT); }  // a phase count above NPHT would read past Phase_Records
int patterns() { return std::clamp(Run_Flags.NPATT, 0, Max_Phase_Patterns); }  // a pattern count above the table would read past Phase_Pattern_Parameters

// A name, then at the column given (1-based) the word and the factor in "(f12.4)".
std::string make_label(const std::string& name, int column, const char* word, float factor) {
    std::string label = odx::ftext::adjustl(name).substr(0, 20);
    label.resize(static_cast<std::size_t>(column - 1), ' ');
    std::string f;
    (void)rt::format_to(f, "(f12.4)", factor);
    label += word + f;
    label.erase(label.find_last_not_of(' ') + 1);
    return label.substr(0, 50);
}

// The name before "Factor:" of a label.
std::string label_name(const std::string& label) {
    const std::size_t at = label.find("Factor:");
    return odx::ftext::adjustl(at == std::string::npos ? label : label.substr(0, at));
}

float multiplier_of(const std::string& name) {
    const float* c = Parameter_Code(name);
    if (!c) return 1.0f;
    int n = 0;
    float m = 0.0f;
    Split_Code_Word(*c, n, m);
    return m;
}

// The codes of one kind with their names, in the order of the data.
template <class F>
void each_code_of_kind(const std::string& key, F&& f) {
    std::string name;
    if (key == "glb") {
        for (int p = 1; p <= patterns(); ++p)
            for (int s = 1; s <= Max_Global_Parameters; ++s) {
                const float c = Pattern_Records[static_cast<std::size_t>(p - 1)].Global_Codes[static_cast<std::size_t>(s - 1)];
                if (c != 0.0f) f(c);
            }
    } else if (key == "xl") {
        int first = 0;
        for (int k = 1; k <= phases(); ++k) {
            const int nat = std::max(Phase_Records[static_cast<std::size_t>(k - 1)].Nat, 0);
            for (int a = first; a < std::min(first + nat, NATS); ++a)  // more atoms than NATS would read past Atom_Records
                for (float c : Atom_Records[static_cast<std::size_t>(a)].Atom_Code_Table)
                    if (c != 0.0f) f(c);
            first += nat;
        }
    } else if (key == "par") {
        for (int p = 1; p <= patterns(); ++p)
            for (int k = 1; k <= phases(); ++k)
                for (float c : Phase_Pattern_Parameters[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(p - 1)].Code)
                    if (c != 0.0f) f(c);
    } else {
        for (int k = 1; k <= phases(); ++k)
            for (const Propagation_Vector& v : Phase_Records[static_cast<std::size_t>(k - 1)].Propagation_Vectors)
                for (int i = 0; i < 3; ++i)
                    if (v.Code[i] != 0.0f) f(v.Code[i]);
    }
}

// Every code of the data with its name: phase-and-pattern and global codes of each
// pattern, then the atom codes and vector components of each phase.
template <class F>
void each_named_code(F&& f) {
    std::string name;
    for (int p = 1; p <= patterns(); ++p) {
        for (int k = 1; k <= phases(); ++k) {
            const auto& slots = Phase_Pattern_Parameters[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(p - 1)].Code;
            for (int s = 1; s <= N_Phase_Slots; ++s)
                if (slots[static_cast<std::size_t>(s - 1)] != 0.0f) {
                    Profile_Parameter_Name(k, s, p, name);
                    f(slots[static_cast<std::size_t>(s - 1)], name);
                }
        }
        const auto& g = Pattern_Records[static_cast<std::size_t>(p - 1)].Global_Codes;
        for (int s = 1; s <= Max_Global_Parameters; ++s)
            if (g[static_cast<std::size_t>(s - 1)] != 0.0f) {
                Global_Parameter_Name(s, p, name);
                f(g[static_cast<std::size_t>(s - 1)], name);
            }
    }
    int first = 0;
    for (int k = 1; k <= phases(); ++k) {
        const Phase_Record& r = Phase_Records[static_cast<std::size_t>(k - 1)];
        const int nat = std::max(r.Nat, 0);
        for (int a = first; a < std::min(first + nat, NATS); ++a)  // more atoms than NATS would read past Atom_Records
            for (int s = 1; s <= N_Atom_Columns; ++s) {
                const float c = Atom_Records[static_cast<std::size_t>(a)].Atom_Code_Table[static_cast<std::size_t>(s - 1)];
                if (c != 0.0f) {
                    Atom_Parameter_Name(a + 1, s, k, name);
                    f(c, name);
                }
            }
        first += nat;
        for (std::size_t v = 0; v < r.Propagation_Vectors.size(); ++v)
            for (int i = 0; i < 3; ++i)
                if (r.Propagation_Vectors[v].Code[i] != 0.0f) {
                    Kvector_Parameter_Name(k, static_cast<int>(v) + 1, i + 1, name, 20);
                    name = std::string(odx::ftext::trim_right(name));
                    f(r.Propagation_Vectors[v].Code[i], name);
                }
    }
}

int number_of(float c) {
    int n = 0;
    float m = 0.0f;
    Split_Code_Word(c, n, m);
    return n;
}

// The members of the group whose head carries number n: every other code of the data
// with that number, in the order of the data.
std::vector<std::string> Fill_Group_Members(const std::string& /*key*/, int /*group*/, int n) {
    std::vector<std::string> out;
    const std::string head = Parameter_Name(n);
    each_named_code([&](float c, const std::string& name) {
        if (number_of(c) != n || odx::ftext::adjustl(name) == head ||
            out.size() >= static_cast<std::size_t>(max_members))
            return;
        int k = 0;
        float m = 0.0f;
        Split_Code_Word(c, k, m);
        out.push_back(make_label(name, 28, "Factor:", m));
    });
    return out;
}

// The groups of one kind: one per shared number met first among the kind's codes.
std::vector<Constraint_Group> Fill_Constraint_Groups(const std::string& key) {
    std::vector<Constraint_Group> groups;
    std::vector<char> marked;
    each_code_of_kind(key, [&](float c) {
        const int shared = Count_Shared_Code_Uses(c);
        if (shared < 1 || (key == "nvk" && shared > max_members)) return;
        int n = 0;
        float m = 0.0f;
        Split_Code_Word(c, n, m);
        if (n < 1) return;
        if (marked.size() <= static_cast<std::size_t>(n)) marked.resize(static_cast<std::size_t>(n) + 1, 0);
        if (marked[static_cast<std::size_t>(n)]) return;
        Constraint_Group g;
        g.number = static_cast<int>(groups.size()) + 1;
        g.label = make_label(Parameter_Name(n), 30, "Factor:", m);
        g.members = Fill_Group_Members(key, g.number, n);
        groups.push_back(std::move(g));
        marked[static_cast<std::size_t>(n)] = 1;
    });
    return groups;
}

const std::vector<std::string>& names_of(const std::string& key) {
    if (key == "glb") return Refinable_Global_Names;
    if (key == "xl") return Refinable_Atom_Names;
    if (key == "par") return Refinable_Phase_Pattern_Names;
    return Refinable_Kvector_Names;
}

void fill_tree(const Kind_Tab& t, const std::vector<Constraint_Group>& groups) {
    gui::WDialogSelect(t.page);
    gui::WDialogClearField(t.tree);
    for (const Constraint_Group& g : groups) {
        gui::WDialogTreeAdd(t.tree, g.number, 0, g.label);
        for (std::size_t k = 0; k < g.members.size(); ++k)
            gui::WDialogTreeAdd(t.tree, 1000 * g.number + static_cast<int>(k) + 1, g.number, g.members[k]);
    }
    gui::WDialogSelect(dialog);
}

// The choice of a parameter and a factor (dialog 246). first: the entry selected at the
// start (0 the first); locked: the list cannot be changed. False on Cancel.
bool choose_parameter(const std::vector<std::string>& names, int first, bool locked, float factor, std::string& name, float& chosen) {
    const Message_Kind_On field_changes(gui::FieldChanged);
    gui::WDialogLoad(choice_dialog);
    gui::WDialogPutMenu(choice_list, names.empty() ? std::vector<std::string>{std::string(20, ' ')} : names);
    if (first > 0) gui::WDialogPutOption(choice_list, first);
    if (locked) gui::WDialogFieldState(choice_list, gui::FieldDisabled);
    gui::WDialogPutReal(factor_field, factor, "(f10.4)");
    gui::WDialogShow(gui::SemiModeless);
    bool ok = false;
    for (;;) {
        Next_Dialog_Event();
        const Dialog_Event_Record e = Dialog_Event;
        gui::WDialogSelect(choice_dialog);
        if (e.kind == gui::FieldChanged && e.dialog == choice_dialog && e.first == choice_list) {
            int option = 0;
            std::string text;
            gui::WDialogGetMenu(choice_list, option, text);
            gui::WDialogPutReal(factor_field, multiplier_of(text), "(f10.4)");
            continue;
        }
        if (e.kind != gui::PushButton || (e.dialog != choice_dialog && e.dialog != 0)) continue;
        if (e.first == 2) break;
        if (e.first != 1) continue;
        int option = 0;
        gui::WDialogGetMenu(choice_list, option, name);
        double f = factor;
        gui::WDialogGetReal(factor_field, f);
        chosen = static_cast<float>(f);
        ok = true;
        break;
    }
    Unload_Page(choice_dialog);
    gui::WDialogSelect(dialog);
    return ok;
}

bool expanded(int page, int tree, int item) {
    auto d = gui::model().dialogs.find(page);
    if (d == gui::model().dialogs.end()) return false;
    const gui::Field_State* f = d->second.field(tree);
    if (!f) return false;
    for (const auto& n : f->nodes)
        if (n.id == item) return n.expanded;
    return false;
}

std::string item_text(const std::vector<Constraint_Group>& groups, int id) {
    const int g = id > 1000 ? id / 1000 : id, k = id > 1000 ? id % 1000 : 0;
    if (g < 1 || g > static_cast<int>(groups.size())) return {};  // a group number outside the groups would read past them
    const Constraint_Group& grp = groups[static_cast<std::size_t>(g - 1)];
    if (k == 0) return grp.label;
    return k <= static_cast<int>(grp.members.size()) ? grp.members[static_cast<std::size_t>(k - 1)] : std::string();  // a member past the group would read past its members
}

int tree_selection(const Kind_Tab& t) {
    int selected = 0;
    gui::WDialogSelect(t.page);
    gui::WDialogGetTreeSelected(t.tree, selected);
    gui::WDialogSelect(dialog);
    return selected;
}

// New Constraint Relation: a group headed by the chosen parameter, its factor in the
// label; no code word changes until members are added.
bool New_Constraint_Group(const Kind_Tab& t, int refinable, std::vector<Constraint_Group>& list) {
    const std::vector<std::string>& names = names_of(t.key);
    if (static_cast<int>(list.size()) >= refinable) {
        Show_Error_Box("Exceed limits on List Constraints");
        return false;
    }
    std::string name;
    float factor = 1.0f;
    if (!choose_parameter(names, 0, false, names.empty() ? 1.0f : multiplier_of(names.front()), name, factor)) return false;  // front() of no names is undefined
    Constraint_Group g;
    g.number = static_cast<int>(list.size()) + 1;
    g.label = make_label(name, list.size() > 999 ? 28 : 30, "Factor: ", factor);
    gui::WDialogSetTab(tab_field, t.page);
    gui::WDialogSelect(t.page);
    gui::WDialogTreeAdd(t.tree, g.number, 0, g.label);
    gui::WDialogSelect(dialog);
    list.push_back(std::move(g));
    return true;
}

// Modify Constraint: the factor of the selected head or member, its parameter number kept.
bool Modify_Constraint_Factor(const Kind_Tab& t, std::vector<Constraint_Group>& list) {
    const std::vector<std::string>& names = names_of(t.key);
    const int selected = tree_selection(t);
    if (selected <= 0) return false;
    const std::string text = item_text(list, selected);
    if (text.empty()) return false;
    const std::string name = label_name(text);
    float* code = Parameter_Code(name);
    int n = 0;
    float m = 0.0f;
    if (code) {
        Split_Code_Word(*code, n, m);
    } else {
        const std::size_t at = text.find("Factor:");
        if (at != std::string::npos) m = std::strtof(text.c_str() + at + 7, nullptr);
    }
    int first = 0;
    for (std::size_t k = 0; k < names.size() && !first; ++k)
        if (!odx::ftext::adjustl(names[k]).empty() &&
            text.find(odx::ftext::adjustl(names[k])) != std::string::npos)
            first = static_cast<int>(k) + 1;
    std::string ignored;
    float factor = m;
    if (!choose_parameter(names, first, true, m, ignored, factor)) return false;
    const bool member = selected > 1000;
    const std::string label = make_label(name, member ? 28 : 30, "Factor: ", factor);
    Constraint_Group& g = list[static_cast<std::size_t>((member ? selected / 1000 : selected) - 1)];
    if (member) g.members[static_cast<std::size_t>(selected % 1000 - 1)] = label;
    else g.label = label;
    gui::WDialogSelect(t.page);
    gui::WDialogTreeText(t.tree, selected, label);
    gui::WDialogSelect(dialog);
    if (code) *code = Make_Code_Word(n, factor);
    return true;
}

// Add Constraint: the chosen parameter tied to the selected group's head with its factor.
bool Add_Constraint_Member(const Kind_Tab& t, std::vector<Constraint_Group>& list) {
    const std::vector<std::string>& names = names_of(t.key);
    const int selected = tree_selection(t);
    const int g = selected > 1000 ? selected / 1000 : selected;
    if (g < 1 || g > static_cast<int>(list.size())) {  // a group number outside the list would read past it
        Show_Error_Box("Not found the Parent");
        return false;
    }
    Constraint_Group& grp = list[static_cast<std::size_t>(g - 1)];
    const float* head = Parameter_Code(label_name(grp.label));
    int n_head = 0;
    float m_head = 0.0f;
    if (head) Split_Code_Word(*head, n_head, m_head);
    std::string name;
    float factor = 1.0f;
    if (!choose_parameter(names, 0, false, names.empty() ? 1.0f : multiplier_of(names.front()), name, factor)) return false;  // front() of no names is undefined
    if (static_cast<int>(grp.members.size()) >= max_members) {
        Show_Error_Box("Exceed limits on List Constraints");
        return false;
    }
    grp.members.push_back(make_label(name, 28, "Factor: ", factor));
    const int k = static_cast<int>(grp.members.size());
    gui::WDialogSelect(t.page);
    gui::WDialogTreeAdd(t.tree, 1000 * g + k, g, grp.members.back());
    gui::WDialogSelect(dialog);
    if (float* c = Parameter_Code(name)) *c = Make_Code_Word(n_head, factor);
    return true;
}

// Delete Constraint: the selected member (or the whole group) untied; its code becomes a
// parameter of its own.
bool Delete_Constraint_Entry(const Kind_Tab& t, std::vector<Constraint_Group>& list) {
    const int selected = tree_selection(t);
    const int g = selected > 1000 ? selected / 1000 : selected, k = selected > 1000 ? selected % 1000 : 0;
    if (g < 1 || g > static_cast<int>(list.size())) {  // a group number outside the list would read past it
        Show_Error_Box("Not found the Parent");
        return false;
    }
    const bool was_expanded = expanded(t.page, t.tree, g);
    if (float* c = Parameter_Code(label_name(item_text(list, selected)))) *c = 1.0f;
    Constraint_Group& grp = list[static_cast<std::size_t>(g - 1)];
    if (k > 0 && grp.members.size() >= 2) {
        if (k <= static_cast<int>(grp.members.size())) grp.members.erase(grp.members.begin() + (k - 1));  // a member number past the group would erase past its members
    } else {
        list.erase(list.begin() + (g - 1));
        for (std::size_t j = 0; j < list.size(); ++j) list[j].number = static_cast<int>(j) + 1;
    }
    fill_tree(t, list);
    if (k > 0 && g <= static_cast<int>(list.size()) && was_expanded) {
        gui::WDialogSelect(t.page);
        gui::WDialogTreeExpand(t.tree, g, true);
        gui::WDialogSelect(dialog);
    }
    return true;
}

}  // namespace

void Dialog_Constraints() {
    Load_Page_Resources();
    // The numbering of the save, so that every shared number is one constraint. The
    // names that the file gave its limited parameters come back when nothing changed.
    const std::vector<std::string> file_names = NAMPAR.data;
    const int refinable = Number_And_Name_Parameters();
    if (refinable < 1) {
        NAMPAR.data = file_names;
        Show_Error_Box("Nor refinable parameters were found!");
        return;
    }
    bool modified = false;
    for (const Kind_Tab& t : kind_tabs) Count_Refinable_Parameters(t.key);
    std::array<std::vector<Constraint_Group>, 4> groups;
    for (std::size_t k = 0; k < kind_tabs.size(); ++k) groups[k] = Fill_Constraint_Groups(kind_tabs[k].key);

    gui::WDialogLoad(dialog);
    bool vectors = false;
    for (int k = 1; k <= phases(); ++k) vectors = vectors || Phase_Records[static_cast<std::size_t>(k - 1)].Nvk > 0;
    for (std::size_t k = 0; k < kind_tabs.size(); ++k) fill_tree(kind_tabs[k], groups[k]);
    if (!vectors) {
        gui::WDialogSelect(dialog);
        gui::WDialogTabState(tab_field, kind_tabs[3].page, gui::FieldDisabled);
        gui::WDialogSelect(kind_tabs[3].page);
        gui::WDialogFieldState(kind_tabs[3].tree, gui::FieldDisabled);
    }
    gui::WDialogSelect(dialog);
    gui::WDialogShow(gui::SemiModeless);

    for (;;) {
        Next_Dialog_Event();
        const Dialog_Event_Record e = Dialog_Event;
        gui::WDialogSelect(dialog);
        if (e.kind != gui::PushButton) continue;
        if (e.first == 1 || e.first == 2) {
            if (e.first == 1 && modified) Number_And_Name_Parameters();
            break;
        }
        if (e.first == 9) {
            Show_Help("dialog_constraints.htm");
            continue;
        }
        int page = 0;
        gui::WDialogGetTab(tab_field, page);
        std::size_t tab = kind_tabs.size();
        for (std::size_t k = 0; k < kind_tabs.size(); ++k)
            if (kind_tabs[k].page == page) tab = k;
        if (tab == kind_tabs.size()) continue;
        const Kind_Tab& t = kind_tabs[tab];
        std::vector<Constraint_Group>& list = groups[tab];

        if (e.first == 1449) modified = New_Constraint_Group(t, refinable, list) || modified;
        else if (e.first == 1453) modified = Modify_Constraint_Factor(t, list) || modified;
        else if (e.first == 1454) modified = Add_Constraint_Member(t, list) || modified;
        else if (e.first == 1455) modified = Delete_Constraint_Entry(t, list) || modified;
    }
    if (!modified) NAMPAR.data = file_names;
    Unload_Page(dialog);
    Release_Parameter_Name_Lists();
}

}  // namespace pardit
