// Story 1 page 2: objects out of the hat. The magic hat holds a snake, a
// bottle, a sword and a cuddly rabbit, one after the other. The child pulls
// each one up its track; reaching the zone above the hat it flies out with
// a star, and 800 ms later it lies on the ground (a hotspot from then on)
// while the next one sits in the hat. The fourth one out solves the page.
//
// The stage the page is in is not stored: it is which per-frame check, drag
// handlers and stage-end handler are attached.
#pragma once

#include <memory>

#include "pages/page.h"

class page02_106 : public Page {
  public:
    explicit page02_106(rt::Player& player);
    static rt::ClassNeeds needs();

    // From an object's flight to the end of its stage.
    static constexpr double kFlightMs = 800;

    // Started once per stage; each start fires it once more.
    std::shared_ptr<rt::Timer> timerObjet;
    // The objects' track in the hat's coordinates: x -50, y from -500 to -50.
    rt::Rect zone;

    void setUp();

    // --- stage 1: the snake ---
    void dragserpent01(rt::Event& e);
    void dropserpent01(rt::Event& e);
    void enterFrameCollisionserpent01(rt::Event& e);
    void timerObjetSerpent(rt::Event& e);
    // --- stage 2: the bottle ---
    void dragbouteille01(rt::Event& e);
    void dropbouteille01(rt::Event& e);
    void enterFrameCollisionbouteille01(rt::Event& e);
    void timerObjetbouteille(rt::Event& e);
    // --- stage 3: the sword ---
    void dragepee01(rt::Event& e);
    void dropepee01(rt::Event& e);
    void enterFrameCollisionepee01(rt::Event& e);
    void timerObjetepee(rt::Event& e);
    // --- stage 4: the cuddly rabbit, and the reward ---
    void draglapin01Page02(rt::Event& e);
    void droplapin01Page02(rt::Event& e);
    void enterFrameCollisionlapin01Page02(rt::Event& e);
    void timerObjetlapin01Page02(rt::Event& e);

    // --- hotspots ---
    void onTouchTapACTserpentPage02(rt::Event& e);
    void ecoutestopserpent(rt::Event& e);
    void onTouchTapACTbouteillePage02(rt::Event& e);
    void ecoutestopbouteille(rt::Event& e);
    void onTouchTapACTepeePage02(rt::Event& e);
    void ecoutestopepee(rt::Event& e);
    void onTouchTapACTlapinPage02(rt::Event& e);
    void ecoutestoplapin(rt::Event& e);
    void onTouchTapACTcordePage02(rt::Event& e);
    void ecoutestopcorde(rt::Event& e);
    void onTouchTapACTfumbo01Page02(rt::Event& e);
    void ecoutestopfumbo01(rt::Event& e);
    void onTouchTapACTfumbo02Page02(rt::Event& e);
    void ecoutestopfumbo02(rt::Event& e);
    void onTouchTapACTrideaux(rt::Event& e);
    void ecoutestoprideauxImmobile(rt::Event& e);

  private:
    using Handler = void (page02_106::*)(rt::Event&);

    void onTouchBegin(const char* name, Handler handler);
    // Attaches a stage's drag handlers to the hat and registers its check.
    void openStage(Handler drag, Handler drop, Handler check);
    // Detaches a finished stage's drag handlers from the hat.
    void closeStage(Handler drag, Handler drop);
    // The stage's object in the hat, found below the hat's current frame.
    std::shared_ptr<rt::DisplayObject> inHat(const char* object) const;
    void dragInHat(const char* object, const rt::Event& e);
    void dropInHat(const char* object, const rt::Event& e);
    // The flight, once the object touches the zone above the hat.
    void flight(const char* object, const char* traceText, Handler check, Handler stageEnd);
    // The steps every stage end but the last shares, before the next stage.
    void stageEnd(const char* hotspot, Handler stageEnd);
    void stepForward();
    void playOnGround(const char* object);
};
