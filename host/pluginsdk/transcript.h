#pragma once

#include <string>
#include <string_view>

#include "bakkesmod/sdk_api.h"
#include "console_registry.h"

// The lines of the world's transcript, one builder for each kind the host
// writes and a reader for each kind a caller looks for. Tests state their
// expected transcripts literally; everything else builds lines here.
namespace host {

// What the plugin did through a wrapper.
SDK_API std::string consoleLine(std::string_view text);  // "console: TEXT"
SDK_API std::string chatLine(std::string_view title, std::string_view message);
SDK_API std::string endGameLine();                       // "game: EndGame"
SDK_API std::string startOvertimeLine();                 // "game: StartOvertime"
SDK_API std::string startNewGameLine();                  // "game: StartNewGame"
SDK_API std::string teamScoreLine(int side, int score);  // "game: team N score S"
SDK_API std::string ballGravityLine(float scale);        // "game: ball gravity G"

// An exception that left the plugin: `what` as currentExceptionText gives it.
SDK_API std::string hookExceptionLine(std::string_view event, std::string_view what);
SDK_API std::string unloadExceptionLine(std::string_view what);
// "host: exception in STEP: WHAT", for a step of the unload sequence.
SDK_API std::string stepExceptionLine(std::string_view step, std::string_view what);

// What play reports of a promise broken where a scenario can see it:
// wrappers alive once a handler returned or the module was unloaded, and a
// variable table asked for with outputs.
SDK_API std::string wrappersAliveLine(std::string_view event, int count);
SDK_API std::string wrappersAfterUnloadLine(int count);
SDK_API std::string tableWithOutputsLine(std::string_view event);

// What an injected fault throws as its what(), so also the `what` of the
// exception lines above.
SDK_API std::string injectedFault(std::string_view operation);

// With tracing on, each host call the plugin makes is written as
// "trace: Class::operation".
SDK_API std::string traceLine(std::string_view operation);
SDK_API bool isTrace(std::string_view line);
// The "Class::operation" of a trace line.
SDK_API std::string traceOperation(std::string_view line);

// The scenario runner's own lines: a command echoed, and `status`.
SDK_API std::string echoLine(std::string_view command);
SDK_API std::string statusLine(int score0, int score1, std::string_view phase);

// A console variable as the console shows it: "NAME = VALUE (DESCRIPTION),
// default DEFAULT, BOUNDS", each text escaped as quoted words are but never
// cut (an empty one as ''), the parentheses left out when there is no
// description; BOUNDS is "from MIN to MAX", "at least MIN", "at most MAX" or
// "no bounds".
SDK_API std::string consoleVariableLine(const CvarRegistration& variable, std::string_view value);
// A value the console held at a bound: "NAME GIVEN: held at the maximum, MAX"
// (or the minimum).
SDK_API std::string heldValueLine(std::string_view name, std::string_view given, const Held& held);

}  // namespace host
