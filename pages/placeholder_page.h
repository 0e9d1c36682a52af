// A page whose game is not built yet: it sets itself up like every page
// (language, texts) and shows its first text.
#pragma once

#include "pages/page.h"

class PlaceholderPage : public Page {
  public:
    explicit PlaceholderPage(rt::Player& player);
    void setUp();
    // The base name of the page's text set, from its class name
    // ("page06_648" -> "textePage06").
    static std::string textSetOf(const std::string& className);
};
