#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bakkesmod/sdk_api.h"
#include "pluginsdk/console_registry.h"
#include "pluginsdk/wrapper_counts.h"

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
// wrappers alive once a handler returned or the module was unloaded, a
// variable table asked for with outputs, and an injected fault swallowed
// where it must reach the host. Each is "host: " and the promise's text
// below; the wrapper lines end with each live kind's count, type and the
// call that made it, when those are known.
SDK_API std::string wrappersAliveLine(std::string_view event, int count,
                                      const std::vector<LiveWrappers>& which);
SDK_API std::string wrappersAfterUnloadLine(int count, const std::vector<LiveWrappers>& which);
SDK_API std::string tableWithOutputsLine(std::string_view event);
SDK_API std::string swallowedFaultLine(std::string_view event, std::string_view operation);
// The same in a step of the load or unload sequence: "onLoad", "onUnload".
SDK_API std::string swallowedStepFaultLine(std::string_view step, std::string_view operation);

// The broken promises' texts, worded here once for play's lines above and
// the validator's checks alike.
// No wrapper alive once a handler returned: "N wrappers alive when hook
// "EVENT" returned" as play sees it; numbered among the scenario's hook runs
// (from 1) as a recording sees it, "N wrappers still alive when hook run K
// ("EVENT") returned"; "N wrappers alive after "EVENT"" as a cycle sees it.
SDK_API std::string wrappersAliveText(int count, std::string_view event);
SDK_API std::string wrappersAliveInRunText(int count, int hookRun, std::string_view event);
SDK_API std::string wrappersAliveInCycleText(int count, std::string_view event);
// No wrapper alive after the unload: "N wrappers alive after unload".
SDK_API std::string wrappersAfterUnloadText(int count);
// No variable table asked for with outputs: in one hook run, or ASKED of
// all the tables asked for.
SDK_API std::string tableWithOutputsText(std::string_view event);
SDK_API std::string tablesWithOutputsText(int asked, int tables);
// A fault swallowed where the contract lets it reach the host: "WHAT was
// swallowed[ in WHERE], but the contract lets it reach the host".
SDK_API std::string swallowedText(std::string_view what, std::string_view where = {});

// A host call refused as made on a thread other than the one that called
// the module: "OPERATION was called on a thread of the module's own, not the
// thread that called CALL", CALL as the world names its calls into the
// module (hook "EVENT", onLoad, ...); play's line is "host: " and that.
SDK_API std::string offThreadCallText(std::string_view operation, std::string_view call);
SDK_API std::string offThreadCallLine(std::string_view text);

// What an injected fault throws as its what(), so also the `what` of the
// exception lines above.
SDK_API std::string injectedFault(std::string_view operation);

// With tracing on, each host call the plugin makes is written as
// "trace: Class::operation(ARGUMENTS)", what the plugin passed, and then
// " -> ANSWER" when the host answered ("-> throws: WHAT" when the call
// threw). The operation comes first, as `fail` names it.
SDK_API std::string traceLine(std::string_view operation, std::string_view arguments,
                              std::string_view answer = {});
SDK_API bool isTrace(std::string_view line);
// The "Class::operation" of a trace line.
SDK_API std::string traceOperation(std::string_view line);
// How a trace line shows a text that passed: in double quotes, escaped as
// every shown text is (a double quote too), never cut.
SDK_API std::string traceText(std::string_view text);
// A number that passed, as the game's lines write numbers.
SDK_API std::string traceNumber(float value);
// A call that threw: "throws: WHAT", escaped.
SDK_API std::string traceThrown(std::string_view what);
// The trace line of the same call, with the same arguments, had it thrown
// `what`.
SDK_API std::string asThrown(std::string_view line, std::string_view what);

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
