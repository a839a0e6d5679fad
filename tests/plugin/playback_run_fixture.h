// What the playback-run tests share: the plug-in's playback run through the probe, bound to the
// companion, over a plain window in place of the dialog, with what must hold after every play.
#pragma once
#include <windows.h>
#include <string.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support/host_fixture.h"

namespace testbed {

const uint16_t kSystemList1 = 1000;  // the builder's list of staff system 1

using RunPlaybackFn = void(__stdcall*)(HWND, int16_t, int16_t, int16_t, uint16_t);
using PlayRequestFn = void(__stdcall*)(HWND, const SettingsRecord*);
using AdjustFn = int32_t(__stdcall*)(int32_t, int32_t, int16_t, uint16_t);

inline std::vector<int16_t> StavesOf(uint16_t list) {
    std::vector<int16_t> staves;
    for (int position = 0; const IUEntry* entry = Doc().Entry(list, position); ++position)
        staves.push_back(entry->staff);
    return staves;
}

// The (slot, measure, layer) of every layer record asked for, in order.
struct LayerAsk {
    int16_t slot, measure, layer;
    bool operator==(const LayerAsk& o) const { return slot == o.slot && measure == o.measure && layer == o.layer; }
};
inline std::ostream& operator<<(std::ostream& out, const LayerAsk& a) {
    return out << "(slot " << a.slot << ", m " << a.measure << ", layer " << a.layer << ")";
}
inline std::vector<LayerAsk> LayerAsks() {
    std::vector<LayerAsk> asks;
    for (const Call& c : CallsOf({"ord2"}))
        asks.push_back(LayerAsk{static_cast<int16_t>(c.args[1]), static_cast<int16_t>(c.args[2]),
                                static_cast<int16_t>(c.args[3])});
    return asks;
}

inline int ProgressTexts() {
    int n = 0;
    for (const std::string& text : Host().statusTexts) n += text.find(" Measure = ") != std::string::npos;
    return n;
}

// The playback run's own code through the probe, bound to the companion, over a plain window.
class PlaybackRunTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ASSERT_NE(nullptr, LoadCompanion(VariantFolder("")));
        ASSERT_NE(nullptr, LoadProbe());
        ASSERT_EQ(1, ProbeFn<int32_t(__stdcall*)(int32_t, int32_t)>("Probe_HandShakeStep")(2, 4));
        dialog = CreateWindowExA(0, "STATIC", "playback", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, Host().mainWindow,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, dialog);
    }
    void TearDown() override {
        DestroyWindow(dialog);
        HostTest::TearDown();
    }

    // Marks the start of a play: the lists as they are, a clean log.
    void Begin() {
        listsBefore = Doc().iuLists;
        listsBefore.erase(kTemporaryIUList);
        Log().calls.clear();
        Host().statusTexts.clear();
        Host().plays.clear();
    }
    // What must hold after every play, whatever it played.
    void ExpectCleanAfterPlay() {
        EXPECT_TRUE(StavesOf(kTemporaryIUList).empty()) << "the temporary IU list is left filled";
        EXPECT_EQ(0, Host().outstandingLayerRecords) << "layer records not handed back";
        std::map<uint16_t, std::vector<IUEntry>> lists = Doc().iuLists;
        lists.erase(kTemporaryIUList);
        ASSERT_EQ(listsBefore.size(), lists.size());
        for (const auto& [number, entries] : listsBefore) {
            SCOPED_TRACE(number);
            ASSERT_EQ(entries.size(), lists[number].size());
            EXPECT_EQ(0, memcmp(entries.data(), lists[number].data(), entries.size() * sizeof(IUEntry)));
        }
        EXPECT_EQ(nullptr, ProbeFn<const char*(__stdcall*)(void)>("Probe_SavedStatusText")());
    }
    void RunPlayback(int16_t start, int16_t stop, int16_t staff = 0, uint16_t list = kScoreIUList) {
        Begin();
        ProbeFn<RunPlaybackFn>("Probe_RunPlayback")(dialog, start, stop, staff, list);
        ExpectCleanAfterPlay();
    }
    void PlayRequest(const SettingsRecord& settings) {
        Begin();
        ProbeFn<PlayRequestFn>("Probe_PlayRequest")(dialog, &settings);
        ExpectCleanAfterPlay();
    }
    // The one play asked of the host, as "first-last staff S list L", or "" when none.
    std::string Played() {
        if (Host().plays.empty()) return "";
        EXPECT_EQ(1u, Host().plays.size());
        const PlayedRequest& p = Host().plays.back();
        return std::to_string(p.first) + "-" + std::to_string(p.last) + " staff " + std::to_string(p.staff) +
               " list " + std::to_string(p.iuList);
    }
    void ExpectHiddenThenShown() {
        EXPECT_TRUE(SameCalls(CallsOf({"ShowWindow"}), {{"ShowWindow", {Cell(dialog), SW_HIDE}},
                                                         {"ShowWindow", {Cell(dialog), SW_SHOWNORMAL}}}));
    }

    HWND dialog = nullptr;
    std::map<uint16_t, std::vector<IUEntry>> listsBefore;
};

}  // namespace testbed
