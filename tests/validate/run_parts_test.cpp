// The parts a validate run is made of, on their own: the checks chosen,
// checks side by side, the XML text of captured bytes, and the shrinking
// and writing of reproducers.
#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include "text_contains.h"
#include "validate/reports/junit_report.h"
#include "validate/reproducers/reproducer.h"
#include "validate/run/check_selection.h"
#include "validate/runner/side_by_side.h"

namespace {

using namespace host::validate;

// Exercises four pieces of a validate run directly, without starting the host. The selection and
// side-by-side tests compare the order of what comes out with the order of what went in, and the
// XML test compares bytes with their text. The reproducer tests build a Reproduction by hand, with
// a shows function that stands in for playing the commands. shrink calls that function to learn
// whether a shorter list still fails, and reproducerText then turns the result into the file's
// text.
std::vector<std::string> namesOf(const std::vector<PlannedCheck>& planned, bool skipped) {
    std::vector<std::string> out;
    for (const PlannedCheck& p : planned)
        if (p.skipped == skipped) out.emplace_back(p.check->name);
    return out;
}

TEST(CheckSelection, KeepsTheChecksOrderAndListsTheSkipped) {
    // The first list chooses and the second skips. hooks is asked for before record yet comes
    // after it, cycles is in both lists and is kept as skipped, and unload was never chosen, so it
    // appears in neither result.
    const auto planned = plannedChecks({{"hooks", "record", "cycles"}, {"cycles", "unload"}});
    EXPECT_EQ(namesOf(planned, false), (std::vector<std::string>{"record", "hooks"}));
    EXPECT_EQ(namesOf(planned, true), (std::vector<std::string>{"cycles"}));
    // An empty selection means every check, not none.
    EXPECT_EQ(plannedChecks({}).size(), allChecks().size());
    EXPECT_EQ(unknownCheck("fault-sweep"), "");
    EXPECT_CONTAINS(unknownCheck("singelton"), "did you mean singleton?");
}

TEST(SideBySide, HandsResultsOnInOrderWhateverOrderTheyEndIn) {
    // One job at a time, fewer jobs than the 8 tasks, and more jobs than tasks.
    for (unsigned jobs : {1u, 3u, 16u}) {
        std::vector<std::size_t> seen;
        std::atomic<int> running{0}, most{0};
        runSideBySide<std::size_t>(
            8, jobs,
            [&](std::size_t i) {
                most = std::max(most.load(), ++running);
                // The first ones end last.
                std::this_thread::sleep_for(std::chrono::milliseconds(8 - i));
                --running;
                // The result is tied to its index, so a result handed on under another task's
                // index shows.
                return i * 10;
            },
            [&](std::size_t i, std::size_t& result) {
                EXPECT_EQ(result, i * 10);
                // This vector has no lock, unlike the atomics above: the test relies on results
                // being handed on one at a time.
                seen.push_back(i);
            });
        EXPECT_EQ(seen, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7})) << jobs;
        EXPECT_LE(most.load(), static_cast<int>(jobs));
    }
}

// Tasks 0 and 1 end well and are handed on before the exception of task 2 comes out. Tasks 3 to 5
// may have run by then, but their results are not handed on.
TEST(SideBySide, ThrowsATasksExceptionInItsTurn) {
    std::vector<std::size_t> seen;
    EXPECT_THROW(runSideBySide<int>(
                     6, 3,
                     [](std::size_t i) {
                         if (i == 2) throw std::runtime_error("task 2");
                         return 0;
                     },
                     [&](std::size_t i, int&) { seen.push_back(i); }),
                 std::runtime_error);
    EXPECT_EQ(seen, (std::vector<std::size_t>{0, 1}));
}

TEST(XmlText, KeepsWhatXmlHoldsAndShowsTheRest) {
    struct Case {
        // Strings rather than C strings, because one case starts with a zero byte and has to give
        // its length.
        std::string bytes, text;
    };
    // Markup characters stay as they are, so escaping them is not xmlText's work. A control byte
    // becomes the symbol at U+2400 plus its value, so 0x1f gives U+241F. Bytes that form no
    // allowed character are replaced one by one: the three bytes of the surrogate give three
    // U+FFFD, not one.
    for (const Case& c : std::vector<Case>{
             {"plain <&> text\t\n\r", "plain <&> text\t\n\r"},
             {std::string("\0\x01\x1f", 3), "\u2400\u2401\u241f"},
             {"\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\u00e9 \u20ac \U0001F600"},
             {"\xff\xc3", "\ufffd\ufffd"},                                  // no UTF-8, cut short
             {"\xc0\xaf \xed\xa0\x80", "\ufffd\ufffd \ufffd\ufffd\ufffd"},  // overlong, surrogate
             {"\xef\xbf\xbe", "\ufffd\ufffd\ufffd"},  // U+FFFE is no XML character
         }) {
        EXPECT_EQ(xmlText(c.bytes), c.text) << c.bytes;
    }
}

std::vector<host::Command> commands(std::initializer_list<const char*> texts) {
    std::vector<host::Command> out;
    for (const char* text : texts) {
        host::Command c;
        c.text = text;
        out.push_back(c);
    }
    return out;
}

bool has(const std::vector<host::Command>& cs, const char* text) {
    for (const auto& c : cs)
        if (c.text == text) return true;
    return false;
}

TEST(Reproducer, ShrinksToTheCommandsTheFailureNeedsAndKeepsTheFaultInPlace) {
    Reproduction r;
    r.commands = commands({"set a 1", "start", "spawn", "goal 0", "goal 1", "status"});
    // The 4 is an index into the commands, and the fault goes in just before that command. The 2
    // ends up as the number on the fail line.
    r.fault = PlacedFault{"ServerWrapper::GetTeams", 4, 2};  // before "goal 1"
    r.expected = "as the 6 commands expect";
    r.came = "as 6 commands show it";
    int plays = 0;
    r.shows = [&](const std::vector<host::Command>& cs,
                  const std::optional<PlacedFault>& f) -> std::optional<Reproduction::Shown> {
        ++plays;
        // goal 1 is needed only through the fault: dropping it, or failing to move the index along
        // with the commands, makes the failure vanish.
        if (!has(cs, "start") || !has(cs, "goal 0") || !f || cs[f->command].text != "goal 1")
            return std::nullopt;
        // The count is part of both texts, so texts left over from a longer play would differ from
        // those of the shrunk one.
        return Reproduction::Shown{fmt::format("as the {} commands expect", cs.size()),
                                   fmt::format("as {} commands show it", cs.size())};
    };
    const Reproduction shrunk = shrink(r);
    std::vector<std::string> texts;
    for (const auto& c : shrunk.commands) texts.push_back(c.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"start", "goal 0", "goal 1"}));
    ASSERT_TRUE(shrunk.fault);
    // With "set a 1" and "spawn" gone from before it, goal 1 moves from index 4 to 2, and the
    // fault moves with it.
    EXPECT_EQ(shrunk.fault->command, 2);
    EXPECT_GT(plays, 0);
    // What the file says is what its own commands show, not the longer play.
    EXPECT_EQ(shrunk.expected, "as the 3 commands expect");
    EXPECT_EQ(shrunk.came, "as 3 commands show it");

    // The last argument is the number of commands before shrinking, which the shrunk list no
    // longer tells.
    const std::string text =
        reproducerText("fault-sweep", "m.so", "d/fault-sweep.match", shrunk, 6);
    EXPECT_CONTAINS(text, "# shrunk: from 6 commands to 3");
    EXPECT_CONTAINS(text, "# came: as 3 commands show it\n");
    EXPECT_CONTAINS(text, "\nstart\ngoal 0\nfail ServerWrapper::GetTeams 2\ngoal 1\n");
}

// Where play checks the failure itself, the lines expected follow their
// command, escaped as play prints them, and shrinking keeps them with it.
TEST(Reproducer, PutsTheExpectLinesAfterTheirCommand) {
    Reproduction r;
    r.commands = commands({"set a 1", "start", "goal 0", "status"});
    r.expect = Reproduction::Expected{2, {"console: x"}};
    r.shows = [](const std::vector<host::Command>& cs,
                 const std::optional<PlacedFault>&) -> std::optional<Reproduction::Shown> {
        if (!has(cs, "start") || !has(cs, "goal 0")) return std::nullopt;
        // The index is looked up in the list being played, since it shifts as commands go: goal 0
        // is at 2 at first and at 1 once "set a 1" is dropped.
        for (std::size_t i = 0; i < cs.size(); ++i)
            if (cs[i].text == "goal 0")
                return Reproduction::Shown{"e", "c", Reproduction::Expected{i, {"console: \x1b"}}};
        return std::nullopt;
    };
    const Reproduction shrunk = shrink(r);
    ASSERT_TRUE(shrunk.expect);
    EXPECT_EQ(shrunk.expect->command, 1u);
    // The line written is the one shows returned, with its escape byte spelled out, not the
    // "console: x" that r started with.
    EXPECT_TRUE(reproducerText("rules", "m.so", "f.match", shrunk, 4)
                    .ends_with("\nstart\ngoal 0\nexpect console: \\x1b\n"));

    // An empty list of lines is still an expectation: it is written as "expect nothing", whereas
    // an unset expect writes no line.
    r.expect = Reproduction::Expected{1, {}};
    EXPECT_CONTAINS(reproducerText("rules", "m.so", "f.match", r, 4),
                    "\nstart\nexpect nothing\ngoal 0\n");
    // The expected status needs a status command of its own, added after the other expect lines.
    // The last "status" in the text is the fourth of r's own commands.
    r.expect = Reproduction::Expected{2, {"game: EndGame"}, "status: score 3:1 ended"};
    EXPECT_TRUE(reproducerText("rules", "m.so", "f.match", r, 4)
                    .ends_with("\ngoal 0\nexpect game: EndGame\nstatus\n"
                               "expect status: score 3:1 ended\nstatus\n"));
}

TEST(Reproducer, PlacesAFaultOfTheLoadOrOfTheLastUnload) {
    Reproduction r;
    r.commands = commands({"goal 0"});
    r.expected = "one\ntwo";
    // Index -1 stands for the load. The file has to unload first, so that the fail line can come
    // before a load of its own.
    r.fault = PlacedFault{"GameWrapper::HookEventPost", -1, 3};
    const std::string load = reproducerText("fault-sweep", "m.so", "f.match", r, 1);
    // The second line of the text gets its own comment mark, or it would be read as a command.
    EXPECT_CONTAINS(load, "# expected: one\n#   two\n");
    EXPECT_CONTAINS(load, "\nunload\nfail GameWrapper::HookEventPost 3\nload\ngoal 0\n");
    // An index equal to the number of commands stands for the last unload. The fail line then ends
    // the file, with no unload written after it.
    r.fault->command = 1;
    const std::string unload = reproducerText("fault-sweep", "m.so", "f.match", r, 1);
    EXPECT_TRUE(unload.ends_with("\ngoal 0\nfail GameWrapper::HookEventPost 3\n")) << unload;
}

// The lines the last unload must write follow an unload of the file's own,
// after the fault placed before it.
TEST(Reproducer, PutsTheUnloadsExpectLinesAfterAnUnloadOfItsOwn) {
    Reproduction r;
    r.commands = commands({"goal 0"});
    r.fault = PlacedFault{"GameWrapper::UnhookEventPost", 1, 1};
    // Both indexes are 1, past the only command, so both belong to the last unload. Expect lines
    // need a command to follow, which is why an unload is written here and not for a fault alone.
    r.expect = Reproduction::Expected{1, {"host: exception in onUnload: x"}};
    const std::string text = reproducerText("fault-sweep", "m.so", "f.match", r, 1);
    EXPECT_TRUE(
        text.ends_with("\ngoal 0\nfail GameWrapper::UnhookEventPost 1\nunload\n"
                       "expect host: exception in onUnload: x\n"))
        << text;
    r.expect = Reproduction::Expected{1, {}};
    EXPECT_TRUE(reproducerText("fault-sweep", "m.so", "f.match", r, 1)
                    .ends_with("\nfail GameWrapper::UnhookEventPost 1\nunload\nexpect nothing\n"));
}

}  // namespace
