#pragma once

#include <functional>
#include <string>
#include <utility>

#include "transcript.h"

namespace host {

// Where the world's lines go, and whether each host call is written too.
class Output {
public:
    using Sink = std::function<void(const std::string& line)>;

    void setSink(Sink sink) { sink_ = std::move(sink); }
    void setTracing(bool on) { tracing_ = on; }
    void emit(const std::string& line) const {
        if (sink_) sink_(line);
    }
    void trace(const char* operation) const {
        if (tracing_) emit(traceLine(operation));
    }

private:
    Sink sink_;
    bool tracing_ = false;
};

}  // namespace host
