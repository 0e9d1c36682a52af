// The book of the edition under test, played headless by the scenario
// driver with the host's web, its answers let in by `wait-web`.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/scenario.h"
#include "hosts/web.h"
#include "runtime/player.h"
#include "shell/main_timeline.h"

namespace promotion_test {

struct SessionOptions {
    std::string probeUrl;
    std::string storeServer;
    std::vector<std::string> languages;  // empty: the primary code only
    unsigned seed = 1;
};

class Session {
  public:
    explicit Session(const SessionOptions& options);
    ~Session();

    // Runs scenario lines; returns the driver's status (0: passed).
    int run(const std::string& script);
    // Every log line since the start, and what the driver reported.
    const std::vector<std::string>& log() const { return log_; }
    std::string errors() const { return err_.str(); }
    bool logged(const std::string& line) const;
    // Whether any log line contains text.
    bool logMentions(const std::string& text) const;

    rt::Player& player() { return *player_; }
    MainTimeline& mainTimeline();
    StorePromotion& promotion();

  private:
    std::unique_ptr<rt::Player> player_;
    std::unique_ptr<host::Web> web_;
    std::ostringstream out_, err_;
    std::unique_ptr<host::ScenarioDriver> driver_;
    std::vector<std::string> log_;
};

}  // namespace promotion_test
