#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "scenario/scenario.h"

namespace host {

// The lines a command wrote as a broken expectation names them: each in
// double quotes, " | " between, "nothing" for none.
std::string cameText(const std::vector<std::string>& came);
// Whether a line play printed is a command's own: echo and trace lines are not.
bool isCommandLine(const std::string& line);

// A scenario's expect lines checked against what each command writes under
// play: its lines as play prints them without echo and trace lines, whether
// those are on or not. A command without expect lines is not checked.
class Expectations {
public:
    // `tell` writes the host line that reports a broken expectation.
    using Tell = std::function<void(const std::string& line)>;
    Expectations(std::string scenario, Tell tell)
        : scenario_(std::move(scenario)), tell_(std::move(tell)) {}

    // A line play printed.
    void seen(const std::string& line);
    // The scenario's next command, in order: an expect line is held for the
    // command before it; any other command first has the expectations of the
    // one before judged, then its lines are taken.
    void next(const Command& command);
    // Judges the last command's expectations, at the end of the scenario.
    void end() { judge(); }
    int broken() const { return broken_; }

private:
    struct Expected {
        int line;
        std::optional<std::string> text;  // none for `expect nothing`
    };

    void judge();

    std::string scenario_;
    Tell tell_;
    std::string command_;  // as echoed
    int commandLine_ = 0;
    bool taking_ = false;
    std::vector<std::string> came_;
    std::vector<Expected> expected_;
    int broken_ = 0;
};

}  // namespace host
