#include "pages/rubbing.h"

#include <algorithm>
#include <cmath>

#include "runtime/player.h"

int paintRevealTrail(rt::Shape& mask, double& lastX, double& lastY, rt::Point to, double radius,
                     double step) {
    const double dx = to.x - lastX, dy = to.y - lastY;
    const double d = std::sqrt(dx * dx + dy * dy);
    const double n = d / step;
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

void startPointerDrag(rt::DisplayObject& obj) {
    rt::Container* parent = obj.parent();
    if (!parent) return;
    rt::Player& player = obj.player();
    // The positions at which obj's box just fits the stage, in its parent's
    // coordinates (the rubbing pages stand unscaled at the stage's origin).
    const rt::Rect box = obj.getBounds(parent);
    const rt::Point topLeft = parent->globalToLocal({0, 0});
    const rt::Point bottomRight = parent->globalToLocal(
        {double(player.stage().stageWidth()), double(player.stage().stageHeight())});
    const double left = topLeft.x + (obj.x() - box.x);
    const double top = topLeft.y + (obj.y() - box.y);
    const double right = bottomRight.x - (box.right() - obj.x());
    const double bottom = bottomRight.y - (box.bottom() - obj.y());
    player.startDrag(obj, false,
                     rt::Rect{left, top, std::max(0.0, right - left), std::max(0.0, bottom - top)});
}

void stopPointerDrag(rt::DisplayObject& obj) {
    if (obj.player().isDragging(obj)) obj.player().stopDrag();
}
