#include "validate/checks/own_threads.h"

#include <algorithm>

namespace host::validate {

double threadCpuStepMs() {
    // Two steps: the first may start anywhere within one.
    double step = 0;
    double last = threadCpuMs();
    for (int seen = 0; seen < 2;) {
        const double now = threadCpuMs();
        if (now == last) continue;
        step = std::max(step, now - last);
        last = now;
        ++seen;
    }
    return step;
}

}  // namespace host::validate
