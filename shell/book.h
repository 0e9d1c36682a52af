// Every behaviour class of the book, by the symbol class names of its artwork.
#pragma once

#include "runtime/artwork.h"

namespace rt {
class Player;
}

void registerBookClasses(rt::ClassRegistry& classes);

// Binds the book's sound catalogues (soundFumboV04, soundFumbo) to the
// running player; called once at start-up, before the first frame.
void attachBook(rt::Player& player);
// Lets go of the player before it ends.
void detachBook();
