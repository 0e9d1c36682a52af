// The classes of story 1's pages and of their clips with code.
#pragma once

#include "runtime/artwork.h"

void registerStory1(rt::ClassRegistry& classes);
