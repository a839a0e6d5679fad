// Repeats as players take them: a backward repeat goes back to the last forward one (or to where
// the previous repeated section ended), an ending plays on the passes its numbers name (one right
// after a repeat, on the pass that repeat ended with), and each jump is taken once. After a da capo or dal segno, repeats are not taken again and only the last
// ending of each set plays, unless a repeat says after-jump.
#include "listen/play_order.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <string>

namespace testbed {

namespace {

struct Ending {
    int first, last;
    std::set<int> numbers;  // empty: every pass
    bool leadsBack;         // a backward repeat inside it, as a first ending has
};

const int kMostTimes = 64;  // beyond any repeat a person writes; keeps a bad file finite

std::set<int> EndingNumbers(const std::wstring& text) {
    std::set<int> numbers;
    int value = -1;
    for (size_t i = 0; i <= text.size(); ++i) {
        wchar_t c = i < text.size() ? text[i] : L' ';
        if (c >= L'0' && c <= L'9') {
            value = std::min(1000, (value < 0 ? 0 : value * 10) + (c - L'0'));
        } else if (value >= 0) {
            numbers.insert(value);
            value = -1;
        }
    }
    return numbers;
}

// Each ending runs from its start to its stop or discontinue, or to the measure before the next
// ending when the file forgets to close it; one written only as its stop is the measure of it.
std::map<int, Ending> Endings(const std::map<int, RawFlow>& flow, int measures) {
    std::map<int, Ending> endings;
    Ending* open = nullptr;
    for (const auto& entry : flow) {
        int m = entry.first;
        const RawFlow& f = entry.second;
        if (m < 1 || m > measures) continue;
        if (f.endingStart) {
            if (open) open->last = std::max(open->first, m - 1);
            open = &endings[m];
            *open = Ending{m, m, EndingNumbers(f.endingNumbers), false};
        }
        if (open && f.endingEnd) {
            open->last = m;
            open = nullptr;
        } else if (f.endingEnd && !f.endingStart) {  // written only as its stop: its numbers still say when it plays
            endings[m] = Ending{m, m, EndingNumbers(f.endingStopNumbers), false};
        }
    }
    for (auto& entry : endings) {
        Ending& e = entry.second;
        for (auto it = flow.lower_bound(e.first); it != flow.end() && it->first <= e.last; ++it)
            if (it->second.backward > 0) e.leadsBack = true;
    }
    return endings;
}

// The measure a jump goes to: the one whose mark has the name, else the first such mark.
int Target(const std::map<int, RawFlow>& flow, bool RawFlow::*present, std::wstring RawFlow::*name,
           const std::wstring& wanted) {
    int first = 0;
    for (const auto& entry : flow) {
        if (!(entry.second.*present)) continue;
        if (entry.second.*name == wanted) return entry.first;
        if (!first) first = entry.first;
    }
    return first;
}

// Where the player is: the measure, the pass through the section repeated, and what it has taken.
struct Player {
    int first, last;  // the range played
    int m, pass, repeatStart;
    int passDone = 0;          // the passes of the repeat just left: an ending right after it plays on them
    bool afterRepeat = false;  // the measure comes right after a repeat's last pass
    bool jumped = false;       // after a da capo or dal segno
    bool back = false;         // arrived by a backward repeat
    bool landed = true;        // arrived by a repeat or a jump, or where the play starts
    std::set<int> jumpsTaken;
    std::vector<int> times;  // by measure: how often it has been played
};

// A jump lands in the range: one to before it at its start; one past it ends the play.
bool Land(Player& at, int target) {
    if (target > at.last) return false;
    at.m = std::max(target, at.first);
    at.landed = true;
    return true;
}

// On from the measure just played: a backward repeat while passes are left, the end of a
// repeated section, a fine, a to coda or a jump after it, or the next measure. False at the end.
bool GoOn(const std::map<int, RawFlow>& flow, const RawFlow& f, const std::set<int>& closing, Player& at) {
    if (f.backward > 0 && (!at.jumped || f.backwardAfterJump)) {
        if (at.pass < std::min(f.backward, kMostTimes)) {
            ++at.pass;
            at.m = at.repeatStart;
            at.back = at.landed = true;
            return true;
        }
        at.passDone = at.pass;
        at.afterRepeat = true;
        at.pass = 1;
        at.repeatStart = at.m + 1;
    }
    if (closing.count(at.m)) {
        at.pass = 1;
        at.repeatStart = at.m + 1;
    }
    // Under time-only a jump is taken on the passes it names; else a fine or to coda after a jump.
    bool named = f.jumpPasses != kEveryPass, now = at.times[at.m] <= 64 && (f.jumpPasses >> (at.times[at.m] - 1) & 1);
    bool after = named ? now : at.jumped;
    if (f.fine && after) return false;
    if (f.tocoda && after && !at.jumpsTaken.count(at.m)) {
        int coda = Target(flow, &RawFlow::coda, &RawFlow::codaName, f.tocodaName);
        at.jumpsTaken.insert(at.m);
        if (coda > 0) return Land(at, coda);
    }
    if ((f.dacapo || f.dalsegno) && now && !at.jumpsTaken.count(at.m)) {
        int target = f.dacapo ? 1 : Target(flow, &RawFlow::segno, &RawFlow::segnoName, f.dalsegnoName);
        at.jumpsTaken.insert(at.m);
        if (target > 0) {
            at.jumped = true;
            at.pass = 1;
            if (!Land(at, target)) return false;
            at.repeatStart = at.m;
            return true;
        }
    }
    ++at.m;
    return true;
}

// The ending a measure is in, if any.
const Ending* EndingAt(const std::map<int, Ending>& endings, int m) {
    auto after = endings.upper_bound(m);
    if (after == endings.begin()) return nullptr;
    const Ending& e = std::prev(after)->second;
    return e.last >= m ? &e : nullptr;
}

}  // namespace

std::vector<int16_t> PlayedOrder(const std::map<int, RawFlow>& flow, int16_t measures, int16_t first, int16_t last,
                                 const std::function<bool(int16_t)>& more) {
    std::map<int, Ending> endings = Endings(flow, measures);
    std::set<int> closing;  // last measures of the endings that close a repeated section
    for (const auto& e : endings)
        if (!e.second.leadsBack) closing.insert(e.second.last);
    const RawFlow none;
    std::vector<int16_t> order;
    Player at;
    at.first = at.m = at.repeatStart = first;
    at.last = last;
    at.pass = 1;
    at.times.assign(static_cast<size_t>(std::max<int16_t>(0, measures)) + 1, 0);
    // A play that starts in an ending starts on a pass that plays it.
    const Ending* opening = EndingAt(endings, first);
    if (opening && !opening->numbers.empty()) at.pass = *opening->numbers.begin();
    while (at.m >= first && at.m <= last) {
        auto found = flow.find(at.m);
        const RawFlow& f = found != flow.end() ? found->second : none;
        if (f.forward && !at.back) {
            at.repeatStart = at.m;
            at.pass = 1;
        }
        at.back = false;
        const Ending* e = EndingAt(endings, at.m);
        if (e && (e->first == at.m || at.landed)) {
            int pass = at.afterRepeat ? at.passDone : at.pass;
            bool plays = at.jumped ? !e->leadsBack : e->numbers.empty() || e->numbers.count(pass) != 0;
            if (!plays) {
                at.m = e->last + 1;
                at.landed = false;
                continue;
            }
        }
        at.landed = false;
        if (!more(static_cast<int16_t>(at.m))) break;
        order.push_back(static_cast<int16_t>(at.m));
        at.afterRepeat = false;
        ++at.times[at.m];
        if (!GoOn(flow, f, closing, at)) break;
    }
    return order;
}

}  // namespace testbed
