/*
 * Turns one pointer move into evenly spaced circles by walking the caller's last position forward.
 */
#include "pages/reveal_brush.h"

#include <cmath>

int paintRevealTrail(rt::Shape& mask, double& lastX, double& lastY, rt::Point to, double radius,
                     double step) {
    const double dx = to.x - lastX, dy = to.y - lastY;
    const double d = std::sqrt(dx * dx + dy * dy);
    const double n = d / step;
    // Also catches a zero distance before the divisions by d. A distance of 25 with step 10 paints
    // 2 circles and leaves 5.
    if (n < 1) return 0;
    const int k = static_cast<int>(std::floor(n));
    const double ux = dx * step / d, uy = dy * step / d;
    // Opaque black: for a mask only the painted shape counts.
    mask.beginFill(0x000000, 1);
    for (int s = 0; s < k; ++s) {
        lastX += ux;
        lastY += uy;
        mask.drawCircle(lastX, lastY, radius);
    }
    mask.endFill();
    return k;
}
