// What the journal's kit side shares with its file side: the mode, and the record and take of
// one answer.
#pragma once

#include "platform/journal/journalFormat.h"

namespace journal::detail {

enum class mode {
    off,
    recording,
    replaying,
    replayEnded,  // a real Escape or close ended the replay: the kit answers, the table stays
};

mode current();
// Recording: adds the answer to the frame, and writes the frame when the answer ends it.
void note(const answer& a);
// Replaying: the next recorded answer into a, which must be of this kind. A recording that does
// not match the game, or runs out, stops the replay with a message (see setReplayStop): false
// when the program goes on, and the kit's answer stands in for the recording's.
bool take(answerKind kind, answer& a);
// Replaying: true when the next recorded answer is of this kind; nothing is taken.
bool nextIs(answerKind kind);
// A game ended: later rounds are asked for no seed (see setRoundSeedSource).
void roundsSettled();
// The frame hook, if any, at the end of a frame.
void frameEnded();
// A real Escape or closed window ends the replay early: from now on the kit answers.
void endReplayEarly();

}  // namespace journal::detail
