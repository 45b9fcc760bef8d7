#pragma once

// The request to stop that each system's signal handlers share with
// StopSignals (stop_signals.cpp holds it). Both are safe in a handler.
namespace host {

// Asks to stop for `signal`; true when this made the request, which a wait
// should then see. The same signal again while it is pending ends the
// program at once, as the signal would have; another kind is ignored.
bool requestStop(int signal);
// Forgets any request: a new StopSignals starts with none.
void clearStopRequest();

}  // namespace host
