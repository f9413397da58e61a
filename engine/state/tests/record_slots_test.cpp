/*
 * Checks Record_Slots, a table of fixed size that builds its records when they are first reached,
 * yet must behave as if all had existed from the start. Reaching a slot builds the ones before it
 * too, and changes made through For_Every_Slot also show in slots built later. The last test
 * applies this to the program's own pattern, phase and atom tables.
 */
#include "state/record_slots.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "state/atom_records.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"

namespace korvane {
namespace {

// The starting values differ from zero and from an empty label, so a slot that was merely cleared
// would be noticed.
struct Labelled {
    std::string Label = "none";
    int Count = 3;
    std::array<float, 2000> Values{};   // a few pages per slot
};
using Table = Record_Slots<Labelled, 40>;

TEST(RecordSlots, UnusedSlotsReadAsTheStartingRecordAndFollowEveryChange) {
    Table t;
    EXPECT_EQ(t.Built().size(), 0u);
    t[2].Label = "Fe1";
    // Reaching index 2 builds slots 0 to 2.
    EXPECT_EQ(t.Built().size(), 3u);
    t.For_Every_Slot([](Labelled& r) { r.Count = 7; });
    t.For_Every_Slot([](Labelled& r) { r.Values[5] += 1.5f; });
    // Slot 30 is built after the changes and must look as if it had been there.
    EXPECT_EQ(t.Peek(30).Count, 7);
    // Peek shows what slot 30 would hold without building it.
    EXPECT_EQ(t.Built().size(), 3u);
    for (std::size_t i : {0u, 2u, 30u, 39u}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t[i].Count, 7);
        // A change added twice to a late slot would give 3.0 here.
        EXPECT_EQ(t[i].Values[5], 1.5f);
        EXPECT_EQ(t[i].Label, i == 2 ? "Fe1" : "none");
    }
    EXPECT_EQ(t.Built().size(), 40u);
    t.fill(Labelled{});
    EXPECT_EQ(t[39].Count, 3);
    EXPECT_EQ(t[2].Label, "none");
}

TEST(RecordSlots, CopiesHoldEqualRecordsWhateverWasBuiltOnEitherSide) {
    Table a;
    a[1].Label = "O2";
    a.For_Every_Slot([](Labelled& r) { r.Count = -1; });
    Table b;
    b[10].Label = "stale";
    // The target has eleven slots built and the source two; slot 10 must lose its old label
    // although the source never built it.
    b = a;
    const Table c(a);
    // The cast gives both pointers one type, as the list in the loop requires.
    for (const Table* t : {static_cast<const Table*>(&b), &c}) {
        ASSERT_EQ(t->size(), 40u);
        for (std::size_t i = 0; i < t->size(); ++i) {
            EXPECT_EQ((*t)[i].Label, i == 1 ? "O2" : "none") << i;
            EXPECT_EQ((*t)[i].Count, -1) << i;
        }
    }
    int n = 0;
    for (const Labelled& r : a) n += r.Count;   // iterating sees all slots
    EXPECT_EQ(n, -40);
}

TEST(RecordSlots, SlotsBuiltFromSeveralThreadsAreBuiltOnceAndStayInPlace) {
    Table t;
    Labelled* first = &t[0];
    first->Label = "kept";
    std::vector<std::thread> threads;
    std::vector<Labelled*> seen(8);
    for (int k = 0; k < 8; ++k)
        threads.emplace_back([&t, &seen, k] {
            // Starting at 39 makes the threads compete to build the table at their first access.
            // Each thread writes its own element k, so their writes do not collide, and slot 0 is
            // left alone.
            for (std::size_t i = 39; i > 0; --i) t[i].Values[k] = 1.0f;
            seen[k] = &t[0];
        });
    for (auto& th : threads) th.join();
    // Building further slots must not move existing ones, since callers keep pointers to them.
    for (Labelled* p : seen) EXPECT_EQ(p, first);
    EXPECT_EQ(t[0].Label, "kept");
    // A slot built twice would lose the values some threads had already written.
    for (std::size_t i = 1; i < 40; ++i)
        for (int k = 0; k < 8; ++k) ASSERT_EQ(t[i].Values[k], 1.0f) << i << " " << k;
}

// The run's resets leave the slots a run never used unbuilt, and those slots read as
// reset records: the pattern flags and weights read before the reset are kept.
TEST(RecordSlots, RunResetsBuildNoSlotAndGiveTheStartingValues) {
    Pattern_Records[1].Flag = 0;
    Pattern_Records[1].W_PAT = 0.25f;
    Pattern_Records[1].Npr = 5;
    Phase_Records[0].Max_dst = 9.0f;
    // The sizes are taken after the writes above, which may build slots themselves, so a
    // difference can come only from the resets.
    const std::size_t patterns = Pattern_Records.Built().size();
    const std::size_t phases = Phase_Records.Built().size();
    const std::size_t atoms = Atom_Records.Built().size();
    Reset_Pattern_Records();
    Reset_Phase_Records();
    Reset_Atom_Records();
    EXPECT_EQ(Pattern_Records.Built().size(), patterns);
    EXPECT_EQ(Phase_Records.Built().size(), phases);
    EXPECT_EQ(Atom_Records.Built().size(), atoms);

    EXPECT_EQ(Pattern_Records[1].Flag, 0);
    EXPECT_EQ(Pattern_Records[1].W_PAT, 0.25f);
    EXPECT_EQ(Pattern_Records[1].Npr, 7);
    EXPECT_EQ(Pattern_Records[0].Lambda1, 1.54056f);
    // Reading the last slot builds it, so this must follow the size checks. The starting record
    // depends on the slot: the first has a wavelength, the last has 0.
    EXPECT_EQ(Pattern_Records[Max_Patterns - 1].Lambda1, 0.0f);
    EXPECT_EQ(Pattern_Records[Max_Patterns - 1].Flag, 1);
    for (int ph : {0, NPHT - 1}) {
        EXPECT_EQ(Phase_Records[ph].Max_dst, 2.5f) << ph;
        EXPECT_EQ(Phase_Records[ph].Last_Labelled_Slot, Last_Fixed_Slot) << ph;
    }
    EXPECT_EQ(Atom_Records[NATS - 1].Atom, "");
}

}  // namespace
}  // namespace korvane
