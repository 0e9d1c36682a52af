// The seesaw of story 3 page 3. Each press of the page plays one tip from
// its start frame to the next stop; on the way, the seesaw starts the
// movements of the friends sitting on it (basculeAnim). The sixth tip, the
// throw, has no stop: it plays to the last frame and rests on frame 1.
#pragma once

#include "runtime/artwork.h"
#include "runtime/movie_clip.h"

class bascule_484 : public rt::MovieClip {
  public:
    explicit bascule_484(rt::Player& player);
    static rt::ClassNeeds needs();

    // Start frames of the six tips, by press.
    static constexpr int kTipFrames[] = {2, 15, 25, 39, 49, 62};
    static constexpr int kLastFrame = 80;

    void frame1();
    void frame14();
    void frame20();
    void frame24();
    void frame38();
    void frame44();
    void frame48();
    void frame61();
    void frame65();

  private:
    void playAnim(int frame);
};
