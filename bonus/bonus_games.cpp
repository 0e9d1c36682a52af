/*
 * Holds the settings of the six games in one table and registers the classes that play them. The
 * game classes are registered one by one; the path clips come from the table, where each class
 * name gets a factory for the same BonusPath type, told apart by its last frame and by whether it
 * is the right path.
 */
#include "bonus/bonus_games.h"

#include <memory>

#include "bonus/bonus_path.h"

using S = soundFumboV04;

// clang-format off
const std::array<BonusGameRow, 6> kBonusGames = {{
    // game, class, paths, right path, start, carried scale, hit area child, run sound, D,
    // the target's hotspot sounds before and after the arrival, path clips (class, frame E)
    {1, "bonusPage01_851", 2, 2, {915, 530}, 0.7, true, S::courir, 4000,
     S::parapluie, S::renardRire,
     {{{"chemin01Page01_857", 150}, {"chemin02Page01_859", 117}}}},
    {2, "bonusPage02_881", 3, 3, {375, 610}, 0.7, true, S::courir, 4000,
     S::guitarre, S::fumboRire,
     {{{"chemin01Page02_890", 140}, {"chemin02Page02_892", 111}, {"chemin03Page02_893", 117}}}},
    {3, "bonusPage03_896", 3, 3, {950, 475}, 0.9, false, S::volTourterelle, 5700,
     S::placard, S::oiseau,
     {{{"chemin01Page03_905", 124}, {"chemin02Page03_907", 101}, {"chemin03Page03_908", 169}}}},
    {4, "bonusPage04_911", 3, 1, {660, 155}, 0.9, false, S::courir, 4400,
     S::muffin, S::manger,
     {{{"chemin01Page04_919", 128}, {"chemin02Page04_921", 180}, {"chemin03Page04_922", 83}}}},
    {5, "bonusPage05_925", 4, 1, {650, 360}, 0.8, true, S::courir, 5100,
     S::doudou, S::ecureuilContent,
     {{{"chemin01Page05_935", 150}, {"chemin02Page05_937", 128}, {"chemin03Page05_938", 56},
       {"chemin04Page05_939", 116}}}},
    {6, "bonusPage06_942", 4, 3, {630, 150}, 0.8, false, S::courir, 5600,
     S::lit, S::ronfler,
     {{{"chemin01Page06_951", 170}, {"chemin02Page06_953", 150}, {"chemin03Page06_954", 165},
       {"chemin04Page06_955", 113}}}},
}};
// clang-format on

void registerBonusGames(rt::ClassRegistry& classes) {
    // Each game class takes its row by a fixed index, from row 0 for bonusPage01_851 to row 5 for
    // bonusPage06_942, so reordering the table would give a game another one's data.
    classes.add<bonusPage01_851>("bonusPage01_851");
    classes.add<bonusPage02_881>("bonusPage02_881");
    classes.add<bonusPage03_896>("bonusPage03_896");
    classes.add<bonusPage04_911>("bonusPage04_911");
    classes.add<bonusPage05_925>("bonusPage05_925");
    classes.add<bonusPage06_942>("bonusPage06_942");
    for (const BonusGameRow& game : kBonusGames) {
        // Paths count from 1 but pathClips from 0. The bound is the row's own path count: game 1
        // has 2, so only slots 0 and 1 are read.
        for (int k = 1; k <= game.paths; ++k) {
            const BonusPathRow& path = game.pathClips[k - 1];
            const bool right = game.isRight(k);
            classes.add(
                path.className,
                [frameE = path.frameE, right](rt::Player& p) {
                    // Both values are captured by copy, as right is a loop local that may be gone
                    // by the time a clip is built.
                    return std::make_shared<BonusPath>(p, frameE, right);
                },
                BonusPath::needsOf(path.frameE));
        }
    }
}
