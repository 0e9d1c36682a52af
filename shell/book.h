// Every behaviour class of the book, by the symbol class names of its artwork.
#pragma once

#include "runtime/artwork.h"

void registerBookClasses(rt::ClassRegistry& classes);
