/*
 * Opens a scenario file or takes standard input, then runs its lines through checkScenario into a
 * HeldScenario. A scenario with a wrong line is not returned, since the error leaves held.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "pluginsdk/quoted.h"
#include "scenario/held_scenario.h"
#include "scenario/line_reader.h"
#include "scenario/scenario.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace host {

namespace {

struct CloseFile {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

HeldScenario held(LineReader& lines, const Vocabulary& vocabulary,
                  const std::function<void(const Command&)>& note) {
    HeldScenario scenario(lines.name());
    checkScenario(
        lines, [&](Command&& c) { scenario.add(c); }, vocabulary, note);
    return scenario;
}

}  // namespace

HeldScenario readScenarioFile(const std::string& file, const Vocabulary& vocabulary,
                              const std::function<void(const Command&)>& note) {
    // Every message names the scenario as a terminal may show it.
    const std::string name = shownWhole(file);
    if (file == "-") {
#if defined(_WIN32)
        // Text mode would end the input at a Ctrl-Z byte.
        _setmode(_fileno(stdin), _O_BINARY);
#endif
        LineReader lines = LineReader::ofFile(stdin, name);
        return held(lines, vocabulary, note);
    }
    // fopen need not set errno when it fails, so it is cleared first; a leftover value would give
    // a false reason, and 0 now reads as "unknown reason".
    errno = 0;
    const std::unique_ptr<std::FILE, CloseFile> in(std::fopen(file.c_str(), "rb"));
    if (!in) {
        // Saved at once, because building the message may change errno.
        const int error = errno;
        throw ScenarioError(name + ": cannot open the scenario file: " +
                            (error ? std::strerror(error) : "unknown reason"));
    }
    // The reader only borrows the file, which stays open until held has read it through.
    LineReader lines = LineReader::ofFile(in.get(), name);
    return held(lines, vocabulary, note);
}

}  // namespace host
