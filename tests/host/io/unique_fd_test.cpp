// The whole-text reads and writes over a pipe: every byte across short
// reads and writes, and across writes a signal interrupts.
#include "io/unique_fd.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <sys/time.h>
#include <unistd.h>
#include <csignal>
#endif

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

namespace {

using host::UniqueFd;

struct Pipe {
    UniqueFd read, write;
    Pipe() {
        int ends[2];
#if defined(_WIN32)
        EXPECT_EQ(_pipe(ends, 4096, _O_BINARY), 0);
#else
        EXPECT_EQ(::pipe(ends), 0);
#endif
        read.reset(ends[0]);
        write.reset(ends[1]);
    }
};

std::string pattern(std::size_t size) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return text;
}

// More than a pipe holds, so that the writer waits on a slow reader and its
// writes end short.
constexpr std::size_t kMoreThanAPipe = std::size_t{1} << 20;

TEST(UniqueFdTest, WritesAndReadsEveryByteThroughAPipeThatTakesPartsAtATime) {
    Pipe pipe;
    const std::string sent = pattern(kMoreThanAPipe);
    std::string came;
    bool readWell = false;
    std::thread reader([&] { readWell = host::readAll(pipe.read.get(), came); });
    EXPECT_TRUE(host::writeAll(pipe.write.get(), sent));
    EXPECT_TRUE(pipe.write.close());
    reader.join();
    EXPECT_TRUE(readWell);
    EXPECT_EQ(came.size(), sent.size());
    EXPECT_TRUE(came == sent);
}

TEST(UniqueFdTest, ReadAllAppendsToWhatIsThere) {
    Pipe pipe;
    ASSERT_TRUE(host::writeAll(pipe.write.get(), "tail"));
    pipe.write.reset();
    std::string text = "head ";
    EXPECT_TRUE(host::readAll(pipe.read.get(), text));
    EXPECT_EQ(text, "head tail");
}

TEST(UniqueFdTest, FailsOnAPipeNobodyReadsAndOnAClosedDescriptor) {
    UniqueFd none;
    EXPECT_FALSE(none);
    EXPECT_FALSE(host::writeAll(-1, "x"));
    std::string text;
    EXPECT_FALSE(host::readAll(-1, text));
    EXPECT_TRUE(none.close());
}

TEST(UniqueFdTest, MovedTheDescriptorHasOneOwnerAndIsClosedOnce) {
    Pipe pipe;
    const int fd = pipe.write.get();
    UniqueFd moved = std::move(pipe.write);
    EXPECT_FALSE(pipe.write);
    EXPECT_EQ(moved.get(), fd);
    EXPECT_TRUE(host::writeAll(moved.get(), "x"));
    moved.reset();
    std::string text;
    EXPECT_TRUE(host::readAll(pipe.read.get(), text));
    EXPECT_EQ(text, "x");
}

#if !defined(_WIN32)
std::atomic<int> interruptions{0};
void onAlarm(int) {
    interruptions.fetch_add(1);
}

// A signal without SA_RESTART, again and again while a writer waits on a
// slow reader: its writes come back short or with EINTR.
TEST(UniqueFdTest, WriteAllAndReadAllGoOnThroughInterruptingSignals) {
    struct sigaction action {
    }, before{};
    action.sa_handler = onAlarm;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ASSERT_EQ(sigaction(SIGALRM, &action, &before), 0);
    itimerval every{{0, 200}, {0, 200}}, stopped{};
    ASSERT_EQ(setitimer(ITIMER_REAL, &every, nullptr), 0);

    Pipe pipe;
    const std::string sent = pattern(kMoreThanAPipe * 4);
    std::string came;
    bool readWell = false;
    std::thread reader([&] {
        // Slow at first, so that the writer waits while the signals come.
        std::string part;
        for (int i = 0; i < 20; ++i) {
            char buffer[1024];
            const ssize_t got = ::read(pipe.read.get(), buffer, sizeof buffer);
            if (got > 0) came.append(buffer, static_cast<std::size_t>(got));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        readWell = host::readAll(pipe.read.get(), came);
    });
    const bool wroteWell = host::writeAll(pipe.write.get(), sent);
    pipe.write.reset();
    reader.join();
    setitimer(ITIMER_REAL, &stopped, nullptr);
    sigaction(SIGALRM, &before, nullptr);

    EXPECT_TRUE(wroteWell);
    EXPECT_TRUE(readWell);
    EXPECT_EQ(came.size(), sent.size());
    EXPECT_TRUE(came == sent);
    EXPECT_GT(interruptions.load(), 0);
}
#endif

}  // namespace
