/*
 * Reads a complete PWD numor file into one record and lists such records as text. The reader
 * checks the block layout, locates the blocks and then takes them one kind at a time. The block
 * readers for real and integer data leave their results in shared Block_ variables, so each result
 * has to be copied into its group before the next block is read. The listing goes by the
 * instrument code in the record and has sections for PWD and PWB.
 */
#include "numors/full_numor.h"

#include <array>

#include "math/comparisons.h"
#include "numors/numor_blocks.h"
#include "numors/numor_records.h"
#include "numors/powder_numor_readers.h"
#include "runtime/format.h"
#include "text/fixed_text.h"

namespace odx {

using numor_detail::sub;

namespace {

// Item i of a text whose entries are separated by tabs: the part before the first tab
// (empty without one); the text keeps what follows.
std::string next_item(std::string& t) {
    // The text is consumed from the front, so repeated calls walk through the entries:
    // "a:1<tab>b:2<tab>" gives "a:1", then "b:2", then empty items. Two tabs in a row give an
    // empty item and keep the later entries in their places.
    const auto p = t.find('\t');
    if (p == std::string::npos) {
        t.clear();
        return {};
    }
    std::string item = t.substr(0, p);
    t = t.substr(p + 1);
    return item;
}

// Copies the F block read last, so it must be called straight after Read_Numor_F_Block. Names and
// values are both brought to n entries, which lets them be paired by index.
template <class T>
void fill_f_group(Numor_Parameter_Group<T>& g) {
    const int n = Block_Real_Count;
    g.n = n;
    g.names.assign(static_cast<std::size_t>(n), std::string());
    std::size_t k = 0;
    for (int line = 2; line <= Block_Text_Count && k < g.names.size(); ++line) {
        const std::string& text = Block_Text[static_cast<std::size_t>(line) - 1];
        for (int w = 0; w < 5 && k < g.names.size(); ++w) g.names[k++] = ftext::trimmed(sub(text, 16 * w + 1, 16 * w + 16));
    }
    g.values.assign(Block_Reals.begin(), Block_Reals.end());
    g.values.resize(static_cast<std::size_t>(n), 0.0f);
}

}  // namespace

// The record is emptied first, so after a failure it holds nothing of an earlier numor. An empty
// block leaves its fields or group in that initial state.
void Read_Numor_PWD_Full(const std::string& filename, Full_Numor_Type& record) {
    record = Full_Numor_Type{};
    std::vector<std::string> lines;
    if (!Open_Numor_File(filename, "PWD", lines, "numor")) return;
    const int nl = static_cast<int>(lines.size());
    // The steps below ask for fixed block numbers: one R, two A, six F and one J block. A file
    // with other block counts is turned away before any block is located.
    if (!Vectors_Equal_I(Numor_Block_Counts, std::array<int, 7>{1, 2, 1, 6, 0, 1, 0}, 7)) {
        Set_Numor_Error("This numor: " + ftext::trimmed(filename) + " does not correspond with PWD Format");
        return;
    }
    Locate_Numor_Blocks(lines, nl);
    int third = 0;
    Read_Numor_R_Block(lines, Block_First(Block_R, 1), Block_Last(Block_R, 1), record.numor, third);
    std::string t;
    int c = 0;
    Read_Numor_A_Block(lines, Block_First(Block_A, 1), Block_Last(Block_A, 1), c, t, 1024);
    // The first text block has fixed columns: 1 to 4 the instrument, 5 to 14 the experiment name
    // and 15 to 32 the date.
    if (c >= 1) {
        record.instrument = ftext::fit(sub(t, 1, 4), 4);
        record.experiment_name = ftext::fit(sub(t, 5, 14), 10);
        record.date = ftext::fit(sub(t, 15, 32), 20);
    }
    Read_Numor_A_Block(lines, Block_First(Block_A, 2), Block_Last(Block_A, 2), c, t, 1024);
    auto& info = record.groups.sample_information;
    // Up to 80 characters are a plain title without entries. The four usual names are still set
    // up, but only the first gets a value.
    if (c >= 1 && c <= 80) {
        info.n = 4;
        info.names = {"Name", "Local Contact", "Experimentalist", "Proposal Number"};
        info.values.assign(4, std::string());
        record.title = ftext::fit(t, 80);
        info.values[0] = ftext::fit(t, Numor_Parameter_Text_Width);
    } else if (c > 80) {
        // As many entries as the file's convention gives: c / 80 + mod(c, 80).
        info.n = c / 80 + c % 80;
        info.names.assign(static_cast<std::size_t>(info.n), std::string());
        info.values.assign(static_cast<std::size_t>(info.n), std::string());
        // The number of entries comes from the length alone and can exceed those present: 512
        // characters give 6 + 32 = 38. Once the tabs run out, next_item returns empty text and the
        // rest stay blank.
        std::string rest = t;
        for (std::size_t i = 0; i < info.names.size(); ++i) {
            const std::string item = next_item(rest);
            // Only the first colon separates, so "Start:10:30" gives the name "Start" and the
            // value "10:30". An item without a colon is kept as a value with no name.
            const auto colon = item.find(':');
            if (colon == std::string::npos) {
                info.values[i] = ftext::fit(item, Numor_Parameter_Text_Width);
            } else {
                info.names[i] = ftext::fit(item.substr(0, colon), Numor_Parameter_Name_Width);
                info.values[i] = ftext::fit(item.substr(colon + 1), Numor_Parameter_Text_Width);
            }
        }
    }
    // The six F blocks fill groups 2 to 7 in file order.
    Numor_Parameter_Groups& all = record.groups;
    // The order of these pointers ties each block to its group: block k goes to entry k - 1.
    Numor_Parameter_Group<float>* f_groups[6] = {&all.group<2>(), &all.group<3>(), &all.group<4>(),
                                                 &all.group<5>(), &all.group<6>(), &all.group<7>()};
    for (int k = 1; k <= 6; ++k) {
        Read_Numor_F_Block(lines, Block_First(Block_F, k), Block_Last(Block_F, k));
        if (Block_Real_Count >= 1) fill_f_group(*f_groups[k - 1]);
    }
    Read_Numor_J_Block(lines, Block_First(Block_J, 1), Block_Last(Block_J, 1));
    if (Block_Integer_Count >= 1) {
        // One name stands for the whole list of counts, unlike the F groups, where each value has
        // its own.
        auto& g = record.groups.counts_information;
        g.n = Block_Integer_Count;
        g.names = {" N. of Counts"};
        g.values = Block_Integers;
    }
}

void Write_Numor_Info(const Numor_Info_Type& record, std::optional<int> channel) {
    const int u = channel.value_or(6);
    // Trims the name before adding the colon, so that blanks filling up a name do not push it away
    // from its value.
    auto entry = [](const std::string& name) { return ftext::trimmed(name) + ": "; };
    rt::write(u, "(a)", "#### Numor Information ####");
    rt::write(u, "(a,i6.6)", "Numor: ", record.numor);
    rt::write(u, "(a,t50,a)", "Instrument: " + ftext::trimmed(record.instrument), "Date: " + ftext::trimmed(record.date));
    rt::write(u, "(a)", "Experimental Name: " + ftext::trimmed(record.experiment_name));
    rt::write(u, "(a)", " ");
    rt::write(u, "(a)", "#---- Sample Information ----#");
    const auto& info = record.groups.sample_information;
    // n is checked against both lists because either may be shorter than the stated number.
    // Entries without a name are written here, unlike in the sections below.
    for (int i = 0; i < info.n && i < static_cast<int>(info.names.size()) && i < static_cast<int>(info.values.size()); ++i)
        rt::write(u, "(a)", entry(info.names[static_cast<std::size_t>(i)]) +
                                ftext::trimmed(info.values[static_cast<std::size_t>(i)]));
    rt::write(u, "(a)", " ");

    const std::string code = ftext::trimmed(record.instrument);
    // Decides whether entry i can be listed: it needs a place in both lists and a name that is not
    // blank. Values without a name are passed over silently.
    auto named = [](const auto& g, int i) {
        return i < static_cast<int>(g.names.size()) && i < static_cast<int>(g.values.size()) &&
               !ftext::is_blank(g.names[static_cast<std::size_t>(i)]);
    };
    // The code was trimmed above, so blanks after it do not matter. A record with any code other
    // than PWD or PWB ends after the sample information.
    if (code == "PWD") {
        const std::pair<const char*, const Numor_Parameter_Group<float>*> sections[6] = {
            {"#---- Diffractometer Optics and Reactor Parameters ----#", &record.groups.optics_reactor},
            {"#---- Monochromator Motor Parameters ----#", &record.groups.monochromator_motors},
            {"#---- Diffractometer Motor Parameters ----#", &record.groups.diffractometer_motors},
            {"#---- Detector and DAS Parameters ----#", &record.groups.detector_das},
            {"#---- Data Acquisition Parameters ----#", &record.groups.acquisition_parameters},
            {"#---- Sample Status ----#", &record.groups.sample_status}};
        for (const auto& [heading, g] : sections) {
            rt::write(u, "(a)", heading);
            for (int i = 0; i < g->n; ++i)
                if (named(*g, i))
                    rt::write(u, "(a,g15.8)", entry(g->names[static_cast<std::size_t>(i)]),
                              g->values[static_cast<std::size_t>(i)]);
            rt::write(u, "(a)", " ");
        }
        rt::write(u, "(a)", "#---- Counts Information ----#");
        // For PWD the number of counts is written, not the counts themselves, next to the single
        // name of the group.
        const auto& c = record.groups.counts_information;
        // names[0] of an empty list would read past it
        if (!c.names.empty()) rt::write(u, "(a,i8)", entry(c.names[0]), c.n);
        rt::write(u, "(a)", " ");
    } else if (code == "PWB") {
        rt::write(u, "(a)", "#---- Data Acquisition Flags ----#");
        const auto& f = record.groups.acquisition_flags;
        for (int i = 0; i < f.n; ++i)
            if (named(f, i))
                rt::write(u, "(a,i6)", entry(f.names[static_cast<std::size_t>(i)]), f.values[static_cast<std::size_t>(i)]);
        rt::write(u, "(a)", " ");
        rt::write(u, "(a)", "#---- Data Acquisition Parameters ----#");
        const auto& p = record.groups.acquisition_parameters;
        for (int i = 0; i < p.n; ++i)
            if (named(p, i))
                rt::write(u, "(a,g15.4)", entry(p.names[static_cast<std::size_t>(i)]),
                          p.values[static_cast<std::size_t>(i)]);
        rt::write(u, "(a)", " ");
        rt::write(u, "(a)", "#---- Counts Information ----#");
        // Counts, time in minutes (from milliseconds) and the third value in thousandths;
        // entries the list lacks are not written.
        const auto& c = record.groups.counts_information;
        const float scale[3] = {1.0f, 1.0f / 60000.0f, 0.001f};
        for (std::size_t i = 0; i < 3; ++i)
            if (i < c.names.size() && i < c.values.size()) {
                // The time is divided by 60000 directly, which avoids the rounding of a stored
                // reciprocal: 90000 gives 1.5 minutes. The first value is written unscaled, and a
                // third value of 2500 gives 2.5.
                const float v = i == 1 ? static_cast<float>(c.values[i]) / 60000.0f
                                       : static_cast<float>(c.values[i]) * scale[i];
                rt::write(u, "(a,g15.4)", entry(c.names[i]), v);
            }
        rt::write(u, "(a)", " ");
    }
}

}  // namespace odx
