// A run of strikes is a few numbers: the strikes share one length, and the one that holds (an
// ornament's note, an even run's last) takes what is left over; the key of each comes from a
// pattern of letters, or for a glissando from the key before it.
#include "listen/note_strikes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "listen/play_marks.h"

namespace testbed {

namespace {

const int kBendStepsPerSemitone = 16;  // a bend moves in steps this fine, or one a tick
const int kMostBendSteps = 64;

// The next key of a glissando's colour from `key` toward `to`.
int NextKey(int key, int to, int colour) {
    int step = to > key ? 1 : -1;
    do key += step;
    while (colour != 0 && key != to && BlackKey(key) != (colour == 2));
    return key;
}

// An ornament's notes a 32nd each (or less on a short note), one of them holding the rest.
struct OrnamentNotes {
    uint8_t ornament;
    const char* notes;
    bool holdsFirst;  // else the last holds
};
const OrnamentNotes kOrnamentNotes[] = {
    {kMordent, "mlm", false},       {kInvertedMordent, "mum", false},  {kLongMordent, "mlmlm", false},
    {kLongInvertedMordent, "mumum", false}, {kTurn, "umlm", false},   {kInvertedTurn, "lmum", false},
    {kDelayedTurn, "mumlm", true},  {kDelayedInvertedTurn, "mlmum", true}, {kSchleifer, "ulm", false},
};

}  // namespace

bool StrikeRun::Start(const ScoreNote& note, const NotePlay* play, uint8_t key, int64_t on, int64_t length,
                      int64_t quarter) {
    on_ = on;
    key_ = current_ = key;
    upper_ = note.upper;
    lower_ = note.lower;
    k_ = 0;
    bool even = true;
    int64_t unit = std::max<int64_t>(1, std::llround(Amount(Taste::kOrnamentNote) * quarter));
    int to = play ? std::max(0, std::min(127, key + play->glideTo)) : key;
    if (play && (play->glide == kGlideKeys || play->glide == kGlideWhiteKeys) && to != key) {
        // A glissando: the note, then every key between it and the next (of its colour) evenly.
        glideTo_ = static_cast<int8_t>(to - key);
        colour_ = play->glide == kGlideKeys ? 0 : BlackKey(key) && BlackKey(to) ? 2 : 1;
        count_ = 1;
        for (int k = NextKey(key, to, colour_); k != to; k = NextKey(k, to, colour_)) ++count_;
        pattern_ = "g";
        cycle_ = true;
    } else if (note.tremolo > 0) {
        // A tremolo of many marks strikes as fast as a hand can; an unmeasured one rolls.
        unit = note.tremolo == kUnmeasuredTremolo
                   ? std::llround(Amount(Taste::kRollStrike) * quarter)
                   : std::max<int64_t>(quarter >> note.tremolo, std::llround(Amount(Taste::kFastestStrike) * quarter));
        count_ = std::max<int64_t>(1, length / std::max<int64_t>(1, unit));
        // Between two notes the strikes alternate: the first note's half from itself, the
        // second's from where an equal first half left off, so that the two make one alternation.
        pattern_ = note.ornament == kTremoloFirst    ? "mu"
                   : note.ornament == kTremoloSecond ? (count_ % 2 ? "ml" : "lm")
                                                     : "m";
        cycle_ = true;
    } else if (note.ornament == kTrill) {
        count_ = std::max<int64_t>(2, length / unit);
        pattern_ = "um";
        cycle_ = true;
    } else {
        const OrnamentNotes* found = nullptr;
        for (const OrnamentNotes& o : kOrnamentNotes)
            if (o.ornament == note.ornament) found = &o;
        if (!found) return false;
        pattern_ = found->notes;
        cycle_ = false;
        count_ = static_cast<int64_t>(std::strlen(found->notes));
        even = false;
        hold_ = found->holdsFirst ? 0 : count_ - 1;
    }
    count_ = std::max<int64_t>(1, std::min(count_, length));
    unit_ = even || count_ * unit > length ? std::max<int64_t>(1, length / count_) : unit;
    if (even || hold_ >= count_) hold_ = count_ - 1;
    rest_ = std::max<int64_t>(0, length - count_ * unit_);
    return true;
}

bool StrikeRun::Next(int64_t* on, int64_t* length, uint8_t* key) {
    if (k_ >= count_) return false;
    *on = on_ + k_ * unit_ + (k_ > hold_ ? rest_ : 0);
    *length = unit_ + (k_ == hold_ ? rest_ : 0);
    size_t period = std::strlen(pattern_);
    char letter = pattern_[cycle_ ? static_cast<size_t>(k_ % static_cast<int64_t>(period)) : static_cast<size_t>(k_)];
    if (letter == 'g') {
        if (k_ > 0) current_ = static_cast<uint8_t>(NextKey(current_, std::max(0, std::min(127, key_ + glideTo_)), colour_));
        *key = current_;
    } else {
        int offset = letter == 'u' ? upper_ : letter == 'l' ? lower_ : 0;
        *key = static_cast<uint8_t>(std::max(0, std::min(127, key_ + offset)));
    }
    ++k_;
    return true;
}

void NoteBends(const NotePlay& play, int64_t on, int64_t value, const std::function<void(int64_t, int)>& put) {
    int cents = play.bendFrom;
    put(on, cents);
    int moves = play.bendMoves + (play.glide == kGlideBend ? 1 : 0);
    int64_t slice = value / std::max(1, moves);
    for (int j = 0; j < moves; ++j) {
        int to = j < play.bendMoves ? play.bendTo[j] : play.glideTo * 100;
        int64_t from = on + j * slice + slice * play.first / 100, until = on + j * slice + slice * play.last / 100;
        int64_t steps = std::max(1, std::min(kMostBendSteps, std::abs(to - cents) * kBendStepsPerSemitone / 100));
        steps = std::min<int64_t>(steps, std::max<int64_t>(1, until - from));
        for (int64_t s = 1; s <= steps; ++s)
            put(from + (until - from) * s / steps, static_cast<int>(cents + (to - cents) * s / steps));
        cents = to;
    }
}

int BendRange(const ScoreMusic& music, size_t staff) {
    int most = -1;
    auto first = std::lower_bound(music.plays.begin(), music.plays.end(), staff,
                                  [](const NotePlay& p, size_t s) { return static_cast<size_t>(p.staff) < s; });
    for (auto it = first; it != music.plays.end() && static_cast<size_t>(it->staff) == staff; ++it) {
        const NotePlay& p = *it;
        if (p.glide == kGlideBend) most = std::max(most, std::abs(p.glideTo) * 100);
        if (p.bendMoves > 0 || p.bendFrom != 0) most = std::max<int>(most, std::abs(p.bendFrom));
        for (int j = 0; j < p.bendMoves; ++j) most = std::max<int>(most, std::abs(p.bendTo[j]));
    }
    if (most < 0) return 0;
    return std::max(2, std::min(kMostBendSemitones, (most + 99) / 100));
}

uint16_t BendValue(int cents, int range) {
    long v = 8192 + std::lround(cents / 100.0 / std::max(1, range) * 8192);
    return static_cast<uint16_t>(std::max(0L, std::min(16383L, v)));
}

void PlaceAsPlayed(const NotePlay& play, const ScoreNote& note, int64_t scale, int64_t quarter, int64_t* at,
                   int64_t* length) {
    int64_t written = note.written * scale, attack = play.attack * scale;
    *length = play.released ? written + play.release * scale - attack : *length - attack;
    *at += attack;
    // A slide bends into the note it goes to, which strikes in tune as it lets go.
    if (play.glide == kGlideBend) *length = std::max(*length, written - attack - 1);
    if (play.rollOf > 1) {
        int64_t step = std::min<int64_t>(std::llround(Amount(Taste::kArpeggioNote) * quarter), written / 2 / (play.rollOf - 1));
        *at += play.roll * step;
        *length -= play.roll * step;
    }
    *length = std::max<int64_t>(1, *length);
}

bool Swung(const ScoreMusic& music, const ScoreNote& note, int64_t scale, int64_t* shift, int64_t* value) {
    if (!note.swingable || note.grace || music.swings.empty()) return false;
    auto after = std::upper_bound(music.swings.begin(), music.swings.end(), note.onset,
                                  [](int32_t tick, const SwingChange& s) { return tick < s.tick; });
    if (after == music.swings.begin()) return false;
    const SwingChange& swing = *(after - 1);
    if (swing.pair <= 0 || static_cast<int64_t>(note.written) * 2 != swing.pair) return false;
    // Pairs count from the start of the measure; a pickup's from its end.
    const std::vector<int32_t>& starts = music.measureStart;
    size_t m = static_cast<size_t>(note.measure);
    if (m < 1 || m >= starts.size()) return false;
    int64_t anchor = starts[m - 1];
    if (m == 1 && starts.size() > 2 && starts[1] - starts[0] < starts[2] - starts[1]) anchor = starts[1];
    int64_t place = ((note.onset - anchor) % swing.pair + swing.pair) % swing.pair;
    int64_t pair = static_cast<int64_t>(swing.pair) * scale, onBeat = std::llround(pair * swing.onBeat);
    if (place == 0) {
        *shift = 0;
        *value = onBeat;
    } else if (place * 2 == swing.pair) {
        *shift = onBeat - pair / 2;
        *value = pair - onBeat;
    } else {
        return false;
    }
    return true;
}

}  // namespace testbed
