// The classes of story 4's pages and of their clips with code.
#pragma once

#include "runtime/artwork.h"

void registerStory4(rt::ClassRegistry& classes);
