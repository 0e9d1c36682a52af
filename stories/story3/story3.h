// The classes of story 3's pages and of their clips with code.
#pragma once

#include "runtime/artwork.h"

void registerStory3(rt::ClassRegistry& classes);
