// A NotePlay is made the first time a note turns out to ask for one, and each family of marks
// fills in its part: the rolls of a part's arpeggios, the harmonics of its chords, then its notes'
// gestures in file order.
#include "listen/note_plays.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace testbed {

namespace {


// The part's NotePlays as they are made, by raw note.
class Plays {
public:
    Plays(const std::vector<NoteSpot>& spots, ScoreMusic* music) : spots_(spots), music_(music) {}
    ScoreNote* Note(size_t raw) const {
        const NoteSpot& s = spots_[raw];
        return s.staff < 0 ? nullptr : &music_->staves[s.staff].notes[s.note];
    }
    int Staff(size_t raw) const { return spots_[raw].staff; }
    NotePlay* operator[](size_t raw) {
        ScoreNote* note = Note(raw);
        if (!note) return nullptr;
        auto made = made_.find(raw);
        if (made != made_.end()) return &made->second;
        NotePlay play = {};
        play.onset = note->onset;
        play.staff = static_cast<int16_t>(spots_[raw].staff);
        play.pitch = play.key = note->pitch;
        play.layer = note->layer;
        play.first = 25;  // the text's own defaults for a bend's move
        play.last = 75;
        play.passes = kEveryPass;
        return &made_.emplace(raw, play).first->second;
    }
    // Into the music, their notes marked.
    void Keep() {
        for (auto& made : made_) {
            Note(made.first)->played = 1;
            music_->plays.push_back(made.second);
        }
    }

private:
    const std::vector<NoteSpot>& spots_;
    ScoreMusic* music_;
    std::map<size_t, NotePlay> made_;
};

// The notes of an arpeggio, however many staves they stand on, roll together when they share
// their onset and number: from the lowest up, or from the highest down. A note marked
// non-arpeggiate is struck with its chord, as every note not marked is.
void Rolls(const RawPart& part, Plays& plays) {
    std::map<std::pair<int32_t, int>, std::vector<size_t>> rolls;
    for (size_t i = 0; i < part.notes.size(); ++i) {
        const RawNote& raw = part.notes[i];
        if ((raw.arpeggio == kRolledUp || raw.arpeggio == kRolledDown) && !raw.grace && plays.Note(i))
            rolls[{plays.Note(i)->onset, raw.arpeggioNumber}].push_back(i);
    }
    for (auto& roll : rolls) {
        std::vector<size_t>& notes = roll.second;
        if (notes.size() < 2) continue;
        bool down = part.notes[notes.front()].arpeggio == kRolledDown;
        std::stable_sort(notes.begin(), notes.end(), [&](size_t a, size_t b) {
            return down ? part.notes[a].pitch > part.notes[b].pitch : part.notes[a].pitch < part.notes[b].pitch;
        });
        for (size_t k = 0; k < notes.size() && k < 255; ++k) {
            NotePlay* play = plays[notes[k]];
            play->roll = static_cast<uint8_t>(k);
            play->rollOf = static_cast<uint8_t>(std::min<size_t>(255, notes.size()));
        }
    }
}

// Semitones a harmonic sounds above the string it is played on, touched `touched` semitones above
// it: the partial whose node the finger finds there; 0 where there is none.
int HarmonicAbove(int touched) {
    if (touched <= 0) return 0;
    double rest = std::pow(2.0, -touched / 12.0);  // the share of the string beyond the finger
    for (int partial = 2; partial <= 8; ++partial)
        for (int k = 1; k < partial; ++k)
            if (std::fabs(rest - static_cast<double>(k) / partial) < 0.012 * rest)
                return static_cast<int>(std::lround(12 * std::log2(partial)));
    return 0;
}

// The open strings of a General MIDI string instrument, low to high: where a natural harmonic
// written only as its touching note is played. Empty for the rest.
std::vector<int> OpenStrings(int program) {
    if (program == 40) return {55, 62, 69, 76};
    if (program == 41) return {48, 55, 62, 69};
    if (program == 42) return {36, 43, 50, 57};
    if (program == 43 || (program >= 32 && program <= 39)) return {28, 33, 38, 43};
    if (program >= 24 && program <= 31) return {40, 45, 50, 55, 59, 64};
    return {};
}

// A harmonic sounding beyond MIDI's keys is not heard, as no note beyond them is.
void SoundAt(NotePlay* play, int key) {
    if (key > 127) play->silent = true;
    else play->key = static_cast<uint8_t>(key);
}

// A chord's harmonic as it sounds. Its touching note with a stopped (base) note sounds the partial
// above the base; a natural harmonic's touching note alone sounds above the nearest open string
// below it that has a node there. The touching note is not struck itself; a harmonic written at
// its sounding pitch, or as a plain circle, sounds as written.
void Harmonic(const RawPart& part, size_t first, size_t end, int program, Plays& plays) {
    size_t touching = end, base = end;
    for (size_t i = first; i < end; ++i) {
        if (!plays.Note(i)) continue;
        if (part.notes[i].harmonic & kTouchingPitch) touching = i;
        else if (part.notes[i].harmonic & kBasePitch) base = i;
    }
    if (touching == end) return;
    // An artificial harmonic's stopped note may be written as a plain note: the chord's other one.
    bool artificial = part.notes[touching].harmonic & kArtificial;
    for (size_t i = first; i < end && artificial && base == end; ++i)
        if (i != touching && plays.Note(i)) base = i;
    int touched = part.notes[touching].pitch;
    if (base != end) {
        int above = HarmonicAbove(touched - part.notes[base].pitch);
        if (above == 0) return;
        SoundAt(plays[base], part.notes[base].pitch + above);
        plays[touching]->silent = true;
        return;
    }
    if (artificial) return;
    std::vector<int> strings = OpenStrings(program);
    for (auto string = strings.rbegin(); string != strings.rend(); ++string)
        if (*string < touched && HarmonicAbove(touched - *string) > 0) {
            SoundAt(plays[touching], *string + HarmonicAbove(touched - *string));
            return;
        }
}

void Harmonics(const RawPart& part, Plays& plays) {
    for (size_t first = 0; first < part.notes.size();) {
        size_t end = first + 1;
        while (end < part.notes.size() && part.notes[end].chord) ++end;
        bool any = false;
        for (size_t i = first; i < end; ++i) any = any || part.notes[i].harmonic != 0;
        if (any) Harmonic(part, first, end, part.program, plays);
        first = end;
    }
}

// How an instrument plays a glissando or slide: strings, voices, a trombone and a fretless bass
// bend into the next note; keyboards, mallets and the harp go over the white keys; anything else
// (frets, a wind's keys) over every key between.
uint8_t GlideOf(int program, int semitones) {
    bool bends = program == 35 || (program >= 40 && program <= 44) || (program >= 48 && program <= 54) || program == 57;
    if (bends && std::abs(semitones) <= kMostBendSemitones) return kGlideBend;
    if (program < 24 || program == 46) return kGlideWhiteKeys;
    return kGlideKeys;
}

// The stop of a glissando or slide of this kind and number, on one of the notes soon after it.
const RawGesture* StopOf(const RawPart& part, size_t from, std::vector<bool>& used) {
    const size_t kNotesLooked = 256;  // a chord of many voices between, at most
    const RawGesture& start = part.gestures[from];
    GestureKind stop = start.kind == GestureKind::kSlideStart ? GestureKind::kSlideStop : GestureKind::kGlissandoStop;
    for (size_t g = from + 1; g < part.gestures.size() && part.gestures[g].note <= start.note + kNotesLooked; ++g) {
        const RawGesture& other = part.gestures[g];
        if (other.note > start.note && other.kind == stop && other.number == start.number && !used[g]) {
            used[g] = true;
            return &other;
        }
    }
    return nullptr;
}

// A note's bends in order, in cents: a pre-bend is struck bent; a bend moves from where the note
// is; a release comes back from the bend before it, held over from the note tied to it when it
// is the note's first.
void Bend(const RawGesture& g, NotePlay* play, int& cents) {
    const int most = kMostBendSemitones * 100;
    int value = static_cast<int>(std::lround(g.value * 100));
    bool fresh = play->bendMoves == 0 && cents == 0;
    if (play->bendMoves == 0) {  // the first move's place in the note is the bends'
        play->first = g.first;
        play->last = g.last;
    }
    if (g.kind == GestureKind::kPreBend) {
        cents = std::min(most, std::abs(value));
        if (play->bendMoves == 0) {
            play->bendFrom = static_cast<int16_t>(cents);
            return;
        }
    } else if (g.kind == GestureKind::kBendRelease) {
        if (fresh) cents = play->bendFrom = static_cast<int16_t>(std::min(most, std::abs(value)));
        cents -= std::abs(value);
    } else {
        cents += value;
    }
    cents = std::max(-most, std::min(most, cents));
    if (play->bendMoves < kMostBendMoves) play->bendTo[play->bendMoves++] = static_cast<int16_t>(cents);
}

// A mute on one note: its staff's program changes for it alone.
void Mute(const RawPart& part, const RawGesture& g, int staff, const ScoreNote& note, ScoreMusic* music) {
    int16_t s = static_cast<int16_t>(staff);
    music->controls.push_back(StaffControl{note.onset, s, kProgramChange, g.number});
    music->controls.push_back(
        StaffControl{note.onset + note.duration, s, kProgramChange, static_cast<uint8_t>(std::max(0, part.program))});
}

int32_t Ticks(double quarters, int ticksPerQuarter) {
    return static_cast<int32_t>(std::max(-1e9, std::min(1e9, std::round(quarters * ticksPerQuarter))));
}

void Gestures(const RawPart& part, Plays& plays, ScoreMusic* music) {
    std::vector<bool> used(part.gestures.size(), false);
    std::map<size_t, int> bent;  // cents each note is bent by so far
    for (size_t g = 0; g < part.gestures.size(); ++g) {
        const RawGesture& gesture = part.gestures[g];
        size_t raw = gesture.note;
        NotePlay* play = plays[raw];
        if (!play) continue;
        switch (gesture.kind) {
        case GestureKind::kBend:
        case GestureKind::kPreBend:
        case GestureKind::kBendRelease: Bend(gesture, play, bent[raw]); break;
        case GestureKind::kGlissandoStart:
        case GestureKind::kSlideStart:
            if (const RawGesture* stop = StopOf(part, g, used)) {
                int to = part.notes[stop->note].pitch - part.notes[raw].pitch;
                if (to == 0 || part.notes[stop->note].pitch < 0 || music->staves[plays.Staff(raw)].percussion) break;
                play->glideTo = static_cast<int8_t>(std::max(-127, std::min(127, to)));
                play->glide = GlideOf(music->staves[plays.Staff(raw)].program, to);
                play->first = gesture.first;
                play->last = gesture.last;
            }
            break;
        case GestureKind::kAttack: play->attack = Ticks(gesture.value, music->ticksPerQuarter); break;
        case GestureKind::kRelease:
            play->release = Ticks(gesture.value, music->ticksPerQuarter);
            play->released = true;
            break;
        case GestureKind::kTimeOnly: play->passes = gesture.passes; break;
        case GestureKind::kMute: Mute(part, gesture, plays.Staff(raw), *plays.Note(raw), music); break;
        default: break;
        }
    }
}

}  // namespace

void GatherNotePlays(const RawPart& part, const std::vector<NoteSpot>& spots, ScoreMusic* music) {
    Plays plays(spots, music);
    Rolls(part, plays);
    Harmonics(part, plays);
    Gestures(part, plays, music);
    plays.Keep();
}

void SortNotePlays(ScoreMusic* music) {
    std::stable_sort(music->plays.begin(), music->plays.end(), [](const NotePlay& a, const NotePlay& b) {
        return a.staff != b.staff ? a.staff < b.staff : a.onset < b.onset;
    });
    std::stable_sort(music->swings.begin(), music->swings.end(),
                     [](const SwingChange& a, const SwingChange& b) { return a.tick < b.tick; });
}

SwingChange SwingOf(const RawSwing& swing, int32_t tick, int ticksPerQuarter) {
    if (swing.type <= 0) return SwingChange{tick, 0, 0.5};
    // The ratio as the file writes it, so long as neither note of the pair is left a sliver.
    double onBeat = static_cast<double>(swing.first) / (swing.first + swing.second);
    int32_t pair = static_cast<int32_t>(std::lround(2 * swing.type * ticksPerQuarter));
    return SwingChange{tick, pair, std::max(0.125, std::min(0.875, onBeat))};
}

const NotePlay* FindPlay(const ScoreMusic& music, size_t staff, const ScoreNote& note) {
    if (!note.played) return nullptr;
    auto first = std::lower_bound(music.plays.begin(), music.plays.end(), std::make_pair(staff, note.onset),
                                  [](const NotePlay& p, const std::pair<size_t, int32_t>& at) {
                                      return static_cast<size_t>(p.staff) != at.first
                                                 ? static_cast<size_t>(p.staff) < at.first
                                                 : p.onset < at.second;
                                  });
    for (auto p = first; p != music.plays.end() && static_cast<size_t>(p->staff) == staff && p->onset == note.onset; ++p)
        if (p->pitch == note.pitch && p->layer == note.layer) return &*p;
    return nullptr;
}

}  // namespace testbed
