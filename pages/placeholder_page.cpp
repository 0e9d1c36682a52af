/*
 * Runs the shared page set-up from a frame-1 script, with a text set derived from the symbol's
 * class name.
 */
#include "pages/placeholder_page.h"

PlaceholderPage::PlaceholderPage(rt::Player& player) : Page(player) {
    addFrameScript(1, &PlaceholderPage::setUp);
}

std::string PlaceholderPage::textSetOf(const std::string& className) {
    // "page" + two digits + "_" + library number.
    if (className.size() < 6 || className.compare(0, 4, "page") != 0) return "textePage";
    return "textePage" + className.substr(4, 2);
}

void PlaceholderPage::setUp() {
    // A named string, so that the c_str() pointer stays valid during setUpPage.
    const std::string base = textSetOf(symbol() ? symbol()->className : "");
    setUpPage({base.c_str()});
}
