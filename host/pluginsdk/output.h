#pragma once

#include <functional>
#include <string>
#include <utility>

namespace host {

// Where the world's lines go, and whether each host call is written too.
class Output {
public:
    using Sink = std::function<void(const std::string& line)>;
    // Hands what the sink holds on to the file it writes.
    using Flush = std::function<void()>;

    void setSink(Sink sink) { sink_ = std::move(sink); }
    void setFlush(Flush flush) { flush_ = std::move(flush); }
    void flush() const {
        if (flush_) flush_();
    }
    void setTracing(bool on) { tracing_ = on; }
    void emit(const std::string& line) const {
        if (sink_) sink_(line);
    }
    bool tracing() const { return tracing_; }

private:
    Sink sink_;
    Flush flush_;
    bool tracing_ = false;
};

}  // namespace host
