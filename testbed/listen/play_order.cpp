// Repeats as players take them: a backward repeat goes back to the last forward one (or to where
// the previous repeated section ended), an ending plays on the passes its numbers name, and each
// jump is taken once. After a da capo or dal segno, repeats are not taken again and only the last
// ending of each set plays, unless a repeat says after-jump.
#include "listen/play_order.h"

#include <algorithm>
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

}  // namespace

std::vector<int16_t> PlayedOrder(const std::map<int, RawFlow>& flow, int16_t measures) {
    std::map<int, Ending> endings = Endings(flow, measures);
    std::set<int> closing;  // last measures of the endings that close a repeated section
    for (const auto& e : endings)
        if (!e.second.leadsBack) closing.insert(e.second.last);
    const RawFlow none;
    std::vector<int16_t> order;
    std::set<int> jumpsTaken;
    int m = 1, pass = 1, repeatStart = 1;
    bool jumped = false, back = false;  // back: arrived by a backward repeat
    while (m >= 1 && m <= measures && order.size() < kMostPlayedMeasures) {
        auto found = flow.find(m);
        const RawFlow& f = found != flow.end() ? found->second : none;
        if (f.forward && !back) {
            repeatStart = m;
            pass = 1;
        }
        back = false;
        auto ending = endings.find(m);
        if (ending != endings.end()) {
            const Ending& e = ending->second;
            bool plays = jumped ? !e.leadsBack : e.numbers.empty() || e.numbers.count(pass) != 0;
            if (!plays) {
                m = e.last + 1;
                continue;
            }
        }
        order.push_back(static_cast<int16_t>(m));

        if (f.backward > 0 && (!jumped || f.backwardAfterJump)) {
            if (pass < std::min(f.backward, kMostTimes)) {
                ++pass;
                m = repeatStart;
                back = true;
                continue;
            }
            pass = 1;
            repeatStart = m + 1;
        }
        if (closing.count(m)) {
            pass = 1;
            repeatStart = m + 1;
        }
        if (f.fine && jumped) break;
        if (f.tocoda && jumped && !jumpsTaken.count(m)) {
            int coda = Target(flow, &RawFlow::coda, &RawFlow::codaName, f.tocodaName);
            jumpsTaken.insert(m);
            if (coda > 0) {
                m = coda;
                continue;
            }
        }
        if ((f.dacapo || f.dalsegno) && !jumpsTaken.count(m)) {
            int target = f.dacapo ? 1 : Target(flow, &RawFlow::segno, &RawFlow::segnoName, f.dalsegnoName);
            jumpsTaken.insert(m);
            if (target > 0) {
                jumped = true;
                pass = 1;
                repeatStart = target;
                m = target;
                continue;
            }
        }
        ++m;
    }
    return order;
}

}  // namespace testbed
