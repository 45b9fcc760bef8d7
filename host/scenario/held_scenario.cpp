/*
 * Packs commands into large text blocks and parses them back one at a time. Writer and reader
 * share one layout, the raw line number, the words and a line feed, and no command is split across
 * blocks.
 */
#include "scenario/held_scenario.h"

#include <algorithm>
#include <cstring>

namespace host {

void HeldScenario::add(const Command& command) {
    const std::size_t size = kBytesACommand + command.text.size();
    // A block is filled only within its reserved capacity, so appending never reallocates it; a
    // command too big for kBlockBytes gets a block reserved to its size.
    if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < size) {
        blocks_.emplace_back();
        blocks_.back().reserve(std::max(kBlockBytes, size));
    }
    std::string& block = blocks_.back();
    const auto line = static_cast<std::uint32_t>(command.line);
    block.append(reinterpret_cast<const char*>(&line), sizeof line);
    block.append(command.text);
    block.push_back('\n');
    ++count_;
}

std::size_t HeldScenario::bytes() const {
    std::size_t total = 0;
    for (const std::string& block : blocks_) total += block.capacity();
    return total;
}

std::optional<Command> HeldScenario::Reader::next() {
    const auto& blocks = held_.blocks_;
    while (block_ < blocks.size() && at_ == blocks[block_].size()) {
        ++block_;
        at_ = 0;
    }
    if (block_ == blocks.size()) return std::nullopt;
    const std::string& block = blocks[block_];
    std::uint32_t line = 0;
    std::memcpy(&line, block.data() + at_, sizeof line);
    const std::size_t start = at_ + sizeof line;
    const std::size_t end = block.find('\n', start);
    at_ = end + 1;
    // The words passed once already, so they parse again as they did.
    return parseLine(block.substr(start, end - start), static_cast<int>(line));
}

}  // namespace host
