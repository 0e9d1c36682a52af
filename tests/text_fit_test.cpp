// Every text the book shows, in each of its eight languages, fits its box
// as the renderer lays it out: every line whole inside the box, and every
// character drawn by one of the faces (no missing-glyph boxes).
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "render/raster.h"
#include "render/source_art.h"
#include "runtime/artwork.h"

namespace {

const std::filesystem::path kAssets = ASSET_DIR;
constexpr std::array<const char*, 8> kLanguages{"fr", "en", "de", "es", "it", "ja", "ko", "zh-CN"};

// What does not fit, one line per text and language, each naming the text
// id, the language and what overflows.
std::vector<std::string> misfits(const rt::Library& lib, const std::string& where) {
    std::vector<std::string> out;
    for (const auto& [name, def] : lib.symbols)
        for (const rt::Placement& p : def->placements) {
            if (p.kind != rt::Placement::Kind::Text) continue;
            const rt::TextSpec& spec = p.text;
            // A text of a text set is in one language; any other in each.
            std::vector<std::string> langs;
            if (!spec.lang.empty())
                langs.push_back(spec.lang);
            else if (!spec.id.empty())
                langs.assign(kLanguages.begin(), kLanguages.end());
            else
                langs.push_back("en");
            for (const std::string& lang : langs) {
                const std::string text = spec.id.empty() ? spec.literal : lib.text(lang, spec.id);
                const render::TextFit fit =
                    render::fitText(text, spec.format, lang, spec.width, spec.height);
                if (fit.fits()) continue;
                std::ostringstream msg;
                msg << where << ": " << (spec.id.empty() ? "\"" + text + "\"" : spec.id) << " ("
                    << lang << ", box " << spec.width << " x " << spec.height << ", size "
                    << spec.format.size << "):";
                if (fit.unknownGlyphs > 0)
                    msg << " " << fit.unknownGlyphs << " characters without a glyph;";
                for (std::size_t i = 0; i < fit.lines.size(); ++i)
                    if (fit.lines[i].overflow > 0)
                        msg << " line " << i + 1 << " \"" << fit.lines[i].text << "\" is cut by "
                            << fit.lines[i].overflow << " px;";
                out.push_back(msg.str());
            }
        }
    return out;
}

TEST(TextFit, EveryTextOfTheBookFitsItsBoxInEveryLanguage) {
    std::vector<std::string> all = misfits(*rt::loadLibrary(kAssets / "artwork"), "artwork");
    const auto quit =
        misfits(*rt::loadLibraryFile(kAssets / "quit-50fps" / "quit-50fps.json"), "quit-50fps");
    all.insert(all.end(), quit.begin(), quit.end());
    for (const std::string& m : all) ADD_FAILURE() << m;
}

TEST(TextFit, ACutLineAndAMissingGlyphAreFound) {
    rt::TextFormat f;
    f.size = 38;
    const render::TextFit whole = render::fitText("Fumbo", f, "en", 400, 60);
    EXPECT_TRUE(whole.fits());
    ASSERT_EQ(whole.lines.size(), 1u);
    // Three lines' worth of words in a box one line high.
    const render::TextFit cut =
        render::fitText("Fumbo pulls the rope and the curtains open wide", f, "en", 300, 60);
    EXPECT_FALSE(cut.fits());
    ASSERT_GE(cut.lines.size(), 2u);
    EXPECT_EQ(cut.lines[0].overflow, 0);
    EXPECT_GT(cut.lines.back().overflow, 0);
    // A character of a private-use area has no glyph in any face.
    EXPECT_GT(render::fitText("Fumbo \xEE\x80\x80", f, "en", 400, 60).unknownGlyphs, 0);
}

}  // namespace
