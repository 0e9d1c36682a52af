// What the rubbing pages share: the pointer drag of the rubbed object, and
// the reveal brush. A pointer dragged over a picture paints a trail of
// filled circles, one every `step` units along its path, into a drawing
// layer that masks a clean picture, so the clean picture shows wherever the
// pointer has passed. Short moves add up: nothing is painted until the
// pointer is a whole step away from the last circle.
#pragma once

#include "runtime/display.h"

// Paints from (lastX, lastY) towards `to` as many whole steps as fit, a
// circle of `radius` at the end of each, and moves (lastX, lastY) to the
// centre of the last circle, so the distance left over carries on to the
// next move. Returns how many circles it painted.
int paintRevealTrail(rt::Shape& mask, double& lastX, double& lastY, rt::Point to, double radius,
                     double step);

// A drag of obj by the pointer, not centred. It keeps obj whole on the
// stage: let go at the screen's edge, it could otherwise lie out of reach
// of a finger, or under the shell's buttons, and the page could never be
// solved.
void startPointerDrag(rt::DisplayObject& obj);
// Ends the pointer drag if it is obj's.
void stopPointerDrag(rt::DisplayObject& obj);
