/*
 * Checks the command line on two levels: parseLaunchOptions is called directly with good and bad
 * argument lists, and the built game is run through the shell and judged by its exit code. The
 * codes expected here are 0 for a normal run, the help or a printed save, 1 for a scene that does
 * not exist, and 2 for a refused option or a save that cannot be decoded.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "game/LaunchOptions.h"

namespace fp {
namespace {

TEST(LaunchOptions, GoodCommandLines) {
    auto r = parseLaunchOptions({"--scene", "scPuzzle", "--lang", "ko", "--window", "1024x768", "--frames", "5",
                                 "--screenshot", "/tmp/a.png", "--data-dir", "/tmp/d", "--headless", "--fullscreen"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.scene, "scPuzzle");
    EXPECT_EQ(r.options.language, 1);
    EXPECT_EQ(r.options.windowWidth, 1024);
    EXPECT_EQ(r.options.windowHeight, 768);
    EXPECT_EQ(r.options.frames, 5);
    EXPECT_EQ(r.options.screenshot, "/tmp/a.png");
    EXPECT_EQ(r.options.dataDir, "/tmp/d");
    EXPECT_TRUE(r.options.headless);
    EXPECT_TRUE(r.options.fullscreen);
    EXPECT_EQ(parseLaunchOptions({}).error, "");
}

TEST(LaunchOptions, BadCommandLinesAreRefused) {
    // Several of these are well formed but out of range, such as 10x10 and 0 frames. Others begin
    // like a number, such as 2x, or would pass a plain floating-point parse, such as nan.
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"},          {"--scene"},           {"--scene", "../etc"},  {"--lang", "fr"},
        {"--window", "big"},  {"--window", "10x10"}, {"--frames", "0"},     {"--frames", "2x"},
        {"--seconds", "-1"},  {"--seconds", "nan"},  {"--screenshot", "a.png"}, {"extra"},
    };
    for (const auto& args : bad) EXPECT_NE(parseLaunchOptions(args).error, "") << args[0];
}

int runGame(const std::string& args) {
    std::string cmd = std::string(FP_GAME_BINARY) + " " + args + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    // The exit code can be read from the wait status only after a normal exit; other endings
    // become -1, which no test expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(LaunchOptions, TheExecutableStartsAndRefusesBadOptions) {
    std::string dir = (std::filesystem::temp_directory_path() / "fp-launch-test").string();
    EXPECT_EQ(runGame("--headless --frames 5 --data-dir " + dir), 0);
    EXPECT_TRUE(std::filesystem::exists(dir + "/fossil-puzzle.log"));
    EXPECT_EQ(runGame("--frames 0"), 2);
    EXPECT_EQ(runGame("--help"), 0);
    // The name passes the option parser, so the failure comes later, at loading, and gives 1
    // instead of 2.
    EXPECT_EQ(runGame("--scene nosuchscene --frames 1 --data-dir " + dir), 1);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace fp

#include <fstream>

#include "data/GameDataCodec.h"

namespace fp {
namespace {

// Stderr is merged into the same file, so the text holds the reason for a refusal whichever stream
// it was written to.
std::string runAndCapture(const std::string& args, int& exitCode) {
    std::string out = (std::filesystem::temp_directory_path() / "fp-print-save.out").string();
    std::string cmd = std::string(FP_GAME_BINARY) + " " + args + " >" + out + " 2>&1";
    int status = std::system(cmd.c_str());
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(out);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(LaunchOptions, PrintSaveShowsTheRecordOrWhyNot) {
    std::string path = (std::filesystem::temp_directory_path() / "fp-print-save.gd").string();
    GameData data;
    data.isPlayable[0] = true;
    data.Completed[0] = 3;
    data.isDinosaur[0] = true;
    std::string bytes = encodeGameData(data);
    // The temporary stream closes at the end of the statement, so the bytes are on file before the
    // game is started to read them.
    std::ofstream(path, std::ios::binary) << bytes;
    int code = -1;
    std::string text = runAndCapture("--print-save " + path, code);
    EXPECT_EQ(code, 0);
    EXPECT_NE(text.find("\"Completed\":[3,0,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"isDinosaur\":[true,false"), std::string::npos) << text;

    // Opening the file again empties it first, which leaves just the first 20 bytes: a record cut
    // short.
    std::ofstream(path, std::ios::binary) << bytes.substr(0, 20);
    text = runAndCapture("--print-save " + path, code);
    EXPECT_EQ(code, 2);
    EXPECT_FALSE(text.empty());
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace fp
