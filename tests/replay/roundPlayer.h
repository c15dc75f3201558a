// A scripted player for whole rounds over the headless kit: it starts the game, plays it by
// reading the screen (aiming at targets of the cue's colour and at the item, switching the shade),
// leaves the score scene and ends at the title. The same seed always makes the same round.
#pragma once

#include "app/common.h"
#include "platform/headless/headless.h"
#include "tests/scenes/gameLogReader.h"

namespace round_player {

// Plays from the title through the game and the score scene back to the title, where it holds
// Escape; endGameAt >= 0 holds Escape in that frame of the game instead. The frame numbers of a
// scene start when the scene number changes.
class roundPlayer {
  public:
    explicit roundPlayer(int endGameAt = -1) : endGameAt(endGameAt) {}

    headless::input next(int frame) {
        if (sceneNo != scene) {
            scene = sceneNo;
            first = frame;
            titles += scene == sceneTitle ? 1 : 0;
        }
        const int f = frame - first;
        if (frame == 0) {
            return {.mouseX = 0, .mouseY = 0};  // where a real kit's mouse starts
        }
        if (scene == sceneGame) {
            return endGameAt >= 0 && f >= endGameAt ? headless::input{.escape = true}
                                                    : player.next(f);
        }
        if (scene == sceneScore) {
            return shootAt(710, 30, f == 10 || f == 60);  // settle the count, then leave
        }
        return titles == 1 ? shootAt(400, 450, f == 1) : headless::input{.escape = f >= 5};
    }

  private:
    static headless::input shootAt(int x, int y, bool fire) {
        return {.mouseX = x, .mouseY = y, .buttons = fire ? MouseLeft : 0};
    }

    int endGameAt;
    int scene = -1;
    int first = 0;
    int titles = 0;
    game_log::player player;
};

}  // namespace round_player
