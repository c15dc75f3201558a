// The summary of a recording as the journal's reader finds it: the one place the board reads
// the recording's format.
#include "board/admission.h"
#include "platform/journal/journalFormat.h"

namespace board {

bool summarize(std::string_view recording, recordingSummary& summary, std::string& error) {
    journal::recordingReader reader(recording);
    journal::recordingFacts facts;
    if (!reader.check(facts, error)) {
        return false;
    }
    summary.version = facts.version;
    summary.seed = facts.seed;
    summary.frames = facts.frames;
    summary.finished = facts.finished;
    summary.gameVersion = facts.gameVersion;
    summary.kit = facts.kit;
    summary.scores = facts.scores;
    summary.hasRoundSeed = facts.hasRoundSeed;
    summary.roundSeed = facts.roundSeed;
    summary.roundFrame = facts.roundFrame;
    return true;
}

}  // namespace board
