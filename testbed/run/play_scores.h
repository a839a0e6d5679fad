// A play of many scores. Each score is a run of its own, which the run command starts
// (testbed/run/shell/scores.sh): the same command, with ORVO_RUN_SCORE naming its score, so that
// every score plays as if it were given alone and its files are the same however the list is
// split. The first run reads the list, checks what the runs would write, and asks for them. Test
// infrastructure only.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "run/play_options.h"

namespace testbed {

const int32_t kMostJobs = 1024;

// Whether an output option names a folder, "DIR/" (or a Windows path "Z:\DIR\"), for a file of each
// score's name.
bool IsOutputFolder(const std::string& value);

// The score this run plays as one of many; empty when the run command did not start it so.
std::string RunScore();

// Whether the options name many scores: more than one, or a --scores-from list.
bool ManyScores(const PlayOptions& o);

// The scores in order: those named, then the lines of --scores-from (standard input for "-"),
// blank lines left out and a line's end "\r\n" or "\n". False with "WHAT: what is wrong" when the
// list cannot be read or names none.
bool ListScores(const PlayOptions& o, std::vector<std::string>* scores, std::string* error);

// What the runs of many scores cannot do together (a window by hand, sound, kept settings, one
// file that each would write), and two scores whose files would have one name; false with
// "WHAT: what is wrong".
bool CheckManyScores(const PlayOptions& o, const std::vector<std::string>& scores, std::string* error);

// What the run command is asked for: "scores JOBS", then "score PATH HEADER" for each score.
std::vector<std::string> ScoresNeeds(const PlayOptions& o, const std::vector<std::string>& scores);

// --midi DIR/ and --wav DIR/ as the files of this run's score: DIR/NAME.mid and DIR/NAME.wav, NAME
// the score's file name without its extension.
void NameOutputsAfterScore(const std::string& score, PlayOptions* o);

}  // namespace testbed
