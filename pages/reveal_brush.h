// The reveal brush of the rubbing pages: a pointer dragged over a picture
// paints a trail of filled circles, one every `step` units along its path,
// into a drawing layer that masks a clean picture, so the clean picture
// shows wherever the pointer has passed. Short moves add up: nothing is
// painted until the pointer is a whole step away from the last circle.
#pragma once

#include "runtime/display.h"

// Paints from (lastX, lastY) towards `to` as many whole steps as fit, a
// circle of `radius` at the end of each, and moves (lastX, lastY) to the
// centre of the last circle, so the distance left over carries on to the
// next move. Returns how many circles it painted.
int paintRevealTrail(rt::Shape& mask, double& lastX, double& lastY, rt::Point to, double radius,
                     double step);
