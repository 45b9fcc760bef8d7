// The host's loader: it opens the module file, reads `exports` and refuses
// the module unless the interface version is 95 and the plugin type 1. A
// refused load names the file and the reason and leaves nothing behind.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_name.h"
#include "host_fixture.h"
#include "loader/dynamic_library.h"
#include "loader/plugin_loader.h"
#include "pluginsdk/world.h"
#include "temporary_folder.h"
#include "text_contains.h"
#include "thrown_message.h"

namespace {

namespace fs = std::filesystem;

// The first `length` bytes of a file, as a copy or a download that stopped
// leaves it.
void writeCutCopy(const fs::path& from, std::uintmax_t length, const fs::path& to) {
    std::ifstream in(from, std::ios::binary);
    std::vector<char> bytes(length);
    in.read(bytes.data(), static_cast<std::streamsize>(length));
    ASSERT_EQ(in.gcount(), static_cast<std::streamsize>(length)) << from;
    std::ofstream out(to, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(length));
    ASSERT_TRUE(out.flush()) << to;
}

struct Refusal {
    const char* name;
    const char* path;
    const char* reason;  // what follows "PATH: "
    bool exact;          // or only its beginning, the rest the system's words
};

std::ostream& operator<<(std::ostream& os, const Refusal& r) {
    return os << r.name;
}

const Refusal kRefusals[] = {
    {"MissingFile", MISSING_MODULE_PATH, "no such module file", true},
    {"NotASharedLibrary", NOT_A_MODULE_PATH, "not a loadable module: ", false},
    {"NoExports", FLAWED_NO_EXPORTS, "no 'exports' record", true},
    {"InterfaceVersion94", FLAWED_WRONG_VERSION, "interface version 94, expected 95", true},
    {"PluginType2", FLAWED_WRONG_TYPE, "plugin type 2, expected 1", true},
    {"GetPluginThrows", FLAWED_THROW_IN_GET_PLUGIN, "getPlugin failed: no plugin today", true},
    {"GetPluginThrowsAnotherType", FLAWED_THROW_FOREIGN_IN_GET_PLUGIN,
     "getPlugin failed: an exception of no standard type", true},
    {"GetPluginGivesAnAddressOutsideTheModule", FLAWED_GET_PLUGIN_AT_0X10,
     "getPlugin gave an address outside the module's memory", true},
    {"TextAt0x10", FLAWED_TEXT_AT_0X10,
     "the 'exports' record's source path is not a zero-terminated text of the module", true},
    {"TextInTheGapBetweenSegments", FLAWED_TEXT_IN_GAP,
     "the 'exports' record's source path is not a zero-terminated text of the module", true},
};

class LoaderRefuses : public ::testing::TestWithParam<Refusal> {};

}  // namespace

TEST_P(LoaderRefuses, NamingTheFileAndTheReasonLeavingNothingBehind) {
    const Refusal& r = GetParam();
    HostSession session(SessionOptions{.load = false});
    host::World& world = session.world;
    const std::string what =
        thrownMessage<host::LoadError>([&] { host::LoadedPlugin plugin(world, r.path); });
    const std::string expected = std::string(r.path) + ": " + r.reason;
    if (r.exact) {
        EXPECT_EQ(what, expected);
    } else {
        EXPECT_TRUE(what.starts_with(expected)) << what;
        EXPECT_GT(what.size(), expected.size()) << what;
    }
    EXPECT_NOT_CONTAINS(what, '\n');  // one line
    EXPECT_TRUE(session.lines.empty());
    EXPECT_TRUE(world.registrations().empty());
    EXPECT_TRUE(world.hooks().empty());
    EXPECT_EQ(world.liveWrappers(), 0);
}

INSTANTIATE_TEST_SUITE_P(Loader, LoaderRefuses, ::testing::ValuesIn(kRefusals), caseName);

// The shipped module cut short: the system loader would map segments that
// lie past the end of the file, and the first touch of one would end the
// host with a bus error. The headers of the whole module promise its size.
class CutModule : public ::testing::TestWithParam<std::uintmax_t> {
protected:
    void SetUp() override {
        ASSERT_LT(GetParam(), fs::file_size(ZANQUIL_MODULE_PATH));
        writeCutCopy(ZANQUIL_MODULE_PATH, GetParam(), cut);
    }

    TemporaryFolder folder{"cut-module"};
    const fs::path cut = folder.path() / fs::path(ZANQUIL_MODULE_PATH).filename();
};

TEST_P(CutModule, IsRefusedNamingTheFileAndWhatItLacks) {
    host::World world{host::zanquil::kMarker};
    EXPECT_EQ(thrownMessage<host::LoadError>([&] { host::LoadedPlugin plugin(world, cut); }),
              cut.string() +
                  ": not a loadable module: the file is cut short: its headers promise " +
                  std::to_string(fs::file_size(ZANQUIL_MODULE_PATH)) + " bytes, it holds " +
                  std::to_string(GetParam()));
    EXPECT_TRUE(world.registrations().empty());
    EXPECT_TRUE(world.hooks().empty());
}

INSTANTIATE_TEST_SUITE_P(Loader, CutModule, ::testing::Values(1000, 4096, 20000),
                         [](const auto& info) { return std::to_string(info.param) + "Bytes"; });

// A header whose offset and size add up past 2^64 must not wrap round to a
// small end that the file seems to hold.
TEST(Loader, HeadersWhoseSumOverflowsPromiseTheMost) {
    const TemporaryFolder folder("overflowing-header");
    const fs::path module = folder.path() / "overflowing.so";
    const auto size = fs::file_size(ZANQUIL_MODULE_PATH);
    writeCutCopy(ZANQUIL_MODULE_PATH, size, module);
    {
        // e_shoff, 8 bytes little-endian at 0x28: 8 bytes short of 2^64.
        std::fstream file(module, std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(0x28);
        const unsigned char offset[8] = {0xf8, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
        file.write(reinterpret_cast<const char*>(offset), sizeof offset);
        ASSERT_TRUE(file.flush());
    }
    EXPECT_EQ(thrownMessage<host::LoadError>([&] { host::DynamicLibrary library(module); }),
              module.string() +
                  ": not a loadable module: the file is cut short: its headers promise " +
                  std::to_string(UINT64_MAX) + " bytes, it holds " + std::to_string(size));
}

TEST(Loader, TheRefusedModulesOpenAsLibraries) {
    // So the refusals above are the record's, not the file's.
    for (const char* path : {FLAWED_NO_EXPORTS, FLAWED_WRONG_VERSION, FLAWED_WRONG_TYPE}) {
        SCOPED_TRACE(path);
        host::DynamicLibrary library(path);
        EXPECT_TRUE(library.isOpen());
        EXPECT_NE(library.symbol("getPlugin"), nullptr);
    }
    EXPECT_EQ(host::DynamicLibrary(FLAWED_NO_EXPORTS).symbol("exports"), nullptr);
}

TEST(Loader, ReadRecordChecksAnOpenLibrary) {
    host::DynamicLibrary version94(FLAWED_WRONG_VERSION);
    EXPECT_THROW(host::readRecord(version94), host::LoadError);
    host::DynamicLibrary shipped(ZANQUIL_MODULE_PATH);
    const auto& record = host::readRecord(shipped);
    EXPECT_EQ(record.apiBuildVersion, 95u);
    EXPECT_EQ(record.pluginType, 1u);
}

// A deleteMe that throws fails its step, and the module is closed all the
// same: an unload after it finds nothing to do.
TEST(Loader, UnloadWhoseDeleteMeThrowsClosesTheModule) {
    host::World world{host::zanquil::kMarker};
    host::LoadedPlugin plugin(world, FLAWED_THROW_IN_DELETE_ME);
    try {
        plugin.unload();
        ADD_FAILURE() << "deleteMe's exception was not reported";
    } catch (const host::UnloadError& e) {
        ASSERT_EQ(e.faults.size(), 1u);
        EXPECT_EQ(e.faults[0].step, "deleteMe");
        EXPECT_EQ(e.faults[0].what, "deleteMe refused");
    }
    EXPECT_FALSE(plugin.loaded());
    EXPECT_TRUE(plugin.library().readableRanges().empty());
    EXPECT_NO_THROW(plugin.unload());
    EXPECT_TRUE(world.hooks().empty());
}

// The record and its texts lie in what the loader reports of the module.
TEST(Loader, TheShippedRecordLiesInTheModulesReadableMemory) {
    host::DynamicLibrary shipped(ZANQUIL_MODULE_PATH);
    const auto ranges = shipped.readableRanges();
    ASSERT_FALSE(ranges.empty());
    const auto& record = host::readRecord(shipped);
    EXPECT_TRUE(host::liesWithin(ranges, &record, sizeof record));
    EXPECT_TRUE(host::textWithin(ranges, record.className, 64));
    const int onTheStack = 0;
    EXPECT_FALSE(host::liesWithin(ranges, &onTheStack, sizeof onTheStack));
}

TEST(Loader, LoadsTheShippedModuleIntoTheWorld) {
    host::World world{host::zanquil::kMarker};
    host::LoadedPlugin plugin(world, ZANQUIL_MODULE_PATH);
    EXPECT_TRUE(plugin.loaded());
    EXPECT_EQ(world.registrations().size(), host::zanquil::cvars().size());
    EXPECT_EQ(world.hooks().size(), std::size(host::zanquil::kHooks));
    EXPECT_EQ(world.liveWrappers(), 0);
    plugin.unload();
    EXPECT_FALSE(plugin.loaded());
    EXPECT_TRUE(world.hooks().empty());
    EXPECT_EQ(world.registrations().size(), host::zanquil::cvars().size());  // the host keeps them
}

// A bare file name is the file of that name in the current folder, not a
// module of that name somewhere on the loader's search path (the shipped
// module's own folder is on it).
TEST(Loader, OpensTheNamedFileEvenWhenItIsABareName) {
    const TemporaryFolder folder("bare-name");
    const fs::path name = fs::path(ZANQUIL_MODULE_PATH).filename();
    fs::copy_file(FLAWED_WRONG_VERSION, folder.path() / name, fs::copy_options::overwrite_existing);
    struct Restore {
        fs::path before = fs::current_path();
        ~Restore() { fs::current_path(before); }
    } restore;
    fs::current_path(folder.path());

    host::World world{host::zanquil::kMarker};
    EXPECT_EQ(thrownMessage<host::LoadError>([&] { host::LoadedPlugin plugin(world, name); }),
              name.string() + ": interface version 94, expected 95");
}
