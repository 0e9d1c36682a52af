#include "promotion/promotion.h"

namespace promotion {

void setUpMenu(rt::MovieClip&) {
    // This edition of the book has no banner, probe or gate yet: the menu
    // shows no promotion.
}

void setBannerVisible(rt::MovieClip&, bool) {}

}  // namespace promotion
