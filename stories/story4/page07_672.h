// Story 4 page 5, the story's last: shooting stars for the lamp and the
// bear. Fumbo dreams of a lamp and the fox of a teddy bear. The child drags
// a shooting star onto one of the two dreamed objects: the moment it
// touches it, finger down or not, the object comes down from the dream to
// the ground with a falling sound, its dreamer is glad and the text tells of
// it; a second shooting star then shows for the other object. One second
// after the second landing the chapter ends: stars, the end-of-chapter
// sound, the arrow, both friends with what they wished for, both bubbles
// and the closing text.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "pages/page.h"
#include "sound/soundFumboV04.h"

class page07_672 : public Page {
  public:
    explicit page07_672(rt::Player& player);

    static constexpr std::array<const char*, 1> kTextSets{"textePage07"};

    // The three lamp hotspots share the lamp's sound and the three bear
    // hotspots the bear's, each row hearing the end of its own playback.
    static constexpr std::array<HotspotRow, 10> kHotspots{{
        {.name = "ACTfumboPage07", .key = soundFumboV04::fumboNormal},
        {.name = "ACTfumbo02Page07",
         .key = soundFumboV04::fumboContent,
         .variation = hotspot::kTwin | hotspot::kHiddenAtSetUp,
         .twinOf = "ACTfumboPage07"},
        {.name = "ACTfumbo3Page07",
         .key = soundFumboV04::lampe,
         .variation = hotspot::kHiddenAtSetUp},
        {.name = "ACTrenardPage07", .key = soundFumboV04::renardNormal},
        {.name = "ACTrenard02Page07",
         .key = soundFumboV04::renardContent,
         .variation = hotspot::kTwin | hotspot::kHiddenAtSetUp,
         .twinOf = "ACTrenardPage07"},
        {.name = "ACTrenard3Page07",
         .key = soundFumboV04::ours,
         .variation = hotspot::kHiddenAtSetUp},
        {.name = "ACTlampeBullePage07", .key = soundFumboV04::lampe},
        {.name = "ACTlampeSolPage07",
         .key = soundFumboV04::lampe,
         .variation = hotspot::kTwin | hotspot::kHiddenAtSetUp,
         .twinOf = "ACTlampeBullePage07"},
        {.name = "ACToursBullePage07", .key = soundFumboV04::ours},
        {.name = "ACToursSolPage07",
         .key = soundFumboV04::ours,
         .variation = hotspot::kTwin | hotspot::kHiddenAtSetUp,
         .twinOf = "ACToursBullePage07"},
    }};

    // A dreamed object and what reaching it changes, a row of the landings.
    struct Wish {
        const char* trace;       // "hit lampe"
        const char* object;      // plays its fall from frame 2; hidden at the reward
        const char* zone;        // where a star reaches it
        const char* bulle;       // the dreamer's bubble
        const char* dreamer;     // the dreamer
        const char* inDream;     // the object's hotspot in the bubble, retired
        const char* onGround;    // and the one on the ground, coming in
        const char* dreamerWas;  // the dreamer's hotspot, retired
        const char* dreamerNow;  // and the glad one, coming in
        const char* granted;     // shown when the second star reaches it
        int text;                // the text's frame that tells of it
    };
    // The lamp first: a star touching both zones at once counts for the lamp.
    static constexpr std::array<Wish, 2> kWishes{{
        {"hit lampe", "lampe", "zone01Page07", "bulleReve01", "fumboPage07", "ACTlampeBullePage07",
         "ACTlampeSolPage07", "ACTfumboPage07", "ACTfumbo02Page07", "ACTfumbo3Page07", 2},
        {"hit ours", "ours", "zone02Page07", "bulleReve02", "renardPage07", "ACToursBullePage07",
         "ACToursSolPage07", "ACTrenardPage07", "ACTrenard02Page07", "ACTrenard3Page07", 3},
    }};
    // The two shooting stars in play, and the four of the artwork never shown.
    static constexpr std::array<const char*, 2> kShootingStars{"etoileFilanteAnim01",
                                                               "etoileFilanteAnim02"};
    static constexpr std::array<const char*, 4> kSpareStars{
        "etoileFilanteAnim03", "etoileFilanteAnim04", "etoileFilanteAnim05", "etoileFilanteAnim06"};
    static void gameClips(std::vector<std::string>& clips);

    // A zone's y once its object is reached: below the picture, out of a
    // star's reach. The zone of the object reached first goes there; once
    // the second star has landed the other zone stands at kZoneBackY.
    static constexpr double kZoneAwayY = 855;
    static constexpr double kZoneBackY = 317;
    // A star in the hand is raised to this child index of the page: the
    // artwork keeps every clip that takes input below it.
    static constexpr int kRaisedIndex = 27;
    static constexpr double kLiftScale = 1.3;
    // From the second landing to the chapter's end, in ms.
    static constexpr double kRewardDelayMs = 1000;
    // The frame of the reward's poses, and of the bubbles' and the text's.
    static constexpr int kLastPose = 3;
    static constexpr int kGrantedBubble = 2;
    static constexpr int kClosingText = 5;

    // Both stars have landed.
    bool etoileFini = false;

    void setUp();

    // --- the shooting stars ---
    // Picking up either star: the star is the clip the listener is on.
    void dragetoileFilanteAnim01(rt::Event& e);
    void dragetoileFilanteAnim02(rt::Event& e);
    void enterFrameCollision(rt::Event& e);
    void enterFrameCollision02(rt::Event& e);

    // --- the reward ---
    void enterFrameArrowPage07(rt::Event& e);
    void timerStarWinComplete(rt::Event& e);

  private:
    void pickUpStar(rt::Event& e);
    // The wish the star touches now, if any (the lamp's is tested first).
    const Wish* reached(const char* star) const;
    // A star lands on a wish: the object comes down, its hotspot moves to
    // the ground, the dreamer is glad, the text tells of it.
    void land(const char* star, const Wish& wish);
};
