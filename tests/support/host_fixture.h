#pragma once

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "player.h"
#include "scenario.h"
#include "world.h"

// A world with the shipped module loaded by the host's load sequence, every
// line it writes (trace lines included) captured in order.
class HostFixture : public ::testing::Test {
protected:
    void SetUp() override {
        world.setSink([this](const std::string& line) { lines.push_back(line); });
        world.setTracing(true);
        player.load();
        lines.clear();
    }

    // Plays scenario text; lines it wrote are in `lines`.
    void play(const std::string& text) {
        std::istringstream in(text);
        player.play(host::parseScenario(in, "test"), false);
    }

    // The lines written since the last call, then forgets them.
    std::vector<std::string> take(bool withTrace = true) {
        std::vector<std::string> out;
        for (auto& line : lines)
            if (withTrace || line.rfind("trace: ", 0) != 0) out.push_back(std::move(line));
        lines.clear();
        return out;
    }

    // Plays the text and gives what it wrote, trace lines left out.
    std::vector<std::string> effects(const std::string& text) {
        lines.clear();
        play(text);
        return take(false);
    }

    host::World world;
    std::vector<std::string> lines;
    host::Player player{world, ZANQUIL_MODULE_PATH};
};
