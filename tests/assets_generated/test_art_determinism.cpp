// Two runs of the asset generator give the same bytes: no clock, no unseeded randomness and no
// thread timing reaches the pictures, props, sounds or font.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <unistd.h>

#include "ArtAssets.h"

namespace {

using namespace art_assets;
namespace fs = std::filesystem;

// The generator is built beside the assets folder it fills.
fs::path generatorBinary() { return fs::path(kAssets).parent_path() / "tools" / "assetgen" / "assetgen"; }

// Keys are relative to root, so the same file gets the same key in both output folders. An
// unreadable file counts as empty.
std::map<std::string, std::string> filesUnder(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files[fs::relative(entry.path(), root).string()] = readText(entry.path().string()).value_or("");
    return files;
}

// The paths are quoted for the shell because they may hold spaces. Only the generator's normal
// output is dropped; its error messages still show.
bool runGenerator(const std::string& only, const fs::path& out) {
    const fs::path source = fs::path(FP_CONTENT_DIR).parent_path();
    std::string command = "\"" + generatorBinary().string() + "\" --content \"" + std::string(FP_CONTENT_DIR) + "\" --source \"" +
                          source.string() + "\" --out \"" + out.string() + "\" --only " + only + " > /dev/null";
    return std::system(command.c_str()) == 0;
}

TEST(GeneratedAssets, TwoRunsOfPicturesSoundsAndFontGiveTheSameBytes) {
    ASSERT_TRUE(fs::exists(generatorBinary())) << "build the assetgen target first (" << generatorBinary() << ")";
    // The process id keeps tests running at the same time apart. A failed ASSERT leaves before the
    // clean-up at the end, so leftovers are cleared here first.
    const fs::path base = fs::temp_directory_path() / ("fp_art_determinism_" + std::to_string(::getpid()));
    fs::remove_all(base);
    for (const char* only : {"pictures", "sounds", "font"}) {
        SCOPED_TRACE(only);
        ASSERT_TRUE(runGenerator(only, base / "first")) << "the generator failed";
        ASSERT_TRUE(runGenerator(only, base / "second")) << "the generator failed";
    }
    auto first = filesUnder(base / "first"), second = filesUnder(base / "second");
    // Two empty runs would match as well; this makes sure there is something to compare.
    EXPECT_GT(first.size(), 60u);
    ASSERT_EQ(first.size(), second.size());
    // With equal counts, finding each path of the first run in the second proves that both hold
    // the same files.
    for (const auto& [path, bytes] : first) {
        auto other = second.find(path);
        ASSERT_NE(other, second.end()) << path << " missing from the second run";
        // Not EXPECT_EQ, which would print the binary contents on a mismatch.
        EXPECT_TRUE(bytes == other->second) << path << " differs between runs";
    }
    fs::remove_all(base);
}

}  // namespace
