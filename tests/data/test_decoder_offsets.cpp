// A decoder message names the first byte of the field it is about, so a support request's
// "byte N" can be found in a hex dump at once.
#include <gtest/gtest.h>

#include "data/GameDataCodec.h"
#include "data/SaveStream.h"

namespace fp {
namespace {

using test::SaveStream;

size_t sizeOf(SaveStream s) { return s.bytes().size(); }

TEST(DecoderOffsets, EachMessageNamesTheStartOfItsField) {
    const size_t afterLibrary = sizeOf(SaveStream().header().library());
    const std::string good = test::standardStream(GameData{});
    struct Case {
        const char* what;
        std::string bytes;
        size_t fieldAt;
    };
    // Offsets count from zero. The header fills bytes 0 to 16: record type at 0, root id at 1, a
    // second id at 5, major version at 9 and minor at 13, so the next record's type is at 17. A
    // class or array record opens with a type byte and a four-byte id, which puts its next field,
    // the name's length prefix or the array length, 5 bytes in.
    const Case cases[] = {
        {"not a save stream", SaveStream().byte(7).bytes(), 0},
        {"a root id of zero", SaveStream().header(0).bytes(), 1},
        {"version 2.0", SaveStream().header(1, 2, 0).bytes(), 9},
        {"an unknown record type", SaveStream().header().byte(99).bytes(), 17},
        {"a library declared twice", SaveStream().header().library(2, "a").library(2, "b").bytes(),
         sizeOf(SaveStream().header().library(2, "a")) + 1},
        {"a class of another name", SaveStream().header().library().classRecord(1, "Other").bytes(), afterLibrary + 5},
        {"a negative array length", SaveStream().header().library().byte(15).int32(3).int32(-18).byte(1).bytes(),
         afterLibrary + 5},
        {"an array longer than the file", SaveStream().header().library().byte(15).int32(3).int32(500).byte(8).bytes(),
         afterLibrary + 5},
        {"bytes after the end", good + "zz", good.size()},
        {"a file cut inside an int32", good.substr(0, 3), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto decoded = decodeGameData(c.bytes);
        ASSERT_FALSE(decoded.data);
        // rfind with position 0 matches at the start alone, and the colon ends the number, so
        // "byte 1:" does not accept a message about byte 17.
        EXPECT_EQ(decoded.error.rfind("byte " + std::to_string(c.fieldAt) + ":", 0), 0u) << decoded.error;
    }
}

}  // namespace
}  // namespace fp
