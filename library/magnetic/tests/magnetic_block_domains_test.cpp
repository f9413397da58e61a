// Magnetic S-domains of a magnetic-structure block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "magnetic/magnetic_structure_block.h"

using namespace odx;

namespace {

// Reads one block and returns the domain record; symmetry and atoms are dropped. With pass false
// the reader gets a null pointer, and the record comes back as the clearing left it.
Magnetic_Domain_Type read_domains(std::vector<std::string> body, bool pass = true) {
    body.insert(body.begin(), "mag_structure");
    body.push_back("end_mag");
    File_Lines_Type f;
    f.N_Lines = static_cast<int>(body.size());
    f.Line = body;
    Magnetic_Symmetry_Type sym;
    Magnetic_Atom_List_Type atoms;
    Magnetic_Domain_Type d;
    // A new record already holds one identity domain. Clearing it first lets a test tell an
    // untouched record (count 0) from one the reader set to its default (count 1).
    Clear_Magnetic_Domains(d);
    int first = 0, last = 0;
    Read_Magnetic_Structure_Block(f, first, last, sym, atoms, nullptr, pass ? &d : nullptr);
    return d;
}

// The matrices expected for "u,v,w" and "-u,-v,-w".
const Mat3i identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
const Mat3i inversion{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};

}  // namespace

TEST(MagneticBlockDomains, EmptiedWhenNoBlockIsFound) {
    // The domains are an output: emptied on entry, they hold no domain at all when there is
    // no block (or the bounds are crossed), nothing of an earlier read.
    struct Case {
        std::vector<std::string> lines;
        int first, last;
    };
    // In turn: no opening line, no closing line, a closing line without an opening one, and a
    // complete block whose first bound 2 lies beyond its last bound 1.
    const std::vector<Case> cases = {{{"title", "magdom -u,-v,-w,0 : 0.4"}, 0, 0},
                                     {{"mag_structure", "magcent"}, 0, 0},
                                     {{"x", "end_mag"}, 0, 0},
                                     {{"mag_structure", "end_mag"}, 2, 1}};
    for (std::size_t c = 0; c < cases.size(); ++c) {
        File_Lines_Type f;
        f.N_Lines = static_cast<int>(cases[c].lines.size());
        f.Line = cases[c].lines;
        Magnetic_Symmetry_Type sym;
        Magnetic_Atom_List_Type atoms;
        Magnetic_Domain_Type d;
        // Filled with two domains beforehand, so that values surviving the call would be noticed.
        d.Domain_Count = 2;
        d.Domain_Matrices[1] = inversion;
        d.Populations[0][0] = 0.3f;
        d.Populations[1][0] = 0.7f;
        int first = cases[c].first, last = cases[c].last;
        Read_Magnetic_Structure_Block(f, first, last, sym, atoms, nullptr, &d);
        EXPECT_TRUE(Magnetic_Symmetry_Error_Flag) << c;
        // The count is 0, not the default 1: the identity domain is set only once a block has been
        // found.
        EXPECT_EQ(d.Domain_Count, 0) << c;
        EXPECT_EQ(d.Domain_Matrices[0], Mat3i{}) << c;
        EXPECT_EQ(d.Domain_Matrices[1], Mat3i{}) << c;
        EXPECT_FLOAT_EQ(d.Populations[0][0], 0.0f) << c;
        EXPECT_FLOAT_EQ(d.Populations[1][0], 0.0f) << c;
    }
}

TEST(MagneticBlockDomains, DefaultsAndNotPassed) {
    // A block without magdom lines still describes one domain: identity matrix, full population
    // and no label.
    Magnetic_Domain_Type d = read_domains({"magcent"});
    EXPECT_FALSE(Magnetic_Symmetry_Error_Flag);
    EXPECT_EQ(d.Domain_Count, 1);
    EXPECT_EQ(d.Domain_Matrices[0], identity);
    EXPECT_FLOAT_EQ(d.Populations[0][0], 1.0f);
    EXPECT_TRUE(d.Domain_Labels[0][0].empty());
    // Without the record the lines are ignored (the record stays untouched).
    d = read_domains({"magdom -u,-v,-w,0 : 0.4"}, false);
    EXPECT_FALSE(Magnetic_Symmetry_Error_Flag);
    // This 0 comes from the clearing in read_domains, as the reader had no record to set.
    EXPECT_EQ(d.Domain_Count, 0);
    Magnetic_Domain_Type fresh;
    EXPECT_EQ(fresh.Domain_Count, 1);
    EXPECT_EQ(fresh.Domain_Matrices[0], identity);
}

TEST(MagneticBlockDomains, PlainDomains) {
    // The last item before the colon is the chirality, and the population follows the colon.
    // Domains keep the order of their lines, and a comment between them does not end the group.
    Magnetic_Domain_Type d = read_domains({"magdom -u,-v,-w,0 : 0.4", "! comment", "MAGDOM u,v,w,0 : 0.6"});
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    EXPECT_EQ(d.Domain_Count, 2);
    EXPECT_FALSE(d.Chirality);
    EXPECT_FALSE(d.With_Translation);
    EXPECT_EQ(d.Domain_Matrices[0], inversion);
    EXPECT_EQ(d.Domain_Matrices[1], identity);
    EXPECT_FLOAT_EQ(d.Populations[0][0], 0.4f);
    EXPECT_FLOAT_EQ(d.Populations[1][0], 0.6f);
    EXPECT_EQ(d.Domain_Labels[0][0], "magdom01");
    EXPECT_EQ(d.Domain_Labels[1][0], "magdom02");
}

TEST(MagneticBlockDomains, ChiralLabelsRunOn) {
    // Chirality 1 asks for two populations on the line, one for each chiral half. A trailing
    // "twin" on one line sets the flag for the whole record.
    Magnetic_Domain_Type d = read_domains({"magdom u,v,w,1 : 0.3 0.7", "magdom -u,-v,-w,1 : 0.1 0.9 twin"});
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    EXPECT_TRUE(d.Chirality);
    EXPECT_TRUE(d.Twin);
    // The count is of lines, not of chiral halves. Labels number the halves straight through, so
    // domain 2 starts at "magdom03".
    EXPECT_EQ(d.Domain_Count, 2);
    EXPECT_FLOAT_EQ(d.Populations[0][0], 0.3f);
    EXPECT_FLOAT_EQ(d.Populations[0][1], 0.7f);
    EXPECT_EQ(d.Domain_Labels[0][0], "magdom01");
    EXPECT_EQ(d.Domain_Labels[0][1], "magdom02");
    EXPECT_EQ(d.Domain_Labels[1][0], "magdom03");
    EXPECT_EQ(d.Domain_Labels[1][1], "magdom04");
}

TEST(MagneticBlockDomains, TranslatedDomains) {
    // A magdomt line takes an operator in x,y,z, and its fraction 1/2 is stored as the translation
    // 0.5. With no chirality item, one population is enough.
    Magnetic_Domain_Type d = read_domains({"magdomt x,y,z+1/2 : 0.5"});
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    EXPECT_TRUE(d.With_Translation);
    EXPECT_FALSE(d.Chirality);
    EXPECT_EQ(d.Domain_Matrices[0], identity);
    EXPECT_EQ(d.Domain_Translations[0], (Vec3{0.0f, 0.0f, 0.5f}));
    // A fourth item of 1.0 turns chirality on, so two populations follow the colon.
    d = read_domains({"magdomt -x,-y,-z,1.0 : 0.5 0.5"});
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    EXPECT_TRUE(d.Chirality);
    EXPECT_EQ(d.Domain_Matrices[0], inversion);
    EXPECT_FLOAT_EQ(d.Populations[0][1], 0.5f);
}

TEST(MagneticBlockDomains, GroupReadOnceAndFailures) {
    Magnetic_Domain_Type d = read_domains({"magdom u,v,w,0 : 0.5", "magcent", "magdom -u,-v,-w,0 : 0.5"});
    // The magcent line closes the group, so the magdom line after it adds no domain.
    EXPECT_EQ(d.Domain_Count, 1);
    EXPECT_FLOAT_EQ(d.Populations[0][0], 0.5f);
    // The last line of the group decides the chirality.
    d = read_domains({"magdom u,v,w,1 : 0.5 0.5", "magdom u,v,w,0 : 0.5"});
    // One chirality flag serves the whole record, so the 0 on the second line replaces the 1 from
    // the first.
    EXPECT_FALSE(d.Chirality);
    // Three ways to fail with the same message: no colon, one population where chirality 1 needs
    // two, and a population that is not a number.
    for (const std::string bad : {"magdom u,v,w,0 0.5", "magdom u,v,w,1 : 0.5", "magdom u,v,w,0 : x"}) {
        read_domains({bad});
        EXPECT_TRUE(Magnetic_Symmetry_Error_Flag) << bad;
        EXPECT_EQ(Magnetic_Symmetry_Error_Message, " Error reading magnetic S-domains") << bad;
    }
    // One line more than the 24 domains allowed, each of them valid on its own.
    std::vector<std::string> many(25, "magdom u,v,w,0 : 0.04");
    read_domains(many);
    EXPECT_TRUE(Magnetic_Symmetry_Error_Flag);
    many.resize(24);
    // Exactly 24 lines are accepted. Their populations add up to 24 x 0.04 = 0.96, so the read
    // does not require a sum of one.
    d = read_domains(many);
    EXPECT_FALSE(Magnetic_Symmetry_Error_Flag);
    EXPECT_EQ(d.Domain_Count, 24);
    EXPECT_EQ(d.Domain_Labels[23][0], "magdom24");
}
