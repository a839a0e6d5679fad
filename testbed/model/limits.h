// The most one document may hold, and the most a score file may ask of the 32-bit host to read
// one: each far above any real score and well below what the host's 2 GB can carry; and the
// tempos and levels music plays. Written once here; whoever builds a document checks them as the
// file is read.
#pragma once
#include <stddef.h>
#include <stdint.h>

namespace testbed {

// ---- what the document model numbers -----------------------------------------------------------
const int kMostStaves = 32767;    // staff numbers are signed 16-bit
const int kMostMeasures = 32767;  // and so are measure numbers, which bounds the systems and
                                  // pages too: each holds at least one measure
const int kMostGroups = 32767;    // and group numbers

// ---- what music plays ---------------------------------------------------------------------------
// A tempo or a level a score gives beyond these is none that music uses: the import passes it by,
// as it does a word it does not read. False for what is no number at all.
struct MusicRange {
    double least, most;
    bool Holds(double value) const { return value >= least && value <= most; }
};
// Quarter notes a minute: a tenth of a metronome's slowest beat to four times its fastest, and
// never slower than MIDI's slowest, 3.6.
const MusicRange kTempoRange = {4, 1000};
// Percent: of forte for a dynamic (141 is MIDI's loudest), of full for a volume (100).
const MusicRange kLevelRange = {0, 1000};

// ---- what reading a score may take -------------------------------------------------------------
// The XML of a score, as a file or inflated from one .mxl entry; the largest real scores are
// tens of megabytes.
const size_t kMostXmlBytes = 128u << 20;
// A compressed entry larger than this may inflate at most this many times its compressed size;
// real scores compress 30 to 50 times, a zip bomb a thousand.
const size_t kRatioCheckedFrom = 1u << 20;
const size_t kMostInflateRatio = 250;
// Everything a document and its music take of memory, counted as the file is read.
const size_t kMostDocumentBytes = 256u << 20;
// Elements inside each other; MusicXML nests about ten deep.
const int kMostXmlDepth = 256;
// Characters of one element's own text; a long name or lyric is a few hundred.
const size_t kMostElementText = 1u << 20;
// Characters of any other one piece of a file: an attribute's value, a start tag with all its
// attributes, a comment, a CDATA section, a processing instruction, the DOCTYPE with its internal
// subset. The reader under Wine takes in each such piece whole, and refuses one of 10 MB with a
// message that does not say why.
const size_t kMostMarkupText = 1u << 20;
// Attributes on one element; no element of MusicXML has thirty.
const size_t kMostAttributes = 1024;
// Names of the file's (of elements, attributes, entities) and the literals a reader's message may
// quote with them: the reader under Wine crashes on a message of more than about 1 KB, and one
// message quotes up to three names, or a name and a literal.
const size_t kMostNameLength = 64;
const size_t kMostQuotedLiteral = 160;

}  // namespace testbed
