// Reset and allocation of the numor records.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "numors/numor_records.h"

using namespace odx;

namespace {

// One call of the initialisation: the optional sizes passed in and the array shapes expected back.
// frame_values is angles by frames, counts is cells by frames.
struct Sizes {
    std::optional<int> angles, cells, frames;
    int frame_rows, frame_cols, count_rows, count_cols;  // 0 x 0 for an array left out
};

// The two arrays are decided separately: 3 angles, 4 cells and 2 frames give 3 x 2 and 4 x 2,
// while 0 angles with 7 cells drop only frame_values. Without a positive frame count neither is
// allocated.
const Sizes size_cases[] = {
    {std::nullopt, std::nullopt, std::nullopt, 0, 0, 0, 0},
    {3, 4, 2, 3, 2, 4, 2},
    {5, 7, std::nullopt, 0, 0, 0, 0},  // no frame count: sizes kept, no arrays
    {5, 7, 0, 0, 0, 0, 0},
    {0, 7, 2, 0, 0, 7, 2},
    {3, 0, 2, 3, 2, 0, 0},
    {-2, 4, 2, 0, 0, 4, 2},
    {3, 4, -1, 0, 0, 0, 0},
};

}  // namespace

TEST(NumorRecords, InitialisationKeepsTheSizesAndAllocatesOnlyPositiveArrays) {
    for (const auto& c : size_cases) {
        // The record starts with stale values and arrays of other shapes, so that a field the
        // reset forgets shows up below.
        Powder_Numor_Type p;
        p.numor = 12;
        p.title = "old";
        p.wavelength = 2.5f;
        p.header_ints[3] = 9;
        p.counts = Matrix<float>(9, 9, 1.0f);
        p.frame_values = Matrix<float>(6, 9, 1.0f);
        Init_Powder_Numor(p, c.angles, c.cells, c.frames);
        EXPECT_EQ(p.numor, 0);
        EXPECT_TRUE(p.title.empty());
        EXPECT_EQ(p.wavelength, 0.0f);
        EXPECT_EQ(p.header_ints[3], 0);
        // An omitted size is stored as 0, but a negative one is kept as given even though no array
        // is made for it.
        EXPECT_EQ(p.nangles, c.angles.value_or(0));
        EXPECT_EQ(p.ncells, c.cells.value_or(0));
        EXPECT_EQ(p.nframes, c.frames.value_or(0));
        EXPECT_EQ(p.frame_values.rows(), c.frame_rows);
        EXPECT_EQ(p.frame_values.cols(), c.frame_cols);
        EXPECT_EQ(p.counts.rows(), c.count_rows);
        EXPECT_EQ(p.counts.cols(), c.count_cols);
        for (int i = 0; i < p.counts.rows(); ++i)
            for (int j = 0; j < p.counts.cols(); ++j) EXPECT_EQ(p.counts(i, j), 0.0f);

        SXTAL_Numor_Type s;
        s.filename = "run.dat";
        s.selected_frames = {1, 2};
        s.selected_count = 2;
        s.ub[1][1] = 0.3f;
        s.header_lines = 4;
        s.frame_values = Matrix<float>(2, 2, 1.0f);
        // Same order of sizes as for powder, with the cell count stored as npixels.
        Init_SXTAL_Numor(s, c.angles, c.cells, c.frames);
        EXPECT_TRUE(s.filename.empty());
        EXPECT_TRUE(s.selected_frames.empty());
        EXPECT_EQ(s.selected_count, 0);
        EXPECT_EQ(s.ub[1][1], 0.0f);
        EXPECT_EQ(s.header_lines, 0);
        EXPECT_EQ(s.npixels, c.cells.value_or(0));
        EXPECT_EQ(s.frame_values.rows(), c.frame_rows);
        EXPECT_EQ(s.frame_values.cols(), c.frame_cols);
        EXPECT_EQ(s.counts.rows(), c.count_rows);
        EXPECT_EQ(s.counts.cols(), c.count_cols);
    }
}

TEST(NumorRecords, AllocationReplacesEveryRecord) {
    std::vector<Powder_Numor_Type> runs;
    // The order differs from Init_Powder_Numor: after the number of records come cells, angles and
    // frames, so 25, 2, 4 means counts of 25 x 4 and two rows of frame_values.
    Allocate_Powder_Numors(3, 25, 2, 4, runs);
    ASSERT_EQ(runs.size(), 3u);
    for (const auto& r : runs) {
        EXPECT_EQ(r.ncells, 25);
        EXPECT_EQ(r.nangles, 2);
        EXPECT_EQ(r.counts.rows(), 25);
        EXPECT_EQ(r.counts.cols(), 4);
        EXPECT_EQ(r.frame_values.rows(), 2);
    }
    // One record is marked so that a reallocation that merely shrank the vector would leave 40
    // behind in it.
    runs[1].numor = 40;
    runs[1].counts(0, 0) = 7.0f;

    Allocate_Powder_Numors(2, std::nullopt, std::nullopt, std::nullopt, runs);
    ASSERT_EQ(runs.size(), 2u);
    for (const auto& r : runs) {
        EXPECT_EQ(r.numor, 0);
        EXPECT_EQ(r.ncells, 0);
        EXPECT_TRUE(r.counts.empty());
        EXPECT_TRUE(r.frame_values.empty());
    }
    // Zero or a negative number of records empties the list instead of failing.
    for (int n : {0, -3}) {
        Allocate_Powder_Numors(n, 25, 2, 4, runs);
        EXPECT_TRUE(runs.empty());
    }

    std::vector<SXTAL_Numor_Type> frames;
    Allocate_SXTAL_Numors(2, 6, 4, 3, frames);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].npixels, 6);
    EXPECT_EQ(frames[0].counts.rows(), 6);
    EXPECT_EQ(frames[0].counts.cols(), 3);
    EXPECT_EQ(frames[1].frame_values.rows(), 4);
    frames[0].selected_frames = {3};
    Allocate_SXTAL_Numors(-1, 6, 4, 3, frames);
    EXPECT_TRUE(frames.empty());
}

// The module message is a 150-character field: a longer one is cut, and blanks left at
// the end of the cut or of the message are dropped.
TEST(NumorRecords, ErrorMessageIsCutAt150Characters) {
    struct Case {
        std::string message, expected;
    };
    // Cutting this text with two blanks and a tail at 150 keeps 149 letters and one blank, and
    // that blank is then dropped. Leading blanks stay, as other rows show.
    const std::string x149(149, 'x');
    const Case cases[] = {
        {" The file run.dat does not exist.", " The file run.dat does not exist."},
        {std::string(150, 'a'), std::string(150, 'a')},
        {std::string(150, 'a') + "bcd", std::string(150, 'a')},
        {x149 + "  tail", x149},
        {" short   ", " short"},
    };
    for (const auto& c : cases) {
        // The flag is cleared first so that each row proves Set_Numor_Error raises it.
        Reset_Numor_Error();
        Set_Numor_Error(c.message);
        EXPECT_TRUE(Numor_Error_Flag);
        EXPECT_EQ(Numor_Error_Message, c.expected) << c.message.size();
    }
    Reset_Numor_Error();
    EXPECT_FALSE(Numor_Error_Flag);
    EXPECT_TRUE(Numor_Error_Message.empty());
}
