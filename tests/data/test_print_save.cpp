/*
 * Runs printSave on files in a temporary folder that each test creates and removes, with string
 * streams in place of the console. A file that decodes must give exit code 0 and JSON on the
 * output stream alone; one that does not must give 2 and a message on the error stream alone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "data/GameDataCodec.h"
#include "data/PrintSave.h"
#include "platform/storage/Files.h"

namespace fp {
namespace {

class PrintSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "fp-print-save-XXXXXX").string();
        // mkdtemp replaces the X's in the string itself, so the folder's real name is known only
        // after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string write(const std::string& bytes) {
        std::string path = m_dir + "/savedGame.gd";
        EXPECT_TRUE(writeFileAtomic(path, bytes));
        return path;
    }
    int run(const std::string& path) { return printSave(path, m_out, m_err); }

    std::string m_dir;
    std::ostringstream m_out;
    std::ostringstream m_err;
};

TEST_F(PrintSaveTest, PrintsTheRecordAsOneLineOfJson) {
    GameData d;
    d.isPlayable[0] = d.isPlayable[17] = true;
    d.Completed[0] = 2;
    d.Completed[5] = 2147483647;
    d.isDinosaur[5] = true;
    EXPECT_EQ(run(write(encodeGameData(d))), 0);
    EXPECT_EQ(m_out.str(),
              "{\"isPlayable\":[true,false,false,false,false,false,false,false,false,false,false,false,false,false,"
              "false,false,false,true],\"Completed\":[2,0,0,0,0,2147483647,0,0,0,0,0,0,0,0,0,0,0,0],"
              "\"isDinosaur\":[false,false,false,false,false,true]}\n");
    EXPECT_EQ(m_err.str(), "");
}

TEST_F(PrintSaveTest, SaysWhyAFileDoesNotDecode) {
    const std::string good = encodeGameData(GameData{});
    // The first case ends inside the library name: 17 header bytes, 5 of type and id and 1 of
    // length leave 17 of its 70 characters.
    const std::string cases[] = {good.substr(0, 40), good + "!", std::string(kMaxSaveFileBytes + 1, '\0')};
    for (const auto& bytes : cases) {
        // Emptied for each file, so an earlier message cannot satisfy the check. m_out is not
        // emptied, so the last line covers all the runs.
        m_err.str("");
        EXPECT_EQ(run(write(bytes)), 2);
        EXPECT_NE(m_err.str(), "");
    }
    EXPECT_EQ(run(m_dir + "/no-such-file"), 2);
    EXPECT_NE(m_err.str().find("no-such-file"), std::string::npos);
    EXPECT_EQ(m_out.str(), "");
}

}  // namespace
}  // namespace fp
