/*
 * Turns a written step, alteration and octave into a MIDI key, and measures in semitones how far a
 * note lies from the next step under a key signature. Both start from one table of semitones above
 * C. Nothing is kept between calls.
 */
#include "score/note_spelling.h"

#include <cmath>
#include <cwchar>

namespace testbed {

namespace {

int StepSemitone(const std::wstring& step) {
    static const int semitones[] = {9, 11, 0, 2, 4, 5, 7};  // A..G
    if (step.size() != 1 || step[0] < L'A' || step[0] > L'G') return -1;
    return semitones[step[0] - L'A'];
}

// The alteration a key signature of `fifths` gives a step.
int KeyAlter(wchar_t step, int fifths) {
    // With fifths 2 the first two sharps apply, F and C; with -1 only B is flat.
    const wchar_t* sharps = L"FCGDAEB";
    const wchar_t* flats = L"BEADGCF";
    for (int i = 0; i < 7; ++i) {
        if (fifths > i && sharps[i] == step) return 1;
        if (-fifths > i && flats[i] == step) return -1;
    }
    return 0;
}

}  // namespace

int KeyOf(const std::wstring& step, double alter, int octave, double transpose) {
    int semitone = StepSemitone(step);
    if (semitone < 0) return -1;
    double key = (octave + 1) * 12 + semitone + std::round(alter) + std::round(transpose);
    return key >= 0 && key <= 127 ? static_cast<int>(key) : -1;
}

int Neighbour(const std::wstring& step, double alter, int fifths, bool above, int accidental) {
    static const wchar_t kSteps[] = L"CDEFGAB";
    if (step.size() != 1) return above ? 2 : -2;
    const wchar_t* at = std::wcschr(kSteps, step[0]);
    // wcschr also finds the closing null when asked for one, so the character found is tested too.
    if (!at || !*at) return above ? 2 : -2;
    int index = static_cast<int>(at - kSteps), next = (index + (above ? 1 : 6)) % 7;
    // From B up to C, next 0 is below index 6, so 12 is added: 0 + 12 - 11 = 1.
    int octave = above ? (next < index ? 12 : 0) : (next > index ? -12 : 0);
    int semitones = StepSemitone(std::wstring(1, kSteps[next])) + octave - StepSemitone(step);
    int nextAlter = accidental != kNoAccidental ? accidental : KeyAlter(kSteps[next], fifths);
    return semitones + nextAlter - static_cast<int>(std::lround(alter));
}

int TwoStepsBelow(const std::wstring& step, double alter, int fifths) {
    static const wchar_t kSteps[] = L"CDEFGAB";
    const wchar_t* at = step.size() == 1 ? std::wcschr(kSteps, step[0]) : nullptr;
    if (!at || !*at) return -4;
    wchar_t below = kSteps[(at - kSteps + 6) % 7];
    // The second leg starts from the alteration the key gives the step between, which cancels out.
    return Neighbour(step, alter, fifths, false, kNoAccidental) +
           Neighbour(std::wstring(1, below), KeyAlter(below, fifths), fifths, false, kNoAccidental);
}

}  // namespace testbed
