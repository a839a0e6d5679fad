// The stand-in host answers the ordinals as the plug-in's contract says, over a built document.
#include <string.h>

#include "model/document_builder.h"
#include "support/host_fixture.h"

namespace testbed {
namespace {

// Calls the host's functions through the ordinals that the running test program itself exports,
// and compares their answers with a document each test builds first through DocumentBuilder.
// Ordinal() looks a function up by number and casts it to the signature the caller names, so that
// signature and its calling convention must match the real function.
template <typename Fn>
Fn Ordinal(int ordinal) {
    return reinterpret_cast<Fn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(ordinal))));
}

class StandInHostTest : public HostTest {};

TEST_F(StandInHostTest, LayerRecordsTellMusicPerSlotMeasureAndLayerAndAreHandedBack) {
    DocumentBuilder(Doc()).Staves(3).Measures(10).Music(2, 4, 3).NoRecord(3, 4, 1).StaffSet(2, {3, 1});
    auto load = Ordinal<void*(__stdcall*)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(2);
    auto release = Ordinal<void(__stdcall*)(void*)>(4);
    // List 65500 is staff set 1 in the slot test below, so 65501 is set 2. Slot 4 of three staves
    // or measure 11 of 10 gives no record, while a known place without music gives a record with
    // flag 0.
    const struct {
        uint32_t list, slot, measure, layer;
        int expected;  // -1: no record
    } cases[] = {
        {0, 2, 4, 3, 1},     {0, 2, 4, 2, 0}, {0, 1, 4, 3, 0},  {0, 3, 4, 1, -1},
        {0, 4, 4, 0, -1},    {0, 2, 11, 3, -1}, {0x10000, 2, 4, 3, 1},  // only the low half of the list counts
        {65501, 2, 4, 0, 0}, // staff set 2 holds staff 1 in slot 2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.list) + "/" + std::to_string(c.slot) + "/" + std::to_string(c.measure) + "/" +
                     std::to_string(c.layer));
        void* record = load(c.list, c.slot, c.measure, c.layer, 0);
        if (c.expected < 0) {
            EXPECT_EQ(nullptr, record);
            continue;
        }
        ASSERT_NE(nullptr, record);
        int16_t flag;
        memcpy(&flag, static_cast<uint8_t*>(record) + 18, 2);
        EXPECT_EQ(c.expected, flag);
        // Each record handed out must come back, or the count checked at the end stays above 0.
        release(record);
    }
    EXPECT_EQ(0, Host().outstandingLayerRecords);
}

TEST_F(StandInHostTest, GroupRecordsComeInAscendingOrderThenTheWalkEnds) {
    DocumentBuilder(Doc()).Staves(4).Group(7, 3, 4).Group(2, 1, 2).Group(5, 2, 2, "", 1);
    auto next = Ordinal<int16_t(__stdcall*)(uint32_t, int16_t*, void*, int32_t)>(14);
    // The walk starts from zeros and writes its position back into keys, so the same array goes
    // into every call. Lists come before numbers in the order, which puts group 5 of list 1 after
    // group 7 of list 0.
    int16_t keys[3] = {0, 0, 0};
    GroupRecord record;
    std::vector<std::pair<int16_t, int16_t>> visited;
    while (next(kGroupRecordTag, keys, &record, 30)) visited.push_back({keys[0], keys[1]});
    EXPECT_EQ((std::vector<std::pair<int16_t, int16_t>>{{0, 2}, {0, 7}, {1, 5}}), visited);
}

TEST_F(StandInHostTest, SlotsAndTheSelectionComeFromTheDocument) {
    DocumentBuilder(Doc()).Staves(4).StaffSet(1, {4, 2}).Selection(2, 3, 5, 9);
    auto slot = Ordinal<int16_t(__stdcall*)(uint32_t, uint32_t)>(31);
    EXPECT_EQ(3, slot(3, 0));
    EXPECT_EQ(2, slot(2, 65500));
    // Set 1 holds staves 4 and 2, so staff 3 has no slot there and the answer is 0.
    EXPECT_EQ(0, slot(3, 65500));

    auto selection = Ordinal<int16_t(__stdcall*)(void*, void*, void*)>(23);
    uint8_t first[4], third[20];
    SelectionRegion region;
    EXPECT_EQ(1, selection(first, &region, third));
    EXPECT_EQ(0, region.iuList);
    EXPECT_EQ(2, region.firstSlot);
    EXPECT_EQ(3, region.lastSlot);
    EXPECT_EQ(5, region.startMeasure);
    EXPECT_EQ(9, region.endMeasure);
    Doc().selection.present = false;
    EXPECT_EQ(0, selection(first, &region, third));
}

}  // namespace
}  // namespace testbed
