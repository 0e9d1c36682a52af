// The classes of story 5's pages and of their clips with code.
#pragma once

#include "runtime/artwork.h"

void registerStory5(rt::ClassRegistry& classes);
