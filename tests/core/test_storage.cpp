/*
 * Checks how settings, files, folder choice and the log behave on disk, including damaged and
 * unwritable files. File tests work inside a TempFolder of their own, and failures are read from a
 * Log or an error string. Folder and language choice take the environment as a lookup function, so
 * the tests feed them variables from a map.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/TempFolder.h"
#include "platform/headless/Harness.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"
#include "platform/storage/Settings.h"

namespace fp {
namespace {

using test::TempFolder;

// The temporary stream closes at the end of the statement, so the text is on disk before the
// caller opens the file. An existing file is overwritten.
void writeText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

TEST(Settings, PersistAcrossRuns) {
    TempFolder dir;
    Log log;
    log.setEchoToStderr(false);
    {
        // The inner scope destroys this object before the second one opens the same path, so the
        // values read later must have come from the file.
        Settings s(dir.file("settings.txt"), &log);
        EXPECT_FALSE(s.hasKey("Language"));
        EXPECT_EQ(s.getInt("Language"), 0);
        EXPECT_EQ(s.getInt("isNewDino", 7), 7);
        s.setInt("Language", 1);
        s.setInt("isNewDino", -1);
    }
    Settings again(dir.file("settings.txt"), &log);
    EXPECT_TRUE(again.hasKey("Language"));
    EXPECT_EQ(again.getInt("Language"), 1);
    EXPECT_EQ(again.getInt("isNewDino"), -1);
    // The temporary file next to the settings must be gone once a save has finished.
    EXPECT_FALSE(std::filesystem::exists(dir.file("settings.txt.tmp")));
}

TEST(Settings, DamagedFileKeepsWhatCanBeReadAndLogsOnce) {
    // File contents, and the keys with their values that must survive loading.
    struct Case {
        const char* text;
        std::map<std::string, int> kept;
    };
    const Case cases[] = {
        {"Language=1\nisNewDino=3\n", {{"Language", 1}, {"isNewDino", 3}}},
        {"Language=1\nisNewDino=3", {{"Language", 1}, {"isNewDino", 3}}},      // no final newline
        {"Language=1\nisNew", {{"Language", 1}}},                              // truncated
        {"Language=banana\nisNewDino=2\n", {{"isNewDino", 2}}},                 // hand-edited
        {"Language=99999999999999\n", {}},                                     // out of range
        {"\x01\xff\xfe=\n=5\nLanguage = 1 \r\n", {{"Language", 1}}},            // garbage, spaces, CRLF
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TempFolder dir;
        writeText(dir.file("settings.txt"), c.text);
        Log log;
        log.setEchoToStderr(false);
        Settings s(dir.file("settings.txt"), &log);
        // The fallback -100 occurs in no case, so a lost key can't pass for a kept one.
        for (auto& [k, v] : c.kept) EXPECT_EQ(s.getInt(k, -100), v) << k;
        int present = 0;
        // Counts which of the two known keys exist, which catches a key that should have been
        // dropped, such as Language=banana.
        for (const char* k : {"Language", "isNewDino"}) present += s.hasKey(k);
        EXPECT_EQ(present, static_cast<int>(c.kept.size()));
        int bad = 0;
        Settings::parse(c.text, &bad);
        // However many bad entries parse counts, loading writes one log line, and none for a file
        // without any.
        EXPECT_EQ(log.lines().size(), bad > 0 ? 1u : 0u);
    }
}

TEST(Settings, AnUnwritableFolderKeepsTheValueForThisRun) {
    TempFolder dir;
    Log log;
    log.setEchoToStderr(false);
    // The settings path is a folder: every write fails, even for root.
    std::filesystem::create_directory(dir.file("settings.txt"));
    Settings s(dir.file("settings.txt"), &log);
    s.setInt("Language", 1);
    // The value has to stay readable in memory although saving it failed.
    EXPECT_EQ(s.getInt("Language"), 1);
    EXPECT_TRUE(log.contains("settings: not saved"));
}

TEST(Files, AtomicWriteReplacesWholeOrNotAtAll) {
    TempFolder dir;
    std::string path = dir.file("record");
    ASSERT_TRUE(writeFileAtomic(path, "first"));
    ASSERT_TRUE(writeFileAtomic(path, "second, longer"));
    EXPECT_EQ(*readFile(path, 100), "second, longer");
    std::string error;
    // The missing parent folder is not created; the write fails and the error text includes the
    // path.
    EXPECT_FALSE(writeFileAtomic(dir.file("missing/record"), "x", &error));
    EXPECT_NE(error.find("missing"), std::string::npos);
    // The file holds 14 bytes, so a limit of 3 gives no value at all rather than the first 3
    // bytes.
    EXPECT_FALSE(readFile(path, 3, &error).has_value());  // larger than allowed
}

TEST(Paths, OverrideAndXdgFolders) {
    auto envOf = [](std::map<std::string, std::string> vars) {
        // The map is captured by copy because the lookup outlives envOf's parameter, and the
        // returned pointers point into that copy. An unset variable gives nullptr, as getenv does.
        return [vars](const char* n) -> const char* {
            auto it = vars.find(n);
            return it == vars.end() ? nullptr : it->second.c_str();
        };
    };
    Paths p = Paths::resolve("", envOf({{"HOME", "/home/kid"}}));
    EXPECT_EQ(p.dataDir, "/home/kid/.local/share/fossil-puzzle");
    EXPECT_EQ(p.configDir, "/home/kid/.config/fossil-puzzle");
    // The trailing slash of "/d/" is dropped, and a relative folder is ignored in favour of the
    // default under HOME.
    p = Paths::resolve("", envOf({{"HOME", "/home/kid"}, {"XDG_DATA_HOME", "/d/"}, {"XDG_CONFIG_HOME", "relative"}}));
    EXPECT_EQ(p.dataDir, "/d/fossil-puzzle");
    EXPECT_EQ(p.configDir, "/home/kid/.config/fossil-puzzle");
    // The override serves as both folders with no subfolder added, and works without HOME.
    p = Paths::resolve("", envOf({{"FOSSIL_PUZZLE_DATA_DIR", "/tmp/x/"}}));
    EXPECT_EQ(p.dataDir, "/tmp/x");
    EXPECT_EQ(p.configDir, "/tmp/x");
    // The folder passed as an argument wins over the environment variable.
    p = Paths::resolve("/cli", envOf({{"FOSSIL_PUZZLE_DATA_DIR", "/tmp/x"}}));
    EXPECT_EQ(p.dataDir, "/cli");
}

TEST(Paths, SystemLanguageFromLocale) {
    struct Case {
        std::map<std::string, std::string> env;
        Language expected;
    };
    // LC_ALL goes before LC_MESSAGES, and that before LANG. An empty LC_ALL counts as unset, so
    // en_GB decides in the fifth case.
    const Case cases[] = {
        {{}, Language::English},
        {{{"LANG", "ko_KR.UTF-8"}}, Language::Korean},
        {{{"LANG", "en_US.UTF-8"}}, Language::English},
        {{{"LC_ALL", "ko"}, {"LANG", "en_US"}}, Language::Korean},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", "en_GB"}, {"LANG", "ko_KR"}}, Language::English},
        {{{"LC_MESSAGES", "ko_KR.eucKR"}}, Language::Korean},
    };
    for (const auto& c : cases) {
        auto env = [&c](const char* n) -> const char* {
            auto it = c.env.find(n);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(systemLanguage(env), c.expected);
    }
}

TEST(Harness, EngineLogGoesToTheDataFolder) {
    Harness h;
    h.engine().log().write("hello from the test");
    // The harness is still alive here, so the line must reach the file without waiting for the log
    // to close. The read limit is 1 MiB.
    auto text = readFile(h.dataDir() + "/fossil-puzzle.log", 1 << 20);
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find("hello from the test"), std::string::npos);
    EXPECT_TRUE(h.logged("hello from"));
}

}  // namespace
}  // namespace fp
