/*
 * Collects what one direction says and turns it into playback rows of the part: tempos, dynamics,
 * wedges, controls and swings. BeginDirection clears the shared fields and notes the position, the
 * element handlers fill them, and Add files them together, since the offset, the staff and the
 * sound all bear on rows from other elements. A sound that stands outside a direction has nothing
 * to wait for, so its values go straight to the part at the current position. Pedal changes, mutes
 * and swings follow the same split, by whether a direction is open around them.
 */
#include "score/direction_reader.h"

#include <algorithm>
#include <cmath>

#include "model/limits.h"
#include "score/instrument_reader.h"
#include "score/musicxml_values.h"
#include "score/tempo_words.h"

namespace testbed {

namespace {

const int kPizzicatoProgram = 45;  // General MIDI's pizzicato strings, from 0

// A pedal of a <sound>: yes, no, or how far down in percent.
int PedalValue(const std::wstring& text) {
    if (text == L"yes") return 127;
    if (text == L"no") return 0;
    // Percentages are clamped to 0 to 100 and scaled to the MIDI range: 50 gives 63.5, rounded to
    // 64.
    return static_cast<int>(std::lround(std::max(0.0, std::min(100.0, Number(text))) * 127 / 100));
}

}  // namespace

void DirectionReader::BeginDirection(const ElementName&, const std::vector<Attribute>&) {
    if (!reading_.InMeasure()) return;
    // A fresh set of fields keeps the marks of the last direction out of this one. The position is
    // taken now because Add needs the place where the direction began.
    direction_ = DirectionFields();
    direction_.at = reading_.place.position;
}

void DirectionReader::BeginOffset(const ElementName&, const std::vector<Attribute>& attributes) {
    // Add moves the direction by its offset only when this is set; otherwise the offset concerns
    // the printed place alone.
    direction_.offsetSounds = IsYes(attributes, L"sound");
}

void DirectionReader::Wedge(const ElementName&, const std::vector<Attribute>& attributes) {
    const std::wstring* type = Find(attributes, L"type");
    if (!type || !reading_.InMeasure()) return;
    if (*type == L"crescendo") direction_.wedge = 1;
    if (*type == L"diminuendo") direction_.wedge = -1;
    // Zero is a real value here, the end of a wedge; Add takes anything above -2 as a wedge to
    // file.
    if (*type == L"stop") direction_.wedge = 0;
}

void DirectionReader::Pedal(const ElementName&, const std::vector<Attribute>& attributes) {
    const std::wstring* type = Find(attributes, L"type");
    if (!type || !reading_.InMeasure()) return;
    if (*type == L"start" || *type == L"resume") direction_.pedal.push_back(127);
    if (*type == L"stop" || *type == L"discontinue") direction_.pedal.push_back(0);
    // A change lifts the pedal and presses it again at one onset, so the 0 must stay before the
    // 127.
    if (*type == L"change") direction_.pedal.insert(direction_.pedal.end(), {0, 127});
}

void DirectionReader::Dashes(const ElementName&, const std::vector<Attribute>& attributes) {
    const std::wstring* type = Find(attributes, L"type");
    if (!type || !reading_.InMeasure()) return;
    if (*type == L"start") direction_.dashes = 1;
    if (*type == L"stop") direction_.dashes = -1;
}

void DirectionReader::DirectionOffset(const ElementName&, const std::wstring& text) {
    if (reading_.InMeasure()) direction_.offset = Number(text);
}

void DirectionReader::DirectionStaff(const ElementName&, const std::wstring& text) {
    if (!reading_.InMeasure()) return;
    double staff = Number(text);
    // Staff 0 stands for no particular staff. The range is tested on the double, before the cast.
    direction_.staff = staff >= 1 && staff <= kMostStaves ? static_cast<int>(staff) : 0;
}

void DirectionReader::BeatUnit(const ElementName&, const std::wstring& text) {
    // The first unit is kept but all are counted: a mark such as quarter = eighth counts two, and
    // Add then reads no tempo from it.
    if (reading_.Within(L"direction") && direction_.beatUnits++ == 0) direction_.beatUnit = Collapse(text);
}

void DirectionReader::BeatUnitDot(const ElementName&, const std::wstring&) {
    // Dots count only while the first unit is the latest, so those of a second unit do not
    // lengthen it.
    if (reading_.Within(L"direction") && direction_.beatUnits == 1) ++direction_.dots;
}

void DirectionReader::PerMinute(const ElementName&, const std::wstring& text) {
    if (reading_.Within(L"direction")) direction_.perMinute = LeadingNumber(text);
}

void DirectionReader::Words(const ElementName&, const std::wstring& text) {
    // The space keeps the texts of neighbouring elements from running into one word. The limit is
    // tested before appending, so the last text taken may pass 256.
    if (reading_.InMeasure() && direction_.words.size() < 256) direction_.words += text + L" ";
}

// A tempo or a level that is none music uses is not read, as a word the import does not know.
void DirectionReader::Sound(const ElementName& parent, const std::vector<Attribute>& attributes) {
    double tempo = MusicValue(attributes, L"tempo", kTempoRange);
    double dynamics = MusicValue(attributes, L"dynamics", kLevelRange);
    // Kept in the shared reading because SoundControl stamps it on controls outside a direction,
    // including a mute that is read later. It must be set before the pedals below.
    reading_.soundPasses = TimeOnly(attributes);
    // Starts a new swing at this place; the swing handlers fill it in and SwingEnded files it.
    swing_ = RawSwing{reading_.Measure(), reading_.place.position};
    bool own = parent == L"direction";
    if (own) direction_.soundPasses = reading_.soundPasses;
    static const struct {
        const wchar_t* name;
        uint8_t controller;
    } pedals[] = {{L"damper-pedal", 64}, {L"soft-pedal", 67}, {L"sostenuto-pedal", 66}};
    for (const auto& pedal : pedals)
        if (const std::wstring* value = Find(attributes, pedal.name)) {
            SoundControl(pedal.controller, static_cast<uint8_t>(PedalValue(*value)));
            // With the damper stated by the sound, Add leaves out the printed pedal signs, which
            // would otherwise press or lift it a second time.
            if (own && pedal.controller == 64) direction_.soundDamper = true;
        }
    if (own) {
        if (tempo > 0) direction_.soundTempo = tempo;
        // A level of 0 counts as stated, unlike a tempo of 0, hence the different tests.
        if (dynamics >= 0) direction_.soundDynamics = dynamics;
        return;
    }
    RawPart& part = reading_.Part();
    int measure = reading_.Measure();
    double position = reading_.place.position;
    if (tempo > 0) part.tempos.push_back(RawTempo{measure, position, tempo, TempoKind::kMark});
    if (dynamics >= 0) part.dynamics.push_back(RawDynamic{measure, position, 0, std::wstring(), dynamics});
}

void DirectionReader::SwingRatio(const ElementName& name, const std::wstring& text) {
    (name == L"first" ? swing_.first : swing_.second) = Whole(text, 1, 1000);
}

void DirectionReader::SwingType(const ElementName&, const std::wstring& text) {
    // The unit is in quarters: a 16th is 0.25, anything else is read as an eighth, 0.5. A type
    // that is not positive is left alone.
    if (swing_.type > 0) swing_.type = Collapse(text) == L"16th" ? 0.25 : 0.5;
}

void DirectionReader::SwingEnded(const ElementName&, const std::wstring&) {
    if (!reading_.InMeasure() || !reading_.Charge(sizeof(RawSwing))) return;
    // Held back in a direction, because Add gives it the direction's own measure and onset.
    if (reading_.Within(L"direction")) direction_.swings.push_back(swing_);
    else reading_.Part().swings.push_back(swing_);
}

void DirectionReader::SoundMute(const std::wstring& text) {
    // The muted program depends on the part's present instrument; a negative answer means no
    // change is sent.
    int program = MutedProgram(reading_.Part().program, Collapse(text));
    if (program >= 0) SoundControl(kProgramChange, static_cast<uint8_t>(program));
}

void DirectionReader::SoundControl(uint8_t controller, uint8_t value) {
    if (!reading_.InMeasure() || !reading_.Charge(sizeof(RawControl))) return;
    // Only the controller and value are held; Add supplies the onset and passes once the offset is
    // known.
    if (reading_.Within(L"direction")) return direction_.soundControls.push_back({controller, value});
    reading_.Part().controls.push_back(
        RawControl{reading_.Measure(), reading_.place.position, controller, value, reading_.soundPasses});
}

void DirectionReader::Add() {
    RawPart& part = reading_.Part();
    int measure = reading_.Measure();
    // The offset is in divisions of a quarter: with 4 divisions, an offset of -4 moves a direction
    // at 2 to 1. The next line keeps a negative offset from reaching back before the measure.
    double at = direction_.at + (direction_.offsetSounds ? direction_.offset / reading_.place.divisions : 0);
    at = std::max(at, reading_.measureStart);
    // The sound the file asks for wins over what the printed mark would give.
    double tempo = direction_.soundTempo;
    // The printed beat is converted to quarters per minute: a dotted quarter at 60 gives 60 * 1.5
    // = 90. It needs exactly one beat unit and a readable number.
    if (tempo <= 0 && direction_.beatUnits == 1 && direction_.perMinute > 0)
        tempo = direction_.perMinute * QuartersPerBeat(direction_.beatUnit, direction_.dots);
    // A tempo out of range counts as none, which also lets AddWords look for one in the text.
    if (!kTempoRange.Holds(tempo)) tempo = -1;
    if (tempo > 0) part.tempos.push_back(RawTempo{measure, at, tempo, TempoKind::kMark});
    std::wstring mark = direction_.marks.empty() ? std::wstring() : direction_.marks.front();
    if (!mark.empty() || direction_.soundDynamics >= 0)
        part.dynamics.push_back(RawDynamic{measure, at, direction_.staff, mark, direction_.soundDynamics});
    AddWords(measure, at, tempo > 0);
    // Must follow AddWords, which files the change of pace that these dashes look for at the same
    // onset.
    SpanDashes(measure, at);
    if (!direction_.soundDamper)
        for (uint8_t value : direction_.pedal)
            if (reading_.Charge(sizeof(RawControl))) part.controls.push_back(RawControl{measure, at, 64, value});
    // These controls, and the swings below, were charged when they were collected, so they are not
    // charged again.
    for (const auto& c : direction_.soundControls)
        part.controls.push_back(RawControl{measure, at, c.first, c.second, direction_.soundPasses});
    for (RawSwing swing : direction_.swings) {
        swing.measure = measure;
        swing.onset = at;
        part.swings.push_back(swing);
    }
    if (direction_.wedge > -2 && reading_.Charge(sizeof(RawWedge)))
        part.wedges.push_back(RawWedge{measure, at, direction_.staff, direction_.wedge, false});
}

// What words say for playback: a tempo written only as text, a change of pace, pizz. or arco, or a
// crescendo or diminuendo to the next dynamic.
void DirectionReader::AddWords(int measure, double at, bool tempoGiven) {
    if (direction_.words.empty()) return;
    RawPart& part = reading_.Part();
    std::wstring lower = Lower(direction_.words);
    double text = tempoGiven ? 0 : TempoInWords(direction_.words);
    auto Tempo = [&](TempoKind kind, double perMinute) {
        if (reading_.Charge(sizeof(RawTempo))) part.tempos.push_back(RawTempo{measure, at, perMinute, kind});
    };
    if (text > 0) Tempo(TempoKind::kText, text);
    // At most one of the three is filed, and a return to tempo wins: words with both "a tempo" and
    // "rit" give the return alone.
    if (HasWord(lower, L"a tempo") || HasWord(lower, L"tempo i") || HasWord(lower, L"tempo primo"))
        Tempo(TempoKind::kAsBefore, 0);
    else if (HasWord(lower, L"rit") || HasWord(lower, L"rall"))
        Tempo(TempoKind::kSlower, 0);
    else if (HasWord(lower, L"accel"))
        Tempo(TempoKind::kFaster, 0);
    // On a string part, pizz. to arco is the pizzicato program, unless the score's <sound> says.
    bool strings = (part.program >= 40 && part.program <= 44) || (part.program >= 48 && part.program <= 51);
    // Pizz. wins when both words stand together; arco goes back to the part's own program. The
    // program ranges, counted from 0, are General MIDI's bowed strings with tremolo, and its
    // ensembles.
    if (strings && !direction_.soundProgram && (HasWord(lower, L"pizz") || HasWord(lower, L"arco")) &&
        reading_.Charge(sizeof(RawControl)))
        part.controls.push_back(RawControl{measure, at, kProgramChange,
                                           static_cast<uint8_t>(HasWord(lower, L"pizz") ? kPizzicatoProgram : part.program)});
    int direction = HasWord(lower, L"cresc") ? 1 : HasWord(lower, L"dim") || HasWord(lower, L"decresc") ? -1 : 0;
    if (direction != 0 && reading_.Charge(sizeof(RawWedge)))
        part.wedges.push_back(RawWedge{measure, at, direction_.staff, direction, true});
}

// "rit. - - -": dashes that start with a change of pace, in its direction or in one beside it at
// its place, stretch it to where they stop.
void DirectionReader::SpanDashes(int measure, double at) {
    std::vector<RawTempo>& tempos = reading_.Part().tempos;
    auto IsPace = [](const RawTempo& t) { return t.kind == TempoKind::kSlower || t.kind == TempoKind::kFaster; };
    if (direction_.dashes > 0) {
        // Walks back over the rows filed at this very place, so the latest change of pace is found
        // and an earlier one elsewhere is never stretched. The test before the decrement also ends
        // the loop on an empty list.
        for (size_t k = tempos.size(); k-- > 0 && tempos[k].measure == measure && tempos[k].onset == at;)
            if (IsPace(tempos[k])) {
                // An index is kept, not a pointer, since the list may move as tempos are added.
                // Each part has one open entry, and a later start replaces it.
                dashedPace_[reading_.part] = k;
                break;
            }
    } else if (direction_.dashes < 0) {
        auto open = dashedPace_.find(reading_.part);
        // Dashes that began without a change of pace, such as those after "cresc.", have no entry,
        // so their stop changes nothing.
        if (open == dashedPace_.end()) return;
        if (open->second < tempos.size()) {
            tempos[open->second].untilMeasure = measure;
            tempos[open->second].until = at;
        }
        // Closed once used, so that a second stop cannot stretch the same change further.
        dashedPace_.erase(open);
    }
}

}  // namespace testbed
