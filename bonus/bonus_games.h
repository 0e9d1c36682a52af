// The six bonus path games: the table of games and their path clips, one
// thin class per game, and the registration of every game and path class.
#pragma once

#include <array>

#include "bonus/bonus_path_game.h"
#include "runtime/artwork.h"

// By game: paths, right path, start, carried scale, hit area, run sound, D,
// the target's two hotspot sounds, and each path clip's class and frame E.
extern const std::array<BonusGameRow, 6> kBonusGames;

class bonusPage01_851 : public BonusPathGame {
  public:
    explicit bonusPage01_851(rt::Player& player) : BonusPathGame(player, kBonusGames[0]) {}
    static rt::ClassNeeds needs() { return needsOf(kBonusGames[0]); }
};

class bonusPage02_881 : public BonusPathGame {
  public:
    explicit bonusPage02_881(rt::Player& player) : BonusPathGame(player, kBonusGames[1]) {}
    static rt::ClassNeeds needs() { return needsOf(kBonusGames[1]); }
};

class bonusPage03_896 : public BonusPathGame {
  public:
    explicit bonusPage03_896(rt::Player& player) : BonusPathGame(player, kBonusGames[2]) {}
    static rt::ClassNeeds needs() { return needsOf(kBonusGames[2]); }
};

class bonusPage04_911 : public BonusPathGame {
  public:
    explicit bonusPage04_911(rt::Player& player) : BonusPathGame(player, kBonusGames[3]) {}
    static rt::ClassNeeds needs() { return needsOf(kBonusGames[3]); }
};

class bonusPage05_925 : public BonusPathGame {
  public:
    explicit bonusPage05_925(rt::Player& player) : BonusPathGame(player, kBonusGames[4]) {}
    static rt::ClassNeeds needs() { return needsOf(kBonusGames[4]); }
};

class bonusPage06_942 : public BonusPathGame {
  public:
    explicit bonusPage06_942(rt::Player& player) : BonusPathGame(player, kBonusGames[5]) {}
    static rt::ClassNeeds needs() { return needsOf(kBonusGames[5]); }
};

// Registers the six games and the path clips of each (class BonusPath,
// under each path's own class name).
void registerBonusGames(rt::ClassRegistry& classes);
