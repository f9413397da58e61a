// Hostile operator texts, symbols and generator sets; the labelled lines of the
// space-group listing in their order; centring and centre of every setting.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "runtime/channels.h"
#include "spacegroups/space_groups.h"
#include "spacegroups/spacegroup_tables.h"

using namespace odx;

namespace {

// Sends the listing through unit 78 to a file in the test directory and returns the file's whole
// text. The path and the unit are the same on every call, so two listings cannot be made at once.
std::string listing(const Space_Group_Type& g, bool full) {
    std::string path = ::testing::TempDir() + "/sg_listing_texts.txt";
    rt::open_write(78, path);
    Write_SpaceGroup_Info(g, 78, full);
    // Closed before the file is read, so that text still held by the channel reaches it.
    rt::close(78);
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The line ends are dropped, and a newline at the very end adds no empty last element, so the size
// is the number of lines written.
std::vector<std::string> lines_of(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream is(s);
    std::string l;
    while (std::getline(is, l)) out.push_back(l);
    return out;
}

// Index of the first line at or after `from` that starts with `prefix`, or -1.
int find_line(const std::vector<std::string>& lines, const std::string& prefix, int from = 0) {
    // rfind with start 0 can match at position 0 only, which makes it a test of the line's
    // beginning; the same words further along a line do not count.
    for (int i = from; i < static_cast<int>(lines.size()); ++i)
        if (lines[i].rfind(prefix, 0) == 0) return i;
    return -1;
}

// Uses the same test of the beginning as find_line, but over all lines, so that repeated lines
// such as those of the operators can be counted.
int count_lines(const std::vector<std::string>& lines, const std::string& prefix) {
    int n = 0;
    for (const auto& l : lines)
        if (l.rfind(prefix, 0) == 0) ++n;
    return n;
}

// Looks at the global message of the last library call, so it must run before another call
// replaces it. The message has to hold some text, fit Symmetry_Message_Length and end without
// padding blanks.
void expect_clean_message() {
    EXPECT_FALSE(Symmetry_Error_Message.empty());
    EXPECT_LE(Symmetry_Error_Message.size(), Symmetry_Message_Length);
    EXPECT_NE(Symmetry_Error_Message.back(), ' ');
}

}  // namespace

// Each text is paired with the exact message, leading blank included, so a change of wording in
// the reader shows up here as well as a text that is wrongly accepted.
TEST(BadInput, OperatorTextsThatMustNotBeRead) {
    struct Bad {
        const char* text;
        const char* message;
    } cases[] = {
        // a zero denominator before a letter is no coefficient 1
        {"1/0x,y,z", " The above operator is wrong: 1/0x,y,z"},
        {"x,y,z+1/0", " The above operator is wrong: x,y,z+1/0"},
        // digit strings beyond any integer rotation or any cell
        {"99999999999999999999x,y,z", " The above operator is wrong: 99999999999999999999x,y,z"},
        {"x,y,z+99999999999999999999", " The above operator is wrong: x,y,z+99999999999999999999"},
        {"x,y,z  # comment", " Invalid character... # in operator string"},
        {" , y, z", " Blank operator field"},
        {"x,y,", " Blank operator field"},
        {"x*2,y,z", " The above operator is wrong: x*2,y,z"},
        {"x,y,1.5.5", " The above operator is wrong: x,y,1.5.5"},
        {"++x,y,z", " The above operator is wrong: ++x,y,z"},
        {"x,y,z/", " The above operator is wrong: x,y,z/"},
    };
    for (const auto& c : cases) {
        // Fresh zeroed outputs for each text, so nothing read from an earlier case can reach the
        // checks below.
        Mat3i r{};
        Vec3 t{};
        Read_Symmetry_Operator(c.text, r, t);
        EXPECT_TRUE(Symmetry_Error_Flag) << c.text;
        EXPECT_EQ(Symmetry_Error_Message, c.message) << c.text;
        // Looks at what the reader leaves behind after a refusal: a digit string such as the
        // twenty nines must not have put a large or overflowed number into the matrix.
        for (const auto& row : r)
            for (int e : row) EXPECT_LE(std::abs(e), 1) << c.text;
    }
    // a huge moment coefficient is refused by the magnetic reader as well
    Mat3i r{};
    int tr = 0;
    Read_Magnetic_Operator("99999999999999999999u,v,w,+1", r, tr);
    EXPECT_TRUE(Symmetry_Error_Flag);
    EXPECT_EQ(Symmetry_Error_Message, " The above operator is wrong");
    // Starts as true, so the check below holds only if the call itself clears it. The coefficient
    // has 401 digits, more than a double can hold (about 1.8e308).
    bool ok = true;
    Check_Generator_Text("x+9" + std::string(400, '9') + "y,y,z", ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(Symmetry_Error_Flag);
}

// The first set shows why a determinant test alone is not enough: x+y,x,z has determinant -1, yet
// its powers hold the Fibonacci numbers 1, 2, 3, 5 and so on, so the closure would never end. By
// contrast x,y,2z has determinant 2 and is refused with the determinant's own message.
TEST(BadInput, GeneratorsOfInfiniteOrNonCrystallographicSets) {
    struct Case {
        std::vector<std::string> gens;
        const char* message;
    } cases[] = {
        // unimodular with exponentially growing powers (entries would overflow)
        {{"x+y,x,z"}, " Error in generators"},
        {{"2x+y,x+y,z"}, " Error in generators"},
        // two finite-order operators whose product has infinite order
        {{"-x,-y,z", "-x+y,y,-z", "x,y+z,z"}, " Error in generators"},
        // entries too large for any crystallographic basis
        {{"x+100000y,y,z"}, " Error in generators"},
        {{"0.5x,y,z"}, "The matrix corresponding to a generator has non-integer values!"},
        {{"-x,y,z", "x/3+y,y,z"}, "The matrix corresponding to a generator has non-integer values!"},
        {{"x,y,2z"}, "The matrix corresponding to a generator has a determinant with absolute value different of 1.0"},
        {{"x,y,z", "x,,z"}, " Blank operator field"},
    };
    // Both generator modes must refuse each set with the same words.
    for (const char* mode : {"GEN", "FIX"}) {
        for (const auto& c : cases) {
            Space_Group_Type g;
            // The symbol is blank, so the group can come from the generator list alone; the count
            // passed is the full length of that list.
            Set_SpaceGroup(" ", g, c.gens, static_cast<int>(c.gens.size()), mode);
            EXPECT_TRUE(Symmetry_Error_Flag) << mode << " " << c.gens[0];
            EXPECT_EQ(Symmetry_Error_Message, c.message) << mode << " " << c.gens[0];
        }
    }
}

// Random edits of real texts through every reader: nothing crashes (the suite
// runs under the address and undefined-behaviour sanitizers), a failure always
// carries a clean message, and a success always gives a usable group.
TEST(BadInput, MutatedTextsNeverBreakTheReaders) {
    // Mostly characters that occur in real symbols and operators, with a few foreign ones such as
    // ? and a tab, so that many edited texts get past the first character check and reach the
    // deeper parsing.
    const std::string alphabet = "xyzXYZuvwPABCIRFZSTnd-+,/ .0123456789'\"*()abc:;?\t";
    const char* seeds[] = {"x,y,z",         "-x+1/2,y,-z",   "P 21/c",    "-P 4 2 3",  "F d -3 m",
                           "-R 3 2\"",      "P 61 2 2 (0 0 -1)", "x+y,-x,z+1/3", "u,v,w,+1", "msym -u,v,w,-1",
                           "P 4/n m m:1",   "I 41/a m d",    "-y,x-y,z+2/3", "0.5-X,0.5+Y,0.5-Z", "C 2/c"};
    constexpr int nseeds = sizeof(seeds) / sizeof(seeds[0]);
    // A fixed seed makes every run draw the same edits, so a failure can be repeated.
    std::mt19937 rng(20261218u);
    // Gives an index in 0 .. n-1, so n must not be 0. A plain remainder is used because the
    // sequence of mt19937 is fixed by the standard, while the results of the library's
    // distributions are not.
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    int built = 0;
    for (int it = 0; it < 6000; ++it) {
        std::string s = seeds[pick(nseeds)];
        // One to three edits; the count is drawn once, in the loop's initialiser.
        for (std::size_t k = 0, edits = 1 + pick(3); k < edits; ++k) {
            // The position may equal the length. An insertion there appends the character, while
            // the erase and overwrite branches test for it and leave the text as it is.
            std::size_t p = pick(s.size() + 1);
            char c = alphabet[pick(alphabet.size())];
            switch (pick(3)) {
                case 0: s.insert(p, 1, c); break;
                case 1:
                    if (p < s.size()) s.erase(p, 1);
                    break;
                default:
                    if (p < s.size()) s[p] = c;
                    break;
            }
        }
        // Puts the edited text in brackets into every failure below, so that blanks at its ends
        // can be seen.
        SCOPED_TRACE("[" + s + "]");
        Mat3i r{};
        Vec3 t{};
        int tr = 0;
        std::string sym;
        Space_Group_Type g;
        // Takes the six readers in turn, so each gets 1000 of the 6000 texts.
        switch (it % 6) {
            case 0:
                Read_Symmetry_Operator(s, r, t);
                if (Symmetry_Error_Flag) expect_clean_message();
                break;
            case 1:
                Read_Magnetic_Operator(s, r, tr, true);
                if (Symmetry_Error_Flag) expect_clean_message();
                break;
            case 2: Symmetry_Symbol_From_Text(s, sym, 40); break;
            case 3: Set_SpaceGroup(s, g); break;
            case 4: Set_SpaceGroup(s, g, "HAL"); break;
            default: {
                // The second generator is one of the first two seeds, x,y,z or -x+1/2,y,-z, both
                // well formed, so a refusal has to come from the edited text or from the two
                // together.
                std::vector<std::string> gens{s, seeds[pick(2)]};
                // This branch sees only it % 6 == 5, where it % 12 is 5 or 11, so GEN and FIX
                // alternate.
                Set_SpaceGroup(" ", g, gens, 2, it % 12 < 6 ? "GEN" : "FIX");
                break;
            }
        }
        // Cases 3 to 5 are those that build a group, so only they have a record to check.
        if (it % 6 >= 3) {
            if (Symmetry_Error_Flag) {
                expect_clean_message();
                // A failed build from a symbol must leave a multiplicity of 0. The generator modes
                // are not held to that here.
                if (it % 6 != 5) {
                    EXPECT_EQ(g.Multip, 0);
                }
            } else {
                // These three stop the test at once, because the lines below index the first
                // operator.
                ASSERT_GE(g.Multip, 1);
                ASSERT_EQ(static_cast<int>(g.SymOp.size()), g.Multip);
                ASSERT_EQ(static_cast<int>(g.SymopSymb.size()), g.Multip);
                EXPECT_EQ(g.SymOp[0].Rot, Identity_Rotation);
                // 192 is the largest order a space group has in its conventional cell: 48 point
                // operations times 4 centring translations, as in F m -3 m.
                EXPECT_LE(g.Multip, 192);
                // Every success is counted, but only the first 200 are listed, since each listing
                // writes and reads a file.
                if (built++ < 200) {
                    EXPECT_NE(listing(g, true).find(" => SYMM(1): x,y,z"), std::string::npos);
                }
            }
        }
    }
    // Without this floor the test would also pass if every edited text were refused and the checks
    // on built groups never ran.
    EXPECT_GT(built, 50);
}

// Uses a group whose inversion lies off the origin, so that the texts for the centre and for the
// centrosymmetry are not the plain ones, and checks the short and the full listing in turn.
TEST(WriteSpaceGroupInfo, LabelledLinesInTheirOrder) {
    const std::vector<std::string> labels = {
        "        Information on Space Group: ", " =>   Number of Space group: ", " =>  Hermann-Mauguin Symbol: ",
        " =>             Hall Symbol: ",        " => Generalized Hall Symbol: ", " =>    Table Setting Choice: ",
        " =>            Setting Type: ",        " =>          Crystal System: ", " =>              Laue Class: ",
        " =>             Point Group: ",        " =>         Bravais Lattice: ", " =>          Lattice Symbol: ",
        " =>  Reduced Number of S.O.: ",        " =>    General multiplicity: ", " =>          Centrosymmetry: ",
        " =>  Generators (exc. -1&L): ",        " =>         Asymmetric unit: ", " =>               Centre at: ",
    };
    Space_Group_Type g;
    Set_SpaceGroup("P n n n:1", g);  // centre of symmetry off the origin
    ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Message;
    // Centred is 0 for a centre of symmetry off the origin, 2 for one at the origin, and another
    // value for an acentric group.
    ASSERT_EQ(g.Centred, 0);
    for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "full" : "short");
        auto lines = lines_of(listing(g, full));
        int at = 0;
        for (const auto& l : labels) {
            // Each search starts after the line of the label before. A label that is present but
            // too early is therefore not found, and the -1 fails the comparison with at, which is
            // never negative.
            int k = find_line(lines, l, at);
            ASSERT_GE(k, at) << "missing or out of order: [" << l << "]";
            at = k + 1;
        }
        // The loop above has stopped the test if a label is absent, so these lookups cannot index
        // with -1.
        EXPECT_EQ(lines[find_line(lines, " =>               Centre at: ")], " =>               Centre at: (1/4,1/4,1/4)");
        EXPECT_EQ(lines[find_line(lines, " =>          Centrosymmetry: ")],
                  " =>          Centrosymmetry: Centric (-1 not at origin)");
        EXPECT_EQ(lines[find_line(lines, " =>          Lattice Symbol: ")], " =>          Lattice Symbol: oP");
        EXPECT_EQ(lines[find_line(lines, " =>              Laue Class: ")], " =>              Laue Class: mmm");
        if (full) {
            // The three sections of the full listing are searched for from the line after the last
            // label, then compared with each other for their order.
            int c = find_line(lines, " => Centring vectors:", at);
            int o = find_line(lines, " => List of all Symmetry Operators and Symmetry Symbols", at);
            int w = find_line(lines, " => Special Wyckoff Positions for P n n n:1", at);
            ASSERT_GE(c, at);
            EXPECT_GT(o, c);
            EXPECT_GT(w, o);
            // The zero translation comes first among the centring vectors, and for a primitive
            // lattice it is the only one.
            EXPECT_EQ(lines[c + 1], " => Latt(1): (0,0,0)");
            // The full listing gives all operators, Multip of them; the short one below gives the
            // reduced set, NumOps.
            EXPECT_EQ(count_lines(lines, " => SYMM("), g.Multip);
            EXPECT_EQ(find_line(lines, " => List of S.O. without inversion"), -1);
            // every operator line: text, then its geometric symbol
            for (int i = 0; i < g.Multip; ++i) {
                // The closing bracket belongs to the prefix, so that the search for operator 1
                // does not stop at 10 or 11.
                int k = find_line(lines, " => SYMM(" + std::to_string(i + 1) + "): ");
                ASSERT_GE(k, 0);
                std::string sym;
                // The expected symbol is worked out afresh from the operator's text, cut to 40
                // characters, and has to appear on the same line as that text.
                Symmetry_Symbol_From_Text(g.SymopSymb[i], sym, 40);
                EXPECT_NE(lines[k].find(g.SymopSymb[i]), std::string::npos) << lines[k];
                EXPECT_NE(lines[k].find("Symbol: " + sym), std::string::npos) << lines[k];
            }
        } else {
            EXPECT_EQ(find_line(lines, " => Centring vectors:"), -1);
            EXPECT_EQ(find_line(lines, " => List of all Symmetry Operators"), -1);
            EXPECT_EQ(find_line(lines, " => Special Wyckoff Positions for"), -1);
            EXPECT_GT(find_line(lines, " => List of S.O. without inversion and lattice centring translations", at), 0);
            EXPECT_EQ(count_lines(lines, " => SYMM("), g.NumOps);
            // The fifth of eight operators opens the second half of the set and is the inversion
            // itself. Its translation 1/2 is twice the centre coordinate 1/4 listed above.
            EXPECT_EQ(lines[find_line(lines, " => SYMM(5): ")], " => SYMM(5): -x+1/2,-y+1/2,-z+1/2");
            // Listing the same group again must give as many lines, so a second write has to
            // replace the file rather than add to it.
            EXPECT_EQ(lines_of(listing(g, false)).size(), lines.size());
        }
    }
    // an acentric group has no centre line; the reduced set of a code-2 group is half
    Set_SpaceGroup("P 21 21 21", g);
    auto acentric = lines_of(listing(g, false));
    EXPECT_EQ(find_line(acentric, " =>               Centre at: "), -1);
    EXPECT_EQ(acentric[find_line(acentric, " =>          Centrosymmetry: ")], " =>          Centrosymmetry: Acentric");
    // The 192 operators are 24 reduced ones, times 2 for the inversion at the origin, times 4 for
    // the F centring; the short listing shows just the 24.
    Set_SpaceGroup("F m -3 m", g);
    auto cubic = lines_of(listing(g, false));
    EXPECT_EQ(count_lines(cubic, " => SYMM("), 24);
    EXPECT_EQ(cubic[find_line(cubic, " =>    General multiplicity: ")], " =>    General multiplicity:  192");
    EXPECT_EQ(cubic[find_line(cubic, " =>  Hermann-Mauguin Symbol: ")], " =>  Hermann-Mauguin Symbol: F m -3 m");
    EXPECT_EQ(cubic[find_line(cubic, " =>               Centre at: ")], " =>               Centre at: (0,0,0)");
}

TEST(SpaceGroupConstruction, CentringVectorsAndCentreOfEverySetting) {
    // The settings table has to be filled before its size is used for the loop.
    Fill_SpaceGroup_Settings_Table();
    for (std::size_t r = 0; r < SpaceGroup_Settings_Table.size(); ++r) {
        const auto row = SpaceGroup_Settings_Table[r];
        SCOPED_TRACE("row " + std::to_string(r + 1) + " " + row.HM);
        Space_Group_Type g;
        Set_SpaceGroup(row.HM, g);
        ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Message;
        Lattice_Centring_Set lat;
        // The expected translations come from the lattice letter alone, which makes them
        // independent of how the group was built.
        ASSERT_TRUE(Standard_Lattice_Centring(g.SPG_lat[0], lat));
        ASSERT_EQ(g.Latt_trans.size(), lat.Translations.size());
        // Compared in order and without a tolerance: the blocks checked below are numbered by this
        // order.
        for (std::size_t k = 0; k < lat.Translations.size(); ++k) EXPECT_EQ(g.Latt_trans[k], lat.Translations[k]);
        // operators j*NumOps... are the reduced set shifted by centring vector j
        const int block = g.Centred == 2 ? 2 * g.NumOps : g.NumOps;
        // With the inversion at the origin NumOps leaves out the inverted half, so a block is
        // twice as long: F m -3 m has 2 * 24 * 4 = 192. For P n n n:1 NumOps already holds the
        // inversion and the block is 8.
        ASSERT_EQ(block * g.NumLat, g.Multip);
        for (int j = 1; j < g.NumLat; ++j)
            for (int i = 0; i < block; ++i) {
                const auto& a = g.SymOp[i];
                const auto& b = g.SymOp[j * block + i];
                EXPECT_EQ(a.Rot, b.Rot);
                // What remains after the centring vector is taken off may be a whole number other
                // than 0, because translations can be reduced into the cell: 3/4 + 1/2 stored as
                // 1/4 leaves 1/4 - 3/4 - 1/2 = -1.
                Vec3 d{b.Tr[0] - a.Tr[0] - lat.Translations[j][0], b.Tr[1] - a.Tr[1] - lat.Translations[j][1],
                       b.Tr[2] - a.Tr[2] - lat.Translations[j][2]};
                EXPECT_TRUE(Is_Integral_Vector(d, 1.0e-5f));
            }
        if (g.Centred == 2) {
            EXPECT_EQ(g.Centre_coord, (Vec3{0.0f, 0.0f, 0.0f}));
            EXPECT_EQ(g.Centre, "Centric (-1 at origin)");
        } else if (g.Centred == 0) {
            // operator NumOps/2 + 1 is the centre itself: -x + 2c
            const auto& inv = g.SymOp[g.NumOps / 2];
            // The inversion is -x + 2c, so its translation less twice the centre has to vanish up
            // to a lattice translation. In a centred lattice that may be a fraction such as
            // 1/2,1/2,0, hence the test against the lattice letter and not for whole numbers.
            Vec3 d{inv.Tr[0] - 2.0f * g.Centre_coord[0], inv.Tr[1] - 2.0f * g.Centre_coord[1],
                   inv.Tr[2] - 2.0f * g.Centre_coord[2]};
            EXPECT_TRUE(Is_Lattice_Vector(d, g.SPG_lat));
            EXPECT_EQ(g.Centre, "Centric (-1 not at origin)");
        } else {
            EXPECT_EQ(g.Centre, "Acentric");
        }
    }
}

// The wording depends on the mode: 231 gets one message without a mode and another under ITC,
// which is also recognised in small letters. A symbol with text left over, such as an x after the
// closing bracket, is refused as a whole and not read up to that point.
TEST(BadInput, SymbolsAndNumbersOfEveryMode) {
    struct Case {
        const char* symbol;
        const char* mode;
        const char* message;
    } cases[] = {
        {"231", "", " Number of Space Group out of limits"},
        {"-5", "", " Number of Space Group out of limits"},
        {"231", "ITC", " The number of the space group should be in the interval [1,230]"},
        {"0", "itc", " The number of the space group should be in the interval [1,230]"},
        {"P 99/x", "ITC", " Error in the symbol or number of the space group: P 99/x"},
        // the constructor asks with a 20-character text: a symbol's beginning is no symbol
        {"P 4 2", "ITC", " Error in the symbol or number of the space group: P 4 2"},
        {"P21/q", "", " => the HM symbol or the number is incorrect"},
        {"Z", "", " => the HM symbol or the number is incorrect"},
        {"-P 2ac 2n (1 0 0", "", " => the HM symbol or the number is incorrect"},
        {"P 41 2 2 (0 0 1) x", "HAL", " => the HM symbol or the number is incorrect"},
        {"-", "HAL", " => the HM symbol or the number is incorrect"},
        {"P 2 2 2 2 2 2", "HAL", " => the HM symbol or the number is incorrect"},
        {"P 4/n m m (a b c)", "", " => the HM symbol or the number is incorrect"},
    };
    for (const auto& c : cases) {
        Space_Group_Type g;
        Set_SpaceGroup(c.symbol, g, c.mode);
        EXPECT_TRUE(Symmetry_Error_Flag) << c.symbol << " / " << c.mode;
        EXPECT_EQ(Symmetry_Error_Message, c.message) << c.symbol << " / " << c.mode;
        // A refused symbol must leave an empty record, with no number, multiplicity or operators
        // of a half-built group.
        EXPECT_EQ(g.NumSpg, 0) << c.symbol;
        EXPECT_EQ(g.Multip, 0) << c.symbol;
        EXPECT_TRUE(g.SymOp.empty()) << c.symbol;
    }
}

// A cut or corrupted binary record is refused, never read past its end.
TEST(BadInput, TruncatedOrCorruptBinaryRecords) {
    Space_Group_Type g;
    Set_SpaceGroup("P n n n:1", g);
    const std::string path = ::testing::TempDir() + "/sg_cut.bin";
    ASSERT_TRUE(rt::open_unformatted_write(79, path).ok());
    Write_SpaceGroup_Binary(g, 79);
    rt::close(79);
    // The whole file is kept in memory as the good copy from which every damaged one is made.
    std::string bytes;
    {
        std::ifstream f(path, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        bytes = ss.str();
    }
    // Makes sure there is a real record to cut, and keeps the unsigned subtraction in the count
    // below from wrapping round.
    ASSERT_GT(bytes.size(), 200u);
    // Replaces the file by the given bytes and reads it back through the channel; true means the
    // reader accepted the record.
    auto read_back = [&](const std::string& content, Space_Group_Type& out) {
        {
            // The inner block closes the stream, and so flushes it, before the same path is opened
            // for reading.
            std::ofstream f(path, std::ios::binary | std::ios::trunc);
            f << content;
        }
        // Set to true beforehand, so a refusal counts only if the reader clears it.
        bool ok = true;
        if (!rt::open_unformatted_read(79, path).ok()) return false;
        Read_SpaceGroup_Binary(79, out, ok);
        rt::close(79);
        return ok;
    };
    Space_Group_Type back;
    // The uncut bytes must be accepted first; otherwise the refusals below would say nothing about
    // the cuts.
    ASSERT_TRUE(read_back(bytes, back));
    EXPECT_EQ(back.SymopSymb, g.SymopSymb);
    int refused = 0;
    // Cuts after 1, 14, 27 and so on bytes, which puts the end of the file at many different
    // places within the record's fields.
    for (std::size_t cut = 1; cut < bytes.size(); cut += 13) {
        Space_Group_Type part;
        if (!read_back(bytes.substr(0, cut), part)) ++refused;
    }
    // This is the number of passes of the loop, so every cut has to be refused. For 201 bytes it
    // is 199 / 13 + 1 = 16, the last cut being at 1 + 15 * 13 = 196.
    EXPECT_EQ(refused, static_cast<int>((bytes.size() - 2) / 13 + 1));
    // flipped bytes: the reader may accept or refuse, but stays in bounds
    std::mt19937 rng(7u);
    for (int k = 0; k < 200; ++k) {
        // Starts from the good bytes each time, so damage does not pile up and at most three bytes
        // differ.
        std::string bad = bytes;
        for (int j = 0; j < 3; ++j) bad[rng() % bad.size()] = static_cast<char>(rng() & 0xff);
        Space_Group_Type part;
        if (read_back(bad, part)) {
            // An accepted record may hold wrong values, but its operator count must stay within
            // 192 and agree with the length of its list.
            EXPECT_LE(part.Multip, 192);
            EXPECT_EQ(static_cast<int>(part.SymOp.size()), part.Multip);
        }
    }
}

// The listing of a record in its initial state or after a failed build.
TEST(WriteSpaceGroupInfo, EmptyRecordIsListedWithoutOperators) {
    Space_Group_Type g;
    // No group has this symbol, so the build fails and the listing is given a record without a
    // group.
    Set_SpaceGroup("P 99/x", g);
    ASSERT_TRUE(Symmetry_Error_Flag);
    for (bool full : {false, true}) {
        auto lines = lines_of(listing(g, full));
        EXPECT_GE(find_line(lines, "        Information on Space Group: "), 0);
        // The number is right-aligned: four blanks and 0 take the same five columns as two blanks
        // and 192 in the multiplicity of F m -3 m.
        EXPECT_EQ(lines[find_line(lines, " =>   Number of Space group: ")], " =>   Number of Space group:    0");
        EXPECT_EQ(count_lines(lines, " => SYMM("), 0);
    }
}

// Every spelling of a setting carries the special positions of that setting:
// numbers 3 to 15 name the full monoclinic symbols ("P 1 21/c 1").
// The orbits come from the row of the group's own symbol only: another
// spelling of a tabulated setting (full monoclinic symbols, cubic symbols
// without the bar, the first row of a number or a Hall symbol) has none.
TEST(SpaceGroupConstruction, OrbitsOnlyForASymbolWithARowOfItsOwn) {
    // Both tables have to be filled before they are read here.
    Fill_SpaceGroup_Settings_Table();
    Fill_Wyckoff_Orbit_Table();
    std::map<std::string, int> count_of_row;
    // Rows of one symbol collapse to one entry, and emplace keeps the first.
    for (const auto& w : Wyckoff_Orbit_Table) count_of_row.emplace(w.HM, w.Norb);
    int without = 0;
    for (const auto& r : SpaceGroup_Settings_Table)
        for (const std::string& mode : {std::string(), std::string("HAL")}) {
            Space_Group_Type g;
            // Each row is built twice, by its Hermann-Mauguin symbol and by its Hall symbol, since
            // the two ways can end at different rows.
            Set_SpaceGroup(mode.empty() ? r.HM : r.Hall, g, mode);
            SCOPED_TRACE(r.HM + " " + mode);
            // Looked up by the row's own symbol. No entry means that no orbits are expected, which
            // is a valid result and not an error.
            auto it = count_of_row.find(r.HM);
            const int expected = it == count_of_row.end() ? 0 : it->second;
            if (mode.empty()) EXPECT_EQ(g.Wyckoff.Num_Orbit, expected);
            else {  // by Hall symbol: the first settings row of that Hall symbol names the group
                // Several settings may share one Hall symbol, and the symbol cannot tell them
                // apart. The group then takes the name of the first such row, and its orbits with
                // it, even when the loop stands at a later row.
                std::string first;
                for (const auto& q : SpaceGroup_Settings_Table)
                    if (q.Hall == r.Hall) {
                        first = q.HM;
                        break;
                    }
                auto f = count_of_row.find(first);
                EXPECT_EQ(g.Wyckoff.Num_Orbit, f == count_of_row.end() ? 0 : f->second);
            }
            if (expected == 0 && it == count_of_row.end()) ++without;
        }
    // A settings row without orbits is counted once in each mode, hence the factor 2: the floor is
    // 2 * 339 = 678.
    EXPECT_GE(without, 2 * (612 - 273));
    const struct {
        std::string text;
        std::string symbol;
        int orbits;
    } cases[] = {
        {"P 2", "P 2", 4},          {"P 1 2 1", "P 1 2 1", 0},       {"14", "P 1 21/c 1", 0},
        {"P 21/c", "P 21/c", 4},    {"P 1 21/c 1", "P 1 21/c 1", 0}, {"C 1 2/c 1", "C 1 2/c 1", 0},
        {"C 2/c", "C 2/c", 5},      {"P M 3", "P m 3", 0},           {"P M -3", "P m -3", 11},
        {"P n n n:1", "P n n n:1", 12},
    };
    // P 21/c has four orbits, while P 1 21/c 1 and the number 14, which leads to that full symbol,
    // have none although the group is the same. Letter case makes no difference: P M -3 becomes P
    // m -3 and gets its 11 orbits.
    for (const auto& c : cases) {
        Space_Group_Type g;
        Set_SpaceGroup(c.text, g);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(g.SPG_Symb, c.symbol);
        EXPECT_EQ(g.Wyckoff.Num_Orbit, c.orbits);
    }
    Space_Group_Type g;
    Set_SpaceGroup("P 21/c", g);
    // Stops here if the orbits are absent, as the next lines index the first one.
    ASSERT_EQ(g.Wyckoff.Num_Orbit, 4);
    // The origin lies on an inversion centre of P 21/c, so its orbit has 2 points, half of the
    // general multiplicity 4.
    EXPECT_EQ(g.Wyckoff.Orbit[0].Str_Orig, "0,0,0");
    EXPECT_EQ(g.Wyckoff.Orbit[0].Multp, 2);
}
