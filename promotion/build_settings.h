// The store promotion's build settings (CMake cache variables), defined in
// the build's edition unit: the maker's web server, the probe address, the
// local store service's access token and the parental gate's questions.
#pragma once

#include <array>
#include <string_view>

namespace promotion {

// One question of the parental gate: an arithmetic expression followed by
// "= ? ", its right answer, then two wrong ones.
struct Question {
    std::string_view text;
    std::array<std::string_view, 3> answers;
};

struct BuildSettings {
    static const std::string_view storeServer;  // scheme and host, FUMBO_STORE_SERVER
    static const std::string_view probeUrl;     // FUMBO_PROBE_URL
    // 32 lower-case hexadecimal digits (FUMBO_STORE_TOKEN); empty outside
    // the PLONDER edition. Only the local store address may hold it.
    static const std::string_view storeToken;
    static const std::array<Question, 3> questions;  // FUMBO_QUESTION_TABLE
};

}  // namespace promotion
