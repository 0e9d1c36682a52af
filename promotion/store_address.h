// The addresses of the store pages: the maker's pages in the browser, and
// the local store service of the PLONDER edition, whose address holds the
// service's access token.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hosts/web.h"

namespace promotion {

// The local store service listens on the device's loopback address.
inline constexpr std::string_view kLocalStoreHost = "127.0.0.1";
inline constexpr int kLocalStorePort = 1668;

struct StoreCategory {
    std::string_view category;
    std::string_view filter;
};

// The category and filter for the first entry of the device's ordered
// language list, compared exactly; any other (or none): those of "en-US".
StoreCategory storeCategoryFor(const std::vector<std::string>& languages);

// The local store service's address for that language list, and its form
// with the token replaced by "<token>", the only one that may be logged.
host::PrivateAddress localStoreAddress(const std::vector<std::string>& languages,
                                       std::string_view token);

// A page on the maker's server: server (scheme and host) + path.
std::string makerPage(std::string_view server, std::string_view path);

}  // namespace promotion
