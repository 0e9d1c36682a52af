// The promotion's parts that do not depend on the edition: the store
// addresses, the question table, the image check and the two flags.
#include <gtest/gtest.h>

#include <cctype>
#include <stdexcept>

#include "hosts/app.h"
#include "hosts/web.h"
#include "promotion/build_settings.h"
#include "promotion/store_address.h"
#include "tests/promotion/test_server.h"

namespace promotion_test {
namespace {

// Each case pairs a language list with the category expected. Codes that match no known entry, and
// an empty list, fall back to the US category.
TEST(StoreAddress, CategoryAndFilterByTheFirstLanguageComparedExactly) {
    const std::string us = "translate_us_eng_learning_games";
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"fr-FR"}, "translate_fr_fre_games"},
        {{"en-US"}, us},
        {{"en-GB"}, "translate_gb_eng_learning_games"},
        {{"en-CA"}, "translate_ca_eng_learning_games"},
        {{"fr-CA"}, "translate_ca_fre_games"},
        {{"de-DE"}, "translate_de_ger_games"},
        {{"pt-BR", "fr-FR"}, us},  // only the first entry counts
        {{"fr-fr"}, us},           // compared exactly
        {{"fr"}, us},
        {{}, us},
    };
    for (const auto& [languages, category] : cases) {
        SCOPED_TRACE(languages.empty() ? "(none)" : languages.front());
        EXPECT_EQ(promotion::storeCategoryFor(languages).category, category);
    }
    EXPECT_EQ(promotion::storeCategoryFor({"de-DE"}).filter, "translate_de_ger_studio_fumbo");
    EXPECT_EQ(promotion::storeCategoryFor({"en-GB"}).filter, "translate_gb_eng_studio_fumbo");
}

// The two forms must differ in the token alone, so the shown one still tells which category and
// filter were asked for.
TEST(StoreAddress, TheTokenIsOnlyInTheLoadedForm) {
    const std::string token = "0123456789abcdef0123456789abcdef";
    const host::PrivateAddress a = promotion::localStoreAddress({"fr-CA"}, token);
    const std::string query =
        "?category=translate_ca_fre_games&filter=translate_ca_fre_studio_fumbo";
    EXPECT_EQ(a.address, "http://127.0.0.1:1668/" + token + query);
    EXPECT_EQ(a.shown, "http://127.0.0.1:1668/<token>" + query);
}

// The server is given without and with a final slash; both must join with exactly one.
TEST(StoreAddress, MakerPagesJoinServerAndPath) {
    EXPECT_EQ(promotion::makerPage("http://apps.example", "/fumboapps/index.html"),
              "http://apps.example/fumboapps/index.html");
    EXPECT_EQ(promotion::makerPage("http://apps.example/", "/fumboapps/index.html"),
              "http://apps.example/fumboapps/index.html");
}

// The value of an expression of whole numbers with + - x / and brackets;
// throws when it is malformed or a division leaves a remainder.
struct Expression {
    // A view, so the text must outlive the Expression. The methods share the position at, which
    // moves past whatever they have read.
    std::string_view s;
    std::size_t at = 0;
    void blanks() {
        while (at < s.size() && s[at] == ' ') ++at;
    }
    long number() {
        blanks();
        // A bracket starts again at the lowest precedence and must find its own closing bracket. A
        // sign before a number is refused, as only digits or a bracket can begin one.
        if (at < s.size() && s[at] == '(') {
            ++at;
            const long v = sum();
            blanks();
            if (at >= s.size() || s[at] != ')') throw std::runtime_error("no )");
            ++at;
            return v;
        }
        if (at >= s.size() || !std::isdigit(static_cast<unsigned char>(s[at])))
            throw std::runtime_error("no number");
        long v = 0;
        while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at])))
            v = v * 10 + (s[at++] - '0');
        return v;
    }
    // Works from left to right, so "12 / 4 x 3" gives 9, while "7 / 2" throws.
    long product() {
        long v = number();
        for (blanks(); at < s.size() && (s[at] == 'x' || s[at] == '/'); blanks()) {
            const char op = s[at++];
            const long r = number();
            // Zero is tested first, because v % 0 is undefined.
            if (op == '/' && (r == 0 || v % r)) throw std::runtime_error("inexact division");
            v = op == 'x' ? v * r : v / r;
        }
        return v;
    }
    // Takes whole products as its terms, which gives x and / precedence: "2 + 3 x 4" adds 2 and 12
    // to make 14. Equal operators group to the left, so "10 - 4 - 3" is 3.
    long sum() {
        long v = product();
        for (blanks(); at < s.size() && (s[at] == '+' || s[at] == '-'); blanks()) {
            const char op = s[at++];
            const long r = product();
            v = op == '+' ? v + r : v - r;
        }
        return v;
    }
};

TEST(QuestionTable, EachQuestionHasItsRightAnswerFirst) {
    for (const auto& q : promotion::BuildSettings::questions) {
        SCOPED_TRACE(std::string(q.text));
        const std::string_view suffix = "= ? ";
        // Must stop the test on failure, since a shorter text would make the unsigned subtraction
        // below wrap round.
        ASSERT_GT(q.text.size(), suffix.size());
        ASSERT_EQ(q.text.substr(q.text.size() - suffix.size()), suffix);
        Expression e{q.text.substr(0, q.text.size() - suffix.size())};
        const long value = e.sum();
        e.blanks();
        // sum() returns quietly at a character it does not know, so only the position shows
        // whether the whole expression was read.
        EXPECT_EQ(e.at, e.s.size()) << "trailing text";
        for (const auto& a : q.answers) {
            EXPECT_TRUE(a.size() == 1 || a.size() == 2) << a;
            for (char c : a) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c))) << a;
        }
        // Compared as text, so an answer "07" would not match a value of 7. With the digit checks
        // above, this also confines the right answer to 0 through 99.
        EXPECT_EQ(std::to_string(value), q.answers[0]);
        EXPECT_NE(q.answers[1], q.answers[0]);
        EXPECT_NE(q.answers[2], q.answers[0]);
        EXPECT_NE(q.answers[1], q.answers[2]);
    }
}

TEST(ImageCheck, OnlyAWholePngWithinTheSizePasses) {
    const std::string good = pngImage(40, 30);
    auto bytes = [](const std::string& s) {
        return std::vector<unsigned char>(s.begin(), s.end());
    };
    EXPECT_TRUE(host::decodesAsPng(bytes(good), 2048));
    EXPECT_FALSE(host::decodesAsPng({}, 2048));
    EXPECT_FALSE(host::decodesAsPng(bytes("<html>not an image</html>"), 2048));
    // The picture is 40 pixels wide, so a limit of 39 refuses it by a single pixel.
    EXPECT_FALSE(host::decodesAsPng(bytes(good), 39));  // wider than allowed
    // The cuts leave the 8-byte signature alone, the signature with the 25-byte header chunk, half
    // the file, and everything but the 12-byte end chunk and one byte before it.
    for (std::size_t cut : {std::size_t(8), std::size_t(33), good.size() / 2, good.size() - 13}) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(host::decodesAsPng(bytes(good.substr(0, cut)), 2048));
    }
    // A byte of the image data changed: its checksum no longer matches.
    std::string corrupt = good;
    const auto idat = corrupt.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    // Skips the four letters of the chunk type and the two-byte zlib header to reach the
    // compressed data. XOR with a nonzero value is sure to change the byte, while the file's
    // length stays the same.
    corrupt[idat + 6] = char(corrupt[idat + 6] ^ 0x5a);
    EXPECT_FALSE(host::decodesAsPng(bytes(corrupt), 2048));
}

TEST(CommandLine, ProbeAndStoreServerFlags) {
    auto cmd = host::parseCommandLine({"--headless", "--script", "x.scn", "--probe-url",
                                       "http://127.0.0.1:8080/p", "--store-server",
                                       "http://127.0.0.1:8080"});
    // Stops here if parsing failed, before the result is dereferenced.
    ASSERT_TRUE(cmd);
    EXPECT_EQ(cmd->probeUrl, "http://127.0.0.1:8080/p");
    EXPECT_EQ(cmd->storeServer, "http://127.0.0.1:8080");
    // A file address, a host without a scheme and an empty value must each make the whole command
    // line fail, for either flag.
    for (const char* bad : {"file:///etc/passwd", "127.0.0.1", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(host::parseCommandLine({"--probe-url", bad}));
        EXPECT_FALSE(host::parseCommandLine({"--store-server", bad}));
    }
    // The flag comes last, with no value after it.
    EXPECT_FALSE(host::parseCommandLine({"--probe-url"}));
}

}  // namespace
}  // namespace promotion_test
