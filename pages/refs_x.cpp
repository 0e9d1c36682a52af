/*
 * Gives the shared flag its single storage, initially false.
 */
#include "pages/refs_x.h"

bool RefsX::shakeIt04 = false;
