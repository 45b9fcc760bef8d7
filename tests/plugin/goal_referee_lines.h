/*
 * Holds the expected output of each referee outcome as whole lines in the order they are written,
 * so that a test compares a complete run and notices an extra, missing or swapped line.
 */
#pragma once

#include <string>
#include <vector>

#include "pluginsdk/transcript.h"

// What the goal referee's decisions write, for its tests.
namespace referee_lines {

using Lines = std::vector<std::string>;

inline const std::string kChatLine = "chat: Zanquil Plugin: ";

// Also the expectation for an ended match, where a notification is ignored.
inline const Lines kPlayOn = {};
inline const Lines kRegularEnd = {"console: Ending game", "game: EndGame"};
inline const Lines kOvertimeStart = {"console: Starting overtime", kChatLine + "Starting overtime",
                                     "game: StartOvertime"};
inline const Lines kOvertimeStartNoReset = {"console: Starting overtime",
                                            kChatLine + "Starting overtime"};

// The scores are written between the new game, which clears them, and the end of the game.
inline Lines overtimeEnd(int s0, int s1) {
    return {host::consoleLine("Ending game after overtime"), host::startNewGameLine(),
            host::teamScoreLine(0, s0), host::teamScoreLine(1, s1), host::endGameLine()};
}

}  // namespace referee_lines
