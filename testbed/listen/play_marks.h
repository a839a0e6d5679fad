// How a player plays what the marks leave open. Every amount that is a matter of taste is one row
// here, so that a change of taste is one row; the literal play uses none of them.
#pragma once
#include <stddef.h>

namespace testbed {

// Keeps a compile-time table of playing amounts and looks them up by enumerator. An enumerator's
// integer value is the index of its row in kTaste, so a lookup is a plain array access with no
// search. That works only while the enum and the table have the same order and length, which a
// compile-time check enforces. A new amount therefore needs an enumerator and a row at the same
// position in both lists.
enum class Taste {
    kPlainLength,
    kStaccatoLength,
    kStaccatissimoLength,
    kSpiccatoLength,
    kDetachedLegatoLength,
    kTenutoLength,
    kSlurredLength,
    kBreathGap,
    kAccent,
    kStrongAccent,
    kWedgeStep,
    kFermata,
    kSlowerTo,
    kFasterTo,
    kPaceQuarters,
    kOrnamentNote,
    kAppoggiatura,
    kArpeggioNote,
    kRollStrike,
    kFastestStrike,
    kPlainGap,
    kPaceBarlines,
    kDottedAppoggiatura,
    // Stays last: with no explicit values above it, it equals the number of amounts, and it has no
    // row of its own.
    kCount
};

struct TasteRow {
    Taste what;
    const char* mark;
    // A bare number whose unit differs by row (a share, quarters, velocity, seconds, barlines);
    // `means` states the unit, so amounts of different rows can't be mixed freely.
    double amount;
    const char* means;
};

constexpr TasteRow kTaste[] = {
    {Taste::kPlainLength, "a note with no mark of length, however short", 0.75, "of its value at least, whatever its gap"},
    {Taste::kStaccatoLength, "staccato", 0.5, "of its value"},
    {Taste::kStaccatissimoLength, "staccatissimo", 0.25, "of its value"},
    {Taste::kSpiccatoLength, "spiccato", 0.3, "of its value"},
    {Taste::kDetachedLegatoLength, "detached-legato (tenuto and staccato)", 0.75, "of its value"},
    {Taste::kTenutoLength, "tenuto", 1.0, "of its value"},
    {Taste::kSlurredLength, "under a slur, but its last note", 1.0, "of its value"},
    {Taste::kBreathGap, "breath mark, caesura", 0.25, "quarters of silence taken from the note before (half of it at most)"},
    {Taste::kAccent, "accent", 20, "velocity above its neighbours"},
    {Taste::kStrongAccent, "strong-accent", 32, "velocity above its neighbours"},
    {Taste::kWedgeStep, "a wedge with no dynamic after it toward its way", 16, "velocity by its end (a dynamic level)"},
    {Taste::kFermata, "fermata", 1.75, "times its value, the music after it as much later"},
    {Taste::kSlowerTo, "rit., rall. with no slower tempo mark ending it", 0.75, "of the tempo it slows from, by its span's end"},
    {Taste::kFasterTo, "accel. with no faster tempo mark ending it", 1.25, "of the tempo it hurries from, by its span's end"},
    {Taste::kPaceQuarters, "rit., rall., accel. on their way", 1, "quarters a step of tempo"},
    {Taste::kOrnamentNote, "a note of a trill, mordent or turn", 0.125, "quarters (a 32nd), shorter on a short note"},
    {Taste::kAppoggiatura, "an appoggiatura (a grace note without slash)", 0.5, "of its note, which starts as much later"},
    {Taste::kArpeggioNote, "a note of an arpeggio after the one below (or above) it", 0.0625, "quarters (a 64th), the whole roll within half its chord"},
    {Taste::kRollStrike, "a strike of an unmeasured tremolo", 0.125, "quarters (a 32nd), evenly through the note"},
    {Taste::kFastestStrike, "the strikes of a tremolo of many marks", 0.0625, "quarters (a 64th) at the shortest: a hand strikes no faster"},
    {Taste::kPlainGap, "a note with no mark of length", 0.04, "seconds of silence before the next, at any tempo: a repeated note heard again"},
    {Taste::kPaceBarlines, "rit., rall., accel.: their span", 2, "barlines on, or sooner at a double bar, their dashes' end or a tempo"},
    {Taste::kDottedAppoggiatura, "an appoggiatura before a dotted note", 2.0 / 3, "of its note, which starts as much later"},
};

constexpr bool RowsInOrder() {
    for (int i = 0; i < static_cast<int>(Taste::kCount); ++i)
        if (static_cast<int>(kTaste[i].what) != i) return false;
    // The loop can't notice surplus rows at the end, so the lengths are compared too; with too few
    // rows, the loop's read past the array already stops constant evaluation, and the build.
    return sizeof(kTaste) / sizeof(kTaste[0]) == static_cast<size_t>(Taste::kCount);
}
static_assert(RowsInOrder(), "one row per amount, in the order of Taste");

// Indexes without a bounds check, so `what` must be a real amount and not kCount.
// Amount(Taste::kAccent) reads row 8 and gives 20.
constexpr double Amount(Taste what) { return kTaste[static_cast<int>(what)].amount; }

}  // namespace testbed
