// A short chamber piece: flute, clarinet, piano (two staves) and cello, 24 measures in six
// systems on two pages. The first two measures are empty and the last one is silent, so a
// full-score Play has something to trim.
#include "model/sample_document.h"

#include "model/document_builder.h"

namespace testbed {

void BuildSampleDocument(Document& doc) {
    doc = Document();
    DocumentBuilder build(doc);
    build.Staves(5).Measures(24);
    const char* names[] = {"Flute", "Clarinet in Bb", "Piano (right)", "Piano (left)", "Violoncello"};
    for (int i = 0; i < 5; ++i) doc.staves[i].name = names[i];
    for (int16_t m = 3; m <= 23; ++m)
        for (int16_t s = 1; s <= 5; ++s)
            if ((m + s) % 4 != 0) build.Music(s, m);
    build.Music(3, 12, 1);  // a second voice in the piano

    build.StaffSet(1, {1, 2}, "Winds").StaffSet(3, {3, 4}, "Piano");
    build.Group(1, 3, 4, "Piano");
    for (int16_t s = 0; s < 6; ++s) build.System(static_cast<int16_t>(4 * s + 1), static_cast<int16_t>(4 * s + 4), {1, 2, 3, 4, 5});
    build.Page(1, 3).Page(4, 6).PageView(1).Leftmost(1);
}

}  // namespace testbed
