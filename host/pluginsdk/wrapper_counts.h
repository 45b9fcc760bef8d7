#pragma once

namespace host {

// What the host counts of the plugin's wrappers. The live count proves that
// the plugin released each wrapper it was handed.
class WrapperCounts {
public:
    void created() { ++live_; }
    void destroyed() { --live_; }
    // Wrappers the host holds for itself (by n, or back by -n) are made and
    // released like the plugin's but are not live.
    void held(int n) { held_ += n; }
    int live() const { return live_ - held_; }

    // The simulated main sequence has no output variables, so a variable
    // table asked for with or without them is the same table: only this
    // count, by the includeOutputs argument, tells the two apart.
    void tableAsked(bool includeOutputs) { ++tables_[includeOutputs ? 1 : 0]; }
    int tablesAsked(bool includeOutputs) const { return tables_[includeOutputs ? 1 : 0]; }

private:
    int live_ = 0;
    int held_ = 0;
    int tables_[2] = {0, 0};
};

}  // namespace host
