#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

// zanquil-host running in a child process, typed to and read from as
// a person or a script would: through a pseudo-terminal, or through pipes.
class SpawnedConsole {
public:
    enum class Through {
        Terminal,       // input and output on a pseudo-terminal, TERM=xterm
        TerminalInput,  // input on a pseudo-terminal, output to a pipe
        Pipes,          // neither on a terminal
    };

    // A terminal is `columns` wide; the default is wide enough that no line
    // the tests type wraps.
    SpawnedConsole(Through through, const std::vector<std::string>& arguments,
                   unsigned short columns = 200);
    SpawnedConsole(const SpawnedConsole&) = delete;
    SpawnedConsole& operator=(const SpawnedConsole&) = delete;
    ~SpawnedConsole();

    void type(std::string_view text);
    // Reads until `text` shows after what the last wait found, for up to
    // the deadline; whether it showed.
    bool waitFor(std::string_view text, std::chrono::seconds deadline = std::chrono::seconds(30));
    // Waits until the terminal reads key by key, as a line editor sets it
    // while it reads a line; whether it did by the deadline. A line editor
    // may show its prompt before it sets the terminal, and what is typed
    // before then is taken by the terminal's own line editing.
    bool waitForKeyByKey(std::chrono::seconds deadline = std::chrono::seconds(30));
    // Everything the console wrote so far.
    const std::string& screen() const { return screen_; }
    // Ends the input of a console reading pipes.
    void closeInput();
    // Sends the console the signal, as kill(1) does.
    void sendSignal(int number);
    // The exit status once the console has ended, reading what is left;
    // -1 when it has not ended by the deadline (it is killed then).
    int exitStatus(std::chrono::seconds deadline = std::chrono::seconds(30));

private:
    enum class Read { Data, Nothing, Ended };
    // Reads what is there within `wait`.
    Read readSome(std::chrono::milliseconds wait);

    pid_t child_ = -1;
    int input_ = -1;   // what the console reads
    int output_ = -1;  // what it writes; the same descriptor on a terminal
    std::string screen_;
    std::size_t seen_ = 0;
    bool ended_ = false;
};
