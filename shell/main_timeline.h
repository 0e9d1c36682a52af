// The main timeline: the root clip that owns every screen of the book.
//
// Frame 1 starts the application and waits for the logo; frame 11
// ("mainMenu") is the menu; frames 21 to 61 ("histoire001" to
// "histoire005") the five stories with their page buttons; frame 71 the
// bonus section. The timeline never plays by itself.
#pragma once

#include <memory>

#include "promotion/store_promotion.h"
#include "runtime/player.h"

class MainTimeline : public rt::MovieClip {
  public:
    explicit MainTimeline(rt::Player& player);
    static rt::ClassNeeds needs();

    // Frame scripts.
    void frame1();
    void frame11();
    void frame21();
    void frame31();
    void frame41();
    void frame51();
    void frame61();
    void frame71();

    // Application events.
    void handleDeactivate(rt::Event& e);
    void handleKeys(rt::Event& e);
    void onquitLoader(rt::Event& e);
    void onTouchBeginACToui(rt::Event& e);
    void onTouchBeginACTnon(rt::Event& e);
    void onLogoEnterFrame(rt::Event& e);

    // The options panel.
    void onClickOption2(rt::Event& e);
    void onClickBtn_Close(rt::Event& e);

    // Touch feedback.
    void onBeginTouchPad(rt::Event& e);
    void onClickTouchPad(rt::Event& e);
    void onClickBeginTouchPad();

    // Story paging, one pair per story.
    void onTouchTapNextBtn(rt::Event& e);
    void onTouchTapprevBtn(rt::Event& e);
    void onTouchTapNextBtn02(rt::Event& e);
    void onTouchTapprevBtn02(rt::Event& e);
    void onTouchTapNextBtn03(rt::Event& e);
    void onTouchTapprevBtn03(rt::Event& e);
    void onTouchTapNextBtn04(rt::Event& e);
    void onTouchTapprevBtn04(rt::Event& e);
    void onTouchTapNextBtn05(rt::Event& e);
    void onTouchTapprevBtn05(rt::Event& e);

    // State of the main timeline; nothing survives a restart.
    bool quitClick = false;
    std::shared_ptr<rt::DisplayObject> quitClip;
    std::shared_ptr<rt::Loader> quitLoader;  // the dialog's load, while it runs
    rt::Point curPt{};
    bool touchUtilise = false;
    bool mouseUtilise = false;
    int i = 0;
    int i02 = 0;
    int i03 = 0;
    int i04 = 0;
    int i05 = 0;
    // The store promotion's fields (banner, more-apps, gate, store view).
    std::shared_ptr<StorePromotion> promotion;

  private:
    struct Story;
    static const Story kStories[5];
    void enterStory(const Story& story);
    void pageNext(const Story& story);
    void pagePrevious(const Story& story);
    void afterPaging(const Story& story, bool forward);
};
