// The classes of story 2's pages and of their clips with code.
#pragma once

#include "runtime/artwork.h"

void registerStory2(rt::ClassRegistry& classes);
