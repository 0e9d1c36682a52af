// The desktop window host: the book in a resizable SDL window, stretched to
// fill it exactly, at the artwork's frame rate, with mouse, touch screen,
// keys and the device's language as a tablet would give them.
#pragma once

#include <string>
#include <vector>

#include "hosts/app.h"

namespace host {

// A preferred locale as the system lists it: language and optional country.
struct Locale {
    std::string language;  // "fr", "zh"
    std::string country;   // "CA", "TW", or empty
};

struct DeviceLanguages {
    std::string primary;            // "fr", "en", "zh-CN", "zh-TW", "pt"
    std::vector<std::string> list;  // "fr-CA", "en-US", ..., most preferred first
};

// What a tablet reports for a list of preferred locales: the first one's
// language as the primary code (Chinese with its region, as "zh-CN" or
// "zh-TW"), and every locale as language-COUNTRY. No locale gives "en".
DeviceLanguages deviceLanguages(const std::vector<Locale>& preferred);
// The system's preferred locales (SDL's list); empty when it has none.
std::vector<Locale> systemLocales();

// Whether an OpenGL driver, by its name (GL_RENDERER), draws on the
// processor: the window then composes on its own, several times faster.
bool softwareRasteriser(const std::string& glRenderer);

struct DesktopOutcome {
    bool opened = false;  // false: no display; why says what SDL reported
    int status = 0;       // exit status when opened
    std::string why;
};

// Runs the book in a window until it exits or the window is closed.
DesktopOutcome runDesktop(const CommandLine& cmd, const AppConfig& config);

}  // namespace host
