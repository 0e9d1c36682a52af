// The store promotion of the menu frame: banner, more-apps button, parental
// gate and store page, set up afresh on every arrival at the menu.
#pragma once

#include "runtime/movie_clip.h"

namespace promotion {

// Runs the promotion's steps of the menu frame on the main timeline.
void setUpMenu(rt::MovieClip& mainTimeline);
// Shows or hides the banner (hidden on the story and bonus frames and
// while the options panel is open).
void setBannerVisible(rt::MovieClip& mainTimeline, bool visible);

}  // namespace promotion
