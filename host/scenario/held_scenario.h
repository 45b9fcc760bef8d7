#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scenario/scenario.h"

namespace host {

// A checked scenario held for play at a small cost a command: each command
// as its words one blank apart, after its line number (4 bytes) and before
// a line feed, in blocks of kBlockBytes; a command is parsed again as it is
// played. A scenario of many millions of commands fits where their parsed
// form would not.
class HeldScenario {
public:
    static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
    // The bytes a command costs beside its words.
    static constexpr std::size_t kBytesACommand = sizeof(std::uint32_t) + 1;

    explicit HeldScenario(std::string name) : name_(std::move(name)) {}

    void add(const Command& command);
    std::size_t size() const { return count_; }
    // The bytes the blocks take.
    std::size_t bytes() const;
    const std::string& name() const { return name_; }

    // The commands in order, each parsed again from its words.
    class Reader {
    public:
        explicit Reader(const HeldScenario& held) : held_(held) {}
        std::optional<Command> next();

    private:
        const HeldScenario& held_;
        std::size_t block_ = 0;
        std::size_t at_ = 0;
    };
    Reader reader() const { return Reader(*this); }

private:
    std::string name_;
    std::vector<std::string> blocks_;
    std::size_t count_ = 0;
};

}  // namespace host
