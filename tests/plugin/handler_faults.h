#pragma once

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host_fixture.h"

// One host call of a handler's run made to fail: the fault passes out to
// the host, the lines sent before it are kept, no wrapper outlives the run,
// and the next command shows the state the handler left. Each handler's
// file instantiates HandlerFaults with its table.
struct HandlerFault {
    const char* name;
    const char* setup;      // played first, with no fault
    const char* command;    // fires the handler
    const char* event;      // the handler's event
    const char* operation;  // its nth call from the command on fails
    int nth;
    std::vector<std::string> before;  // the run's lines before the fault
    const char* then;                 // played after the faulted run
    std::vector<std::string> thenEffects;
};

std::ostream& operator<<(std::ostream& os, const HandlerFault& f);

class HandlerFaults : public HostFixture, public ::testing::WithParamInterface<HandlerFault> {};
