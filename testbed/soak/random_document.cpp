// The soak's documents: sizes, densities of music, staff sets, groups (some reversed or past the
// score), systems and pages, all drawn from the run's seed so that a seed replays its documents.
#include "soak/random_document.h"

#include <algorithm>
#include <string>

#include "model/document_builder.h"

namespace testbed {

namespace {

// Fills a Document through a DocumentBuilder with random but bounded content. BuildRandomDocument
// draws the numbers of staves and measures first, and the Add functions take them as the ranges
// for their own draws. All of them advance the one generator passed in, so the order of the draws
// is part of the result: a draw added or moved changes everything drawn after it.
int Between(std::mt19937& rng, int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }
bool Chance(std::mt19937& rng, double p) { return std::bernoulli_distribution(p)(rng); }

void AddMusic(std::mt19937& rng, int staves, int measures, DocumentBuilder& builder) {
    for (int staff = 1; staff <= staves; ++staff) {
        const double densities[] = {0.0, 0.002, 0.05, 0.6, 1.0};
        // One density holds for the whole staff, and layers 1 to 3 get a quarter of it. At 1.0
        // layer 0 has music in every measure and each other layer in about one of four.
        double density = densities[Between(rng, 0, 4)];
        if (density == 0.0) continue;
        for (int measure = 1; measure <= measures; ++measure)
            for (int layer = 0; layer < 4; ++layer)
                if (Chance(rng, layer == 0 ? density : density / 4))
                    builder.Music(static_cast<int16_t>(staff), static_cast<int16_t>(measure), layer);
    }
    // Zero staves or measures would give the draws below an empty range, 1 to 0, which
    // uniform_int_distribution does not allow.
    int missing = measures && staves ? Between(rng, 0, 20) : 0;
    for (int i = 0; i < missing; ++i)
        builder.NoRecord(static_cast<int16_t>(Between(rng, 1, staves)), static_cast<int16_t>(Between(rng, 1, measures)),
                         Between(rng, 0, 3));
}

void AddStaffSets(std::mt19937& rng, int staves, DocumentBuilder& builder) {
    for (int16_t set = 1; set <= 8; ++set) {
        // A skipped number leaves a gap in the sets. A set that is kept may still be empty, as it
        // must be when there are no staves.
        if (!Chance(rng, 0.4)) continue;
        std::vector<int16_t> chosen;
        for (int16_t staff = 1; staff <= staves; ++staff)
            if (Chance(rng, 0.3)) chosen.push_back(staff);
        std::shuffle(chosen.begin(), chosen.end(), rng);
        std::string name = Chance(rng, 0.7) ? "Set " + std::to_string(set) : "";
        builder.StaffSetOf(set, chosen, name);
    }
}

void AddGroups(std::mt19937& rng, int staves, DocumentBuilder& builder) {
    int groups = Between(rng, 0, 12);
    for (int i = 0; i < groups; ++i) {
        int16_t number = static_cast<int16_t>(Between(rng, 1, 120));
        // With 10 staves both ends are drawn from 1 to 13. With none the range is 1 to 3, still
        // valid, and every group is missing.
        int16_t first = static_cast<int16_t>(Between(rng, 1, staves + 3));  // past the score: missing
        int16_t last = static_cast<int16_t>(Between(rng, 1, staves + 3));   // before first: reversed
        int16_t firstKey = Chance(rng, 0.1) ? 1 : 0;
        builder.Group(number, first, last, Chance(rng, 0.6) ? "Group " + std::to_string(number) : "", firstKey);
    }
}

void AddSystemsAndPages(std::mt19937& rng, int staves, int measures, DocumentBuilder& builder) {
    std::vector<int16_t> all;
    for (int16_t staff = 1; staff <= staves; ++staff) all.push_back(staff);
    int systems = 0;
    for (int first = 1; first <= measures;) {
        // A system takes 1 to 13 measures, cut off at the last. Of 20 measures, a draw of 12 gives
        // 1-13, and then 9 gives 14-20. Without measures there are no systems and so no pages.
        int last = std::min(measures, first + Between(rng, 0, 12));
        builder.SystemOf(static_cast<int16_t>(first), static_cast<int16_t>(last), all);
        ++systems;
        first = last + 1;
    }
    for (int first = 1; first <= systems;) {
        int last = std::min(systems, first + Between(rng, 0, 5));
        builder.Page(static_cast<int16_t>(first), static_cast<int16_t>(last));
        first = last + 1;
    }
}

}  // namespace

void BuildRandomDocument(std::mt19937& rng, Document* doc) {
    *doc = Document();
    int staves = Between(rng, 0, 64);
    int measures = Chance(rng, 0.05) ? 0 : Between(rng, 1, 400);
    DocumentBuilder builder(*doc);
    builder.Staves(staves).Measures(static_cast<int16_t>(measures));
    AddMusic(rng, staves, measures, builder);
    AddStaffSets(rng, staves, builder);
    AddGroups(rng, staves, builder);
    AddSystemsAndPages(rng, staves, measures, builder);
    if (measures && Chance(rng, 0.5)) builder.Leftmost(static_cast<int16_t>(Between(rng, 1, measures)));
    // The range comes from the pages in the document, so this has to follow AddSystemsAndPages.
    if (!doc->pages.empty() && Chance(rng, 0.5))
        builder.PageView(static_cast<int16_t>(Between(rng, 1, static_cast<int>(doc->pages.size()))));
    // The host only ever reports a selection inside the document.
    if (staves && measures && Chance(rng, 0.6)) {
        // Each upper end is drawn from the lower one upwards, so the slots are never reversed; the
        // measures are not either, unless end is 0.
        int firstSlot = Between(rng, 1, staves), lastSlot = Between(rng, firstSlot, staves);
        int start = Between(rng, 1, measures), end = Chance(rng, 0.2) ? 0 : Between(rng, start, measures);
        builder.Selection(static_cast<int16_t>(firstSlot), static_cast<int16_t>(lastSlot), static_cast<int16_t>(start),
                          static_cast<int16_t>(end));
    }
}

}  // namespace testbed
