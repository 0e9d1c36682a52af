// Fuzz target of the scenario driver: the input is a script, played on the
// fixture artwork. It must end passed, with a failed expectation or with a
// script error; a crash or any exception escaping is a fault.
//
// The driver plays every wait in full, so a script asking for hours of
// book time takes hours: scripts with a number of six digits or more are
// passed over.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "hosts/scenario.h"
#include "runtime/artwork.h"
#include "runtime/player.h"

namespace {

const std::shared_ptr<const rt::Library>& fixture() {
    static const std::shared_ptr<const rt::Library> lib =
        rt::loadLibrary(std::filesystem::path(FIXTURE_DIR) / "artwork");
    return lib;
}

bool asksForHours(const std::string& s) {
    int digits = 0;
    for (char c : s) {
        digits = std::isdigit(static_cast<unsigned char>(c)) ? digits + 1 : 0;
        if (digits >= 6) return true;
        // Exponents make big numbers of few digits.
        if (c == 'e' || c == 'E') digits = 3;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string script(reinterpret_cast<const char*>(data), size);
    if (asksForHours(script)) return 0;
    rt::PlayerOptions options;
    options.assetRoot = FIXTURE_DIR;
    rt::Player player(fixture(), rt::ClassRegistry{}, options);
    std::ostringstream out, err;
    host::ScenarioDriver driver(player, out, err);
    player.start();
    std::istringstream in(script);
    const int status = driver.run(in);
    if (status != host::Passed && status != host::ExpectationFailed && status != host::ScriptError)
        __builtin_trap();
    return 0;
}
