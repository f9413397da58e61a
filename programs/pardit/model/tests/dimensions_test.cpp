// The editor's dimensions: every read of a control file takes korvane.dim afresh, a new
// file keeps the dimensions of the first allocation, and the code-word table of the
// reflections has one column per pattern the editor can hold.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "pardit/model/pcr_files.h"
#include "pardit/model/tests/pcr_test_support.h"
#include "state/dimensions.h"
#include "state/pattern_point_arrays.h"
#include "state/reflection_list_arrays.h"
#include "state/refinement_arrays.h"

namespace pardit::testing {
namespace {

using namespace korvane;

void put_dimensions(int points, int reflections, int parameters, int overlaps) {
    put("korvane.dim", "MaxPOINT = " + std::to_string(points) + "   ! points\n" + "MaxREFLX = " + std::to_string(reflections) +
                           "   ! reflections\n" + "MaxPARAM = " + std::to_string(parameters) + "   ! parameters\n" +
                           "MaxOVERL = " + std::to_string(overlaps) + "   ! overlaps\n");
}

class Dimensions : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* k = std::getenv("KORVANE")) suite_ = k;
        unsetenv("KORVANE");
        dir_ = test_folder();
        copy_folder_files(source_root / "examples" / "korvcon", dir_);
        fs::remove(dir_ / "korvane.dim");
        in_ = std::make_unique<In_Folder>(dir_);
    }
    void TearDown() override {
        in_.reset();
        if (suite_) setenv("KORVANE", suite_->c_str(), 1);
    }
    std::optional<std::string> suite_;
    fs::path dir_;
    std::unique_ptr<In_Folder> in_;
};

TEST_F(Dimensions, EveryReadOfAControlFileTakesTheDimensionFileAfresh) {
    struct Step {
        bool file;
        int points, reflections, parameters, overlaps;
    };
    const Step steps[] = {
        {true, 9000, 3000, 300, 600},
        {true, 12000, 4000, 400, 700},
        {false, 70000, 20000, 500, 2024},  // none: the standard values
        {true, 8000, 2500, 350, 650},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.parameters);
        if (s.file) put_dimensions(s.points, s.reflections, s.parameters, s.overlaps);
        else fs::remove("korvane.dim");
        ASSERT_TRUE(Load_Control_File("garnet")) << Error_Text();
        EXPECT_EQ(MaxPOINT, s.points);
        EXPECT_EQ(MaxREFLX, s.reflections);
        EXPECT_EQ(MaxPARAM, s.parameters);
        EXPECT_EQ(MaxOVERL, s.overlaps);
        EXPECT_EQ(NAMPAR.n1, s.parameters);
        EXPECT_EQ(Code_ph.n1, s.reflections);
    }
}

// The suite folder's file, with or without a final separator, when the working folder
// has none; the working folder's file first when both have one.
TEST_F(Dimensions, TheSuiteFoldersFileIsReadWhenTheWorkingFolderHasNone) {
    const fs::path suite = dir_ / "suite";
    fs::create_directories(suite);
    {
        In_Folder in(suite);
        put_dimensions(9500, 3500, 320, 610);
    }
    for (const std::string& folder : {suite.string(), suite.string() + "/"}) {
        SCOPED_TRACE(folder);
        setenv("KORVANE", folder.c_str(), 1);
        ASSERT_TRUE(Load_Control_File("garnet")) << Error_Text();
        EXPECT_EQ(MaxPARAM, 320);
        EXPECT_EQ(MaxREFLX, 3500);
    }
    put_dimensions(9000, 3000, 300, 600);
    ASSERT_TRUE(Load_Control_File("garnet")) << Error_Text();
    EXPECT_EQ(MaxPARAM, 300);
    unsetenv("KORVANE");
}

TEST_F(Dimensions, ANewFileKeepsTheDimensionsOfTheFirstAllocation) {
    put_dimensions(9000, 3000, 300, 600);
    ASSERT_TRUE(Load_Control_File("garnet")) << Error_Text();
    put_dimensions(12000, 4000, 400, 700);
    Init_Pcr_Data();
    EXPECT_EQ(MaxPARAM, 300);
    EXPECT_EQ(NAMPAR.n1, 300);
}

// The reflection code table has one column for each of the 7 patterns the editor can
// hold, whatever NPATT, and the byte account counts them.
TEST_F(Dimensions, TheReflectionCodeTableHasSevenColumns) {
    put_dimensions(9000, 3000, 300, 600);
    ASSERT_TRUE(Load_Control_File("garnet")) << Error_Text();
    EXPECT_TRUE(Code_ph.allocated);
    EXPECT_EQ(Code_ph.n1, 3000);
    EXPECT_EQ(Code_ph.n2, 7);
    EXPECT_EQ(Code_ph.size(), std::size_t{3000} * 7);
    EXPECT_EQ(Array_Bytes(Code_ph, 1), 3000 * 7);
}

// The flag follows the arrays: set by the first allocation, cleared by the release. The
// reset leaves released arrays alone; a new file after a release allocates again, with the
// dimension file of that moment. With no pattern the per-pattern arrays have no column
// while VAR keeps 2 and Code_ph 7; the annealing shape of Y has 2 columns.
TEST_F(Dimensions, TheAllocatedFlagAndTheShapesFollowTheArrays) {
    put_dimensions(9000, 3000, 300, 600);
    ASSERT_TRUE(Load_Control_File("garnet")) << Error_Text();
    EXPECT_TRUE(Refinement_Arrays_Allocated());
    EXPECT_GT(Allocated_Bytes(), 0);
    Deallocate_Refinement_Arrays();
    EXPECT_FALSE(Refinement_Arrays_Allocated());
    put_dimensions(12000, 4000, 400, 700);
    Init_Pcr_Data();
    EXPECT_FALSE(Refinement_Arrays_Allocated());
    EXPECT_FALSE(ILI.allocated);
    EXPECT_EQ(MaxPARAM, 300);
    Allocate_Refinement_Arrays_Once();
    EXPECT_TRUE(Refinement_Arrays_Allocated());
    EXPECT_EQ(NAMPAR.n1, 400);
    Allocate_Refinement_Arrays_Once();
    EXPECT_EQ(NAMPAR.n1, 400);
    put_dimensions(9000, 3000, 300, 600);
    Read_Dimension_File();

    Deallocate_Refinement_Arrays();
    Run_Flags.NPATT = 0;
    Allocate_Refinement_Arrays();
    EXPECT_EQ(WGHT.size(), 0u);
    EXPECT_EQ(IREFS.n2, 0);
    EXPECT_EQ(VAR.n2, 2);
    EXPECT_EQ(Code_ph.n2, 7);
    Deallocate_Refinement_Arrays();
    Run_Flags.NPATT = 4;
    Allocate_Refinement_Arrays();
    EXPECT_EQ(Y.n2, 4);
    const std::int32_t before = Allocated_Bytes();
    Allocate_SimAnneal_Arrays();
    EXPECT_EQ(Y.n1, 9000);
    EXPECT_EQ(Y.n2, 2);
    EXPECT_EQ(Allocated_Bytes(), before - 9000 * 2 * 4);
    Deallocate_Refinement_Arrays();
    Run_Flags.NPATT = 1;
    Init_Pcr_Data();
}

// The engine takes the values of the dimension file as read, without bounds: the editor
// loads the control file all the same, with the limits as written.
TEST_F(Dimensions, ADimensionFileIsTakenAsReadWithoutBounds) {
    put_dimensions(70000, -5, 400, 700);
    ASSERT_TRUE(Load_Control_File("garnet")) << Error_Text();
    EXPECT_EQ(MaxREFLX, -5);
    EXPECT_EQ(MaxPARAM, 400);
    EXPECT_EQ(Run_Flags.NPATT, 1);
    fs::remove("korvane.dim");
    EXPECT_TRUE(Load_Control_File("garnet")) << Error_Text();
}

}  // namespace
}  // namespace pardit::testing
