// The world board's round seed through the journal: the client's answer, recorded, or the
// recording's in a replay. Apart from the kit's answers, since it asks nothing of any kit.
#include <utility>

#include "platform/journal/journal.h"
#include "platform/journal/journalState.h"

namespace journal {
namespace {

using detail::mode;

// See setRoundSeedSource. Kept across recordings and stop(): a desktop board game ends its
// recording with its round, and the rounds after it are the player's alone.
struct roundSeedAsking {
    std::function<roundSeedAnswer()> source;
    bool settled = false;  // a seed came, or a game ended: no more rounds are ranked
};

roundSeedAsking& asking() {
    static roundSeedAsking a;
    return a;
}

// The source's answer as a record; false for none, which is never recorded.
bool askSource(answer& a) {
    roundSeedAsking& ask = asking();
    const roundSeedAnswer got = ask.source && !ask.settled ? ask.source() : roundSeedAnswer{};
    if (got.state == roundSeedState::none) {
        return false;
    }
    ask.settled = got.state == roundSeedState::seed;
    a.value = ask.settled ? roundSeedGiven : roundSeedPending;
    a.seed = ask.settled ? got.seed : 0;
    if (detail::current() == mode::recording) {
        detail::note(a);
    }
    return true;
}

}  // namespace

void detail::roundsSettled() {
    asking().settled = true;
}

void setRoundSeedSource(std::function<roundSeedAnswer()> source) {
    asking() = roundSeedAsking{std::move(source)};
}

roundSeedAnswer roundSeed() {
    answer a{answerKind::roundSeed};
    const bool answered =
        detail::current() == mode::replaying
            ? detail::nextIs(answerKind::roundSeed) && detail::take(answerKind::roundSeed, a)
            : askSource(a);
    if (!answered) {
        return {};
    }
    if (a.value == roundSeedGiven) {
        return {roundSeedState::seed, a.seed};
    }
    return {roundSeedState::pending};
}

}  // namespace journal
