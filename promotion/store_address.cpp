/*
 * Turns the device's languages, the access token and a server name into the addresses the store
 * pages are opened with. The first language selects a category and filter from a fixed table,
 * which then form the query of the local service's address. Pages on the maker's server are a
 * plain join of server and path. No state is kept between calls.
 */
#include "promotion/store_address.h"

#include <array>

namespace promotion {

namespace {

struct LanguageRow {
    std::string_view language;
    StoreCategory store;
};

// Compared in this order; the last row is "any other".
constexpr std::array<LanguageRow, 6> kLanguageTable{{
    {"fr-FR", {"translate_fr_fre_games", "translate_fr_fre_studio_fumbo"}},
    {"en-US", {"translate_us_eng_learning_games", "translate_us_eng_studio_fumbo"}},
    {"en-GB", {"translate_gb_eng_learning_games", "translate_gb_eng_studio_fumbo"}},
    {"en-CA", {"translate_ca_eng_learning_games", "translate_ca_eng_studio_fumbo"}},
    {"fr-CA", {"translate_ca_fre_games", "translate_ca_fre_studio_fumbo"}},
    {"de-DE", {"translate_de_ger_games", "translate_de_ger_studio_fumbo"}},
}};
constexpr StoreCategory kAnyOther{"translate_us_eng_learning_games",
                                  "translate_us_eng_studio_fumbo"};

constexpr std::string_view kTokenPlaceholder = "<token>";

}  // namespace

// Only the first entry counts: a list of "fr-BE", "fr-FR" gets kAnyOther, as the second is not
// tried.
StoreCategory storeCategoryFor(const std::vector<std::string>& languages) {
    if (languages.empty()) return kAnyOther;
    for (const auto& row : kLanguageTable)
        if (languages.front() == row.language) return row.store;
    return kAnyOther;
}

host::PrivateAddress localStoreAddress(const std::vector<std::string>& languages,
                                       std::string_view token) {
    const StoreCategory c = storeCategoryFor(languages);
    const std::string base =
        "http://" + std::string(kLocalStoreHost) + ":" + std::to_string(kLocalStorePort) + "/";
    const std::string query =
        "?category=" + std::string(c.category) + "&filter=" + std::string(c.filter);
    // Both forms share base and query, so the loggable one differs in the token alone.
    return {base + std::string(token) + query, base + std::string(kTokenPlaceholder) + query};
}

// Slashes ending the server are dropped because the paths bring their own: "host//" and "/a" give
// "host/a".
std::string makerPage(std::string_view server, std::string_view path) {
    while (!server.empty() && server.back() == '/') server.remove_suffix(1);
    return std::string(server) + std::string(path);
}

}  // namespace promotion
