/*
 * Plays one run and, at its last frame, tells the parent game how it ended.
 */
#include "bonus/bonus_path.h"

#include "bonus/bonus_path_game.h"

BonusPath::BonusPath(rt::Player& player, int frameE, bool right)
    : MovieClip(player), frameE_(frameE), right_(right) {
    addFrameScript(1, &BonusPath::frame1);
    addFrameScript(frameE_, &BonusPath::enterFrameE);
}

void BonusPath::frame1() {
    stop();
}

void BonusPath::enterFrameE() {
    // Null under another kind of parent: a right run still stops, a wrong one just plays on.
    auto* game = dynamic_cast<BonusPathGame*>(parent());
    if (right_) {
        stop();
        if (game) game->persoArrive();
    } else if (game) {
        game->persoRetour();
    }
}
