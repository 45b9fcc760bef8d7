#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "validate/checks/check.h"

// The result channel between the validator and a check's child process.
// The module runs in that process and may write anywhere it likes, end the
// process, or be no plugin at all; a result counts only when it carries the
// secret the validator handed the child before the module was opened.
namespace host::validate {

// 128 bits from the system's random source, as 32 hex digits. Throws
// std::runtime_error when the system gives none.
std::string newSecret();

// The child's result as it writes it to the channel.
std::string resultLine(std::string_view secret, const CheckResult& result);

// The first result in what came over the channel that carries the
// secret, if any does.
std::optional<CheckResult> findResult(std::string_view secret, std::string_view told);

// The child's end of the channel, named by the parent on the command line:
// the request is read from it once, the result written to it once.
class ChildChannel {
public:
    // Throws std::runtime_error when the name is no channel of ours.
    explicit ChildChannel(const std::string& name);
    ChildChannel(const ChildChannel&) = delete;
    ChildChannel& operator=(const ChildChannel&) = delete;
    ~ChildChannel();

    // The whole request, up to the parent's end of it; the request end is
    // closed afterwards.
    std::string readRequest();
    // Whether all of it was written.
    bool write(std::string_view text);
    // The result end, for the records of the system-call filter.
    std::intptr_t resultEnd() const { return result_; }

private:
    std::intptr_t request_ = -1;
    std::intptr_t result_ = -1;
};

}  // namespace host::validate
