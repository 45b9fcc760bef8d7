// Tab completion in the console: what fits where the last word is typed,
// and what Tab then does to the line.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/completion.h"
#include "pluginsdk/world.h"
#include "scenario/scenario.h"

namespace {

using Words = std::vector<std::string>;

// The lists completion draws on: the variables, the operations that fail can name, the variables
// whose value is 0 or 1, and the two scores as text. The first two lists are not in alphabetical
// order while the expected answers are, so they also test the sorting: GetTeams stands before
// GetBall here but after it in the answer to "fail Server". The scores go by position, "3" for the
// first argument of score and "12" for the second.
const host::CompletionWords kWorld{
    {"znq_enable", "znq_scoretowin", "znq_overtime", "znq_overtime_resetongoal", "znq_ballgravity"},
    {"ServerWrapper::GetTeams", "ServerWrapper::GetBall", "GameWrapper::IsInGame"},
    {"znq_enable", "znq_overtime", "znq_overtime_resetongoal"},
    {"3", "12"}};

struct Case {
    const char* line;
    // Compared as a whole vector, so order and repeats count as well as content; write new
    // expectations in alphabetical order.
    Words fitting;
};

// GoogleTest uses this to name the case in a failure message; without it the struct would be shown
// as raw bytes. It has to stay in the namespace of Case to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const Case& c) {
    return os << "'" << c.line << "'";
}

class CompletionCandidates : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(CompletionCandidates, AreTheWordsThatFitThere) {
    EXPECT_EQ(host::completionCandidates(GetParam().line, kWorld), GetParam().fitting);
}

// Leading blanks are skipped, so "  sta" still completes a first word, and case matters, so "Sta"
// finds nothing. Commands, the console's own words and variables are all candidates here.
INSTANTIATE_TEST_SUITE_P(
    FirstWord, CompletionCandidates,
    ::testing::Values(Case{"znq_sc", {"znq_scoretowin"}},
                      Case{"znq_o", {"znq_overtime", "znq_overtime_resetongoal"}},
                      Case{"s", {"score", "seqvar", "server", "set", "spawn", "start", "status"}},
                      Case{"  sta", {"start", "status"}}, Case{"he", {"help"}}, Case{"q", {"quit"}},
                      Case{"Sta", {}}, Case{"x", {}}));

// A trailing blank or tab ends a word and asks for the next: "game o" would still be completing
// "online", while "game online " has no argument left to offer. Earlier words decide the choices,
// as "seqvar X bool " offers false and true but "seqvar X int " offers nothing, a number being
// free text. After a # nothing is offered, wherever it stands.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CompletionCandidates,
    ::testing::Values(Case{"game ", {"local", "menu", "online"}}, Case{"game\to", {"online"}},
                      Case{"game online ", {}}, Case{"map u", {"unmarked"}},
                      Case{"map ", {"marked", "none", "unmarked"}}, Case{"server ", {"off", "on"}},
                      Case{"ball o", {"off", "on"}}, Case{"seqvar ", {}},
                      Case{"seqvar X ", {"bool", "int", "string"}},
                      Case{"seqvar X bool t", {"true"}}, Case{"seqvar X bool ", {"false", "true"}},
                      Case{"seqvar X int ", {}},
                      Case{"set ",
                           {"znq_ballgravity", "znq_enable", "znq_overtime",
                            "znq_overtime_resetongoal", "znq_scoretowin"}},
                      Case{"set znq_e", {"znq_enable"}}, Case{"set znq_enable 1 ", {}},
                      Case{"fail Server", {"ServerWrapper::GetBall", "ServerWrapper::GetTeams"}},
                      Case{"fail ServerWrapper::GetT", {"ServerWrapper::GetTeams"}},
                      Case{"fail ServerWrapper::GetTeams ", {}}, Case{"help g", {"game", "goal"}},
                      Case{"help q", {"quit"}}, Case{"help goal ", {}},
                      Case{"help znq_o", {"znq_overtime", "znq_overtime_resetongoal"}},
                      Case{"help s",
                           {"score", "seqvar", "server", "set", "spawn", "start", "status"}},
                      Case{"bogus ", {}}, Case{"# game", {}}, Case{"game # o", {}}));

// The values a command or a variable takes: a side, the scores as they are,
// 0 or 1 for a variable bounded from 0 to 1, and nothing for the others.
INSTANTIATE_TEST_SUITE_P(
    Values, CompletionCandidates,
    ::testing::Values(Case{"goal ", {"0", "1"}}, Case{"goal 1", {"1"}}, Case{"goal 0 ", {}},
                      Case{"score ", {"3"}}, Case{"score 3 ", {"12"}}, Case{"score 3 1", {"12"}},
                      Case{"score 3 2", {}}, Case{"score 3 12 ", {}},
                      Case{"set znq_enable ", {"0", "1"}}, Case{"set znq_overtime 1", {"1"}},
                      Case{"set znq_scoretowin ", {}}, Case{"set znq_ballgravity ", {}},
                      Case{"set znq_nothing ", {}}, Case{"znq_enable ", {"0", "1"}},
                      Case{"znq_overtime_resetongoal 0", {"0"}}, Case{"znq_enable 1 ", {}},
                      Case{"znq_scoretowin ", {}}, Case{"znq_ballgravity ", {}},
                      Case{"help znq_enable ", {}}, Case{"exit ", {}},
                      Case{"ex", {"exit", "expect"}}, Case{"expect ", {"nothing"}},
                      Case{"expect no", {"nothing"}}, Case{"expect console: ", {}}));

TEST(Completion, OffersEveryCommandOfTheLanguageAndTheConsolesOwn) {
    const Words all = host::completionCandidates("", kWorld);
    // Walks the language's own table, so a command added there is checked without a change to this
    // test. Only presence is tested; further words in the answer do not fail it.
    for (const host::CommandSyntax& c : host::commandSyntax())
        EXPECT_NE(std::find(all.begin(), all.end(), c.word), all.end()) << c.word;
    for (const char* own : {"help", "quit", "exit", "znq_enable", "znq_overtime_resetongoal"})
        EXPECT_NE(std::find(all.begin(), all.end(), own), all.end()) << own;
}

// Completion never offers a word the parser would refuse there.
TEST(Completion, EveryWordOfferedParses) {
    host::CompletionWords world = kWorld;
    // Puts the host's full list of operations in place of the three in kWorld, so that each name
    // fail can offer goes through the parser.
    world.operations.assign(host::World::operations().begin(), host::World::operations().end());
    // What the line needs after the word offered, to be whole.
    struct Place {
        // Ends in a blank, so the word being completed is empty and no candidate is filtered out
        // by a prefix.
        const char* start;
        const char* rest;
    };
    for (const Place& place :
         {Place{"game ", ""}, Place{"map ", ""}, Place{"server ", ""}, Place{"ball ", ""},
          Place{"seqvar X bool ", ""}, Place{"fail ", ""}, Place{"goal ", ""},
          Place{"score ", " 0"}, Place{"score 3 ", ""}, Place{"set znq_enable ", ""}}) {
        const Words offered = host::completionCandidates(place.start, world);
        // With no words offered the loop below would check nothing and still pass.
        EXPECT_FALSE(offered.empty()) << place.start;
        for (const std::string& word : offered) {
            // For "score " the word offered is "3" and the rest is " 0", which gives the whole
            // line "score 3 0"; without the rest the second score would be absent.
            const std::string line = place.start + word + place.rest;
            EXPECT_NO_THROW(host::parseLine(line, 1)) << line;
        }
    }
    // Handled apart from the table because the value that completes the line depends on the type
    // offered: "seqvar X bool true", but "seqvar X int 1" and "seqvar X string 1".
    for (const std::string& type : host::completionCandidates("seqvar X ", world))
        EXPECT_NO_THROW(host::parseLine("seqvar X " + type + (type == "bool" ? " true" : " 1"), 1))
            << type;
}

namespace {

struct Step {
    const char* line;
    // Only the text added after what is typed, not the whole word: "znq_sc" with "oretowin "
    // becomes "znq_scoretowin ".
    const char* insert;
    // Filled only in cases where several words fit and the line already holds all they share;
    // otherwise empty.
    Words listed;
};

std::ostream& operator<<(std::ostream& os, const Step& s) {
    return os << "'" << s.line << "'";
}

class CompletionStep : public ::testing::TestWithParam<Step> {};

}  // namespace

TEST_P(CompletionStep, InsertsWhatIsSureOrListsTheChoices) {
    const host::Completion done = host::complete(GetParam().line, kWorld);
    EXPECT_EQ(done.insert, GetParam().insert);
    EXPECT_EQ(done.listed, GetParam().listed);
}

// Two variables fit "znq_o" and share "znq_overtime", so Tab adds "vertime" with no blank, as the
// word may go on. A further Tab on "znq_overtime" can add nothing and lists both.
INSTANTIATE_TEST_SUITE_P(Tab, CompletionStep,
                         ::testing::Values(
                             // The only word that fits is finished, and a blank starts the next.
                             Step{"znq_sc", "oretowin ", {}}, Step{"znq_enable", " ", {}},
                             Step{"fail ServerWrapper::GetT", "eams ", {}},
                             // Several fit: their shared start, then the list.
                             Step{"znq_o", "vertime", {}}, Step{"st", "a", {}},
                             Step{"znq_overtime", "", {"znq_overtime", "znq_overtime_resetongoal"}},
                             Step{"game ", "", {"local", "menu", "online"}},
                             // Nothing fits: nothing happens.
                             Step{"bogus ", "", {}}, Step{"goal 0 ", "", {}},
                             // A value is finished as a word is.
                             Step{"score ", "3 ", {}}, Step{"znq_enable ", "", {"0", "1"}}));

namespace {

struct Layout {
    Words words;
    // The terminal's width in characters; a line must stay shorter than this.
    std::size_t width;
    // The last word of a line is not padded, so the expected text has no trailing blanks.
    Words lines;
};

std::ostream& operator<<(std::ostream& os, const Layout& l) {
    return os << l.words.size() << " words at width " << l.width;
}

class CompletionColumns : public ::testing::TestWithParam<Layout> {};

// The longest words have 6 letters and columns stand two blanks apart, so a column takes 8
// characters. All seven on one line need 6 * 8 + 6 = 54, which is why the layouts change between
// widths 54 and 55.
const Words kSeven{"score", "seqvar", "server", "set", "spawn", "start", "status"};

}  // namespace

TEST_P(CompletionColumns, FitTheTerminalFilledDownThenAcross) {
    EXPECT_EQ(host::inColumns(GetParam().words, GetParam().width), GetParam().lines);
}

// At width 20 two columns take 8 + 6 = 14 characters and three would take 22, so seven words fill
// four lines, the last holding only "set". At 40 five columns would fit, but seven words then
// still need two lines, and filling down two at a time uses just four columns. An empty list gives
// no lines at all, not one blank line.
INSTANTIATE_TEST_SUITE_P(
    Tab, CompletionColumns,
    ::testing::Values(
        // All on one line when they fit, each column as wide as the longest word.
        Layout{kSeven, 80, {"score   seqvar  server  set     spawn   start   status"}},
        Layout{{"znq_overtime", "znq_overtime_resetongoal"},
               200,
               {"znq_overtime              znq_overtime_resetongoal"}},
        // Down the first column, then the next; the last line may be short.
        Layout{kSeven, 40, {"score   server  spawn   status", "seqvar  set     start"}},
        Layout{kSeven, 20, {"score   spawn", "seqvar  start", "server  status", "set"}},
        // A line as wide as the terminal is not made: one column fewer.
        Layout{kSeven, 54, {"score   server  spawn   status", "seqvar  set     start"}},
        Layout{kSeven, 55, {"score   seqvar  server  set     spawn   start   status"}},
        // One column however narrow; a word wider than the terminal stands alone.
        Layout{{"ServerWrapper::GetTeams", "ServerWrapper::GetBall"},
               10,
               {"ServerWrapper::GetTeams", "ServerWrapper::GetBall"}},
        Layout{{}, 80, {}}));
