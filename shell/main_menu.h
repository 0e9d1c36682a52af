// The main menu: the title, Fumbo and his four friends answer taps with
// voices and animations; five story buttons and a bonus button leave it.
#pragma once

#include <string>

#include "runtime/player.h"

class mainMenuClip_16 : public rt::MovieClip {
  public:
    explicit mainMenuClip_16(rt::Player& player);
    static rt::ClassNeeds needs();

    void setUp();

    void onContinueTapTitre(rt::Event& e);
    void ecoutestopintro(rt::Event& e);
    void onContinueTapFumbo(rt::Event& e);
    void onContinueTapecureuil(rt::Event& e);
    void onContinueTaplapin(rt::Event& e);
    void onContinueTapcochon(rt::Event& e);
    void onContinueTaprenard(rt::Event& e);
    void onTouchTapHistoire001(rt::Event& e);
    void onTouchTapHistoire002(rt::Event& e);
    void onTouchTapHistoire003(rt::Event& e);
    void onTouchTapHistoire004(rt::Event& e);
    void onTouchTapHistoire005(rt::Event& e);
    void onTouchTapBonus(rt::Event& e);

    std::string langueCourante;
    bool secondTitre = false;
    bool silouhetteecureuil = false;
    bool silouhettelapin = false;
    bool silouhettecochon = false;
    bool silouhetterenard = false;

  private:
    struct Friend;
    static const Friend kFriends[4];
    void tapFriend(const Friend& f);
    void animateTitle();
    void openStory(const char* label);
};
