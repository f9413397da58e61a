// Readers of final.y files.
#include <gtest/gtest.h>

#include <string>

#include "runtime/channels.h"
#include "runtime/system.h"
#include "tavrex/atomic_geometry/tavrex_final_y.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex_run.h"

using namespace tavrex_test;

namespace {

// Channel number that open() connects to final.y and that the tests hand to the readers.
constexpr int unit = 12;

// Gives a test the program's default state, an open log and a way to put text behind the channel.
// The readers take a channel number, not a file name, and the reflection readers go on from where
// the last call stopped, so the order of calls within a test matters.
class FinalY : public ::testing::Test {
protected:
    void SetUp() override {
        tavrex::init_program_defaults();
        tavrex::open_log(false);
    }
    // Both channels are closed even after a failed check, so the next test can connect the same
    // numbers again.
    void TearDown() override {
        rt::close(unit);
        rt::close(tavrex::log_unit);
    }
    // The ASSERT macro returns from the function it stands in, which is why this helper has to be
    // void; a failed open leaves the helper, not the calling test body.
    void open(const std::string& text) {
        write_file("final.y", text);
        ASSERT_TRUE(rt::open_read(unit, "final.y").ok());
    }
};

TEST_F(FinalY, WaveCellVectorsAndSatellites) {
    open("<DATA>\n"
         "   <SOURCE TYPE=\"sealed\" TARGET=\"MO\"/>\n"
         "<CELL>\n"
         "<DIMENSIONS TYPE=\"standard\" A=\"5.1\" B=\"6.2\" C=\"7.3\" ALPHA=\"90\" BETA=\"101.5\" GAMMA=\"90\"/>\n"
         "<QVEC TYPE=\"MODULATED\" DH=\"0.25\" DK=\"0\" DL=\"0\"/>\n"
         "<QVEC TYPE=\"MODULATED\" DH=\"0\" DK=\"0.3\" DL=\"0\"/>\n"
         "</CELL>\n"
         "<REFLECTION>\n<INDEX H=\"1\" K=\"2\" L=\"3\" M1=\"-1\" M2=\"0\"/>\n<INTENSITY I=\"100.5\" SIGMA=\"2.5\"/>\n"
         "</REFLECTION>\n"
         "<REFLECTION>\n<INDEX H=\"0\" K=\"0\" L=\"1\" M1=\"0\" M2=\"1\"/>\n<INTENSITY SIGMA=\"1.0\" I=\"50\"/>\n"
         "</REFLECTION>\n");
    float wave = 0.0f;
    tavrex::READ_FINAL_Y_WAVE(unit, wave);
    EXPECT_FLOAT_EQ(wave, 0.70932f);
    std::array<float, 6> cell{};
    tavrex::READ_FINAL_Y_CELL(unit, cell);
    // The six values stand in the order A, B, C, ALPHA, BETA, GAMMA, so index 4 is BETA.
    EXPECT_FLOAT_EQ(cell[4], 101.5f);
    bool modulated = false;
    int n = 0;
    tavrex::READ_FINAL_Y_QVEC(unit, modulated, n);
    EXPECT_TRUE(modulated);
    // The count goes on into READ_FINAL_Y_HKLM below, which needs it to take in both M1 and M2.
    EXPECT_EQ(n, 2);
    int h = 0, k = 0, l = 0, m = 0;
    float i = 0, s = 0;
    bool found = false;
    tavrex::READ_FINAL_Y_HKLM(unit, h, k, l, m, i, s, n, found);
    ASSERT_TRUE(found);
    // The satellite comes back as one signed number: M1 = -1 with M2 = 0 gives -1.
    EXPECT_EQ(m, -1);
    EXPECT_FLOAT_EQ(i, 100.5f);
    tavrex::READ_FINAL_Y_HKLM(unit, h, k, l, m, i, s, n, found);
    ASSERT_TRUE(found);
    EXPECT_EQ(m, 2);  // M2 = 1 on the second vector
    EXPECT_FLOAT_EQ(i, 50.0f);  // attributes read where they stand
    // The text holds two reflections, so a third call has nothing left to find.
    tavrex::READ_FINAL_Y_HKLM(unit, h, k, l, m, i, s, n, found);
    EXPECT_FALSE(found);
    // The log is still open for writing here; without the flush its last lines might not be in the
    // file yet.
    rt::flush(tavrex::log_unit);
    auto log = odx_test::file_lines("tavrex.log");
    EXPECT_GE(find_line(log, "   . Modulation vector #2   :   0.0000  0.3000  0.0000"), 0);
}

// The vector search ends at the end of the cell element; a file that ends before it is
// not modulated, whatever vectors it held, and the vectors found are still listed.
TEST_F(FinalY, VectorSearchEndingWithTheFileIsNotModulated) {
    struct qvec_case {
        const char* text;
        bool modulated;
        int vectors;
    };
    const qvec_case cases[] = {
        {"<QVEC TYPE=\"MODULATED\" DH=\"0.25\" DK=\"0\" DL=\"0\"/>\n</CELL>\n<REFLECTION>\n", true, 1},
        {"<QVEC TYPE=\"MODULATED\" DH=\"0.25\" DK=\"0\" DL=\"0\"/>\n<REFLECTION>\n", false, 1},
        {"</CELL>\n", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        open(c.text);
        // Both results start from values the case does not expect, so a reader that left them
        // unset would fail.
        bool modulated = !c.modulated;
        int n = -1;
        tavrex::READ_FINAL_Y_QVEC(unit, modulated, n);
        EXPECT_EQ(modulated, c.modulated);
        EXPECT_EQ(n, c.vectors);
        rt::close(unit);
    }
}

TEST_F(FinalY, PlainReflectionsTakeTheLastIndexLine) {
    open("<SOURCE TYPE=\"x\" TARGET=\"AG\" OTHER TARGET=\"MO\"/>\n"
         "<INDEX H=\"1\" K=\"0\" L=\"0\"/>\n<INDEX H=\"2\" K=\"0\" L=\"0\"/>\n<INTENSITY I=\"10\" SIGMA=\"1\"/>\n");
    float wave = 0.0f;
    tavrex::READ_FINAL_Y_WAVE(unit, wave);
    EXPECT_FLOAT_EQ(wave, 0.55942f);  // silver is looked for first
    int h = 0, k = 0, l = 0;
    float i = 0, s = 0;
    bool found = false;
    tavrex::READ_FINAL_Y_HKL(unit, h, k, l, i, s, found);
    ASSERT_TRUE(found);
    // Two index lines come before the one intensity line, and the later one, 2 0 0, counts.
    EXPECT_EQ(h, 2);
    tavrex::READ_FINAL_Y_HKL(unit, h, k, l, i, s, found);
    EXPECT_FALSE(found);
}

TEST_F(FinalY, MissingCellStopsWithItsMessage) {
    open("<SOURCE TYPE=\"x\" TARGET=\"CU\"/>\n <DIMENSIONS TYPE=\"standard\" A=\"5\"/>\n");
    float wave = 0.0f;
    tavrex::READ_FINAL_Y_WAVE(unit, wave);
    // A stop would otherwise end the test program. The throwing handler turns it into an exception
    // that can be checked, and the handler it replaces is kept so that it can be put back.
    auto previous = rt::set_stop_handler([](int, std::string_view) { throw std::runtime_error("stopped"); });
    std::array<float, 6> cell{};
    EXPECT_THROW(tavrex::READ_FINAL_Y_CELL(unit, cell), std::runtime_error);
    rt::set_stop_handler(previous);
    rt::flush(tavrex::log_unit);
    auto log = odx_test::file_lines("tavrex.log");
    EXPECT_GE(find_line(log, "   ... No cell parameters in the final.y file !!"), 0);
}

// A read error (here: a channel that is not open) is not the end of the file: each header
// reader stops the run with its problem message.
TEST_F(FinalY, ReadErrorsInTheHeaderStopTheRun) {
    const std::pair<const char*, const char*> cases[] = {
        {"wave", "   ... Problem reading wavelength value in final.y file !!"},
        {"cell", "   ... Problem reading final.y file !!"},
        {"qvec", "   ... Problem reading final.y file !!"},
    };
    for (const auto& [reader, message] : cases) {
        SCOPED_TRACE(reader);
        // Closing the channel is what provokes the read error.
        rt::close(unit);
        rt::close(tavrex::log_unit);
        tavrex::open_log(false);
        auto previous = rt::set_stop_handler([](int, std::string_view) { throw std::runtime_error("stopped"); });
        float wave = 0.0f;
        std::array<float, 6> cell{};
        bool modulated = true;
        int n = 0;
        // Commas in this block must stay inside call parentheses, because the macro would take a
        // bare one as the start of its next argument.
        EXPECT_THROW(
            {
                if (std::string(reader) == "wave") tavrex::READ_FINAL_Y_WAVE(unit, wave);
                if (std::string(reader) == "cell") tavrex::READ_FINAL_Y_CELL(unit, cell);
                if (std::string(reader) == "qvec") tavrex::READ_FINAL_Y_QVEC(unit, modulated, n);
            },
            std::runtime_error);
        rt::set_stop_handler(previous);
        rt::flush(tavrex::log_unit);
        auto log = odx_test::file_lines("tavrex.log");
        EXPECT_GE(find_line(log, message), 0);
        // The messages for missing data begin with "... No "; a read error must not be reported as
        // such.
        EXPECT_EQ(find_prefix(log, "   ... No "), -1);
    }
}

TEST_F(FinalY, DamagedCellOrVectorIsRefused) {
    // One angle that is no number, one cell without GAMMA, and one complete cell followed by a
    // vector whose DK is unreadable.
    const char* damaged[] = {
        "<DIMENSIONS TYPE=\"standard\" A=\"5.1\" B=\"6.2\" C=\"7.3\" ALPHA=\"90\" BETA=\"10#.5\" GAMMA=\"90\"/>\n",
        "<DIMENSIONS TYPE=\"standard\" A=\"5.1\" B=\"6.2\" C=\"7.3\" ALPHA=\"90\" BETA=\"101.5\"/>\n",
        "<DIMENSIONS TYPE=\"standard\" A=\"5.1\" B=\"6.2\" C=\"7.3\" ALPHA=\"90\" BETA=\"101.5\" GAMMA=\"90\"/>\n"
        "<QVEC TYPE=\"MODULATED\" DH=\"0.25\" DK=\"x\" DL=\"0\"/>\n</CELL>\n",
    };
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        rt::close(unit);
        open(text);
        auto previous = rt::set_stop_handler([](int, std::string_view) { throw std::runtime_error("stopped"); });
        std::array<float, 6> cell{};
        bool modulated = false;
        int n = 0;
        // Both readers run in one block because the damage may lie in the cell or, as in the last
        // text, in the vector.
        EXPECT_THROW(
            {
                tavrex::READ_FINAL_Y_CELL(unit, cell);
                tavrex::READ_FINAL_Y_QVEC(unit, modulated, n);
            },
            std::runtime_error);
        rt::set_stop_handler(previous);
        rt::flush(tavrex::log_unit);
        EXPECT_GE(find_line(odx_test::file_lines("tavrex.log"), "   ... Problem reading final.y file !!"), 0);
    }
}

}  // namespace

namespace {

// A read error that repeats (here: a channel that is not open) ends the reflection list:
// the readers return, not found, where reading on would never end.
TEST_F(FinalY, ReadErrorEndsTheReflectionList) {
    rt::close(unit);
    // The preset 9 shows at the end that neither call overwrote h when it found no reflection.
    int h = 9, k = 9, l = 9, m = 9;
    float intensity = 0, sigma = 0;
    bool found = true;
    tavrex::READ_FINAL_Y_HKL(unit, h, k, l, intensity, sigma, found);
    EXPECT_FALSE(found);
    // Set again because the first reader has just cleared it.
    found = true;
    tavrex::READ_FINAL_Y_HKLM(unit, h, k, l, m, intensity, sigma, 1, found);
    EXPECT_FALSE(found);
    EXPECT_EQ(h, 9);
}

}  // namespace
