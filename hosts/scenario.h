// The scenario driver: plays the book headless from a script of commands,
// one per line, on a virtual clock, and writes every event to a log.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "runtime/player.h"

namespace host {

class Web;

// Exit statuses of a scenario run.
enum Status { Passed = 0, ExpectationFailed = 1, ScriptError = 2 };

class ScenarioDriver {
  public:
    // out receives the event log, err the messages of failures.
    ScenarioDriver(rt::Player& player, std::ostream& out, std::ostream& err);

    // Writes a PNG of the stage; unset until a renderer is present.
    std::function<bool(rt::Player&, const std::filesystem::path&)> screenshot;
    // The web whose answers `wait-web` lets in; unset: no web requests.
    Web* web = nullptr;

    // Runs a whole script; returns a Status.
    int run(std::istream& script);
    int runFile(const std::filesystem::path& file);

    // The log since the start or the last `mark`, without times.
    const std::vector<std::string>& events() const { return events_; }

  private:
    struct Failure {
        int status;
        std::string message;
    };

    void execute(const std::vector<std::string>& words, const std::string& line);
    rt::DisplayObject* resolve(const std::string& path) const;  // nullptr when absent
    rt::DisplayObject& object(const std::string& path) const;   // fails with ScriptError
    rt::Point target(const std::string& spec) const;
    void expect(const std::vector<std::string>& words, const std::string& line);
    void expectFailed(const std::string& line, const std::string& expected,
                      const std::string& found);
    std::string describe(rt::DisplayObject& obj, const std::string& path) const;
    void dump(rt::DisplayObject& obj, int depth) const;
    int newTouchId();

    rt::Player& player_;
    std::ostream& out_;
    std::ostream& err_;
    std::vector<std::string> events_;
    int lineNo_ = 0;
    int status_ = Passed;
    int nextTouch_ = 1000;
};

}  // namespace host
