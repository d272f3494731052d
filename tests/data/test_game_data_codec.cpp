/*
 * Checks the save codec in both directions, mostly against streams built without the encoder: one
 * spelled out byte by byte, the others assembled record by record with SaveStream. Valid streams
 * must give back the same GameData, including layouts that differ from the encoder's own in ids,
 * record order or member order. Damaged streams start from a set of default Parts, have one thing
 * changed, go through build() to bytes, and must fail with a reason that names the damage. The
 * tests share helpers but no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "data/GameDataCodec.h"
#include "data/SaveStream.h"

namespace fp {
namespace {

using test::bools;
using test::ints;
using test::kBool;
using test::kInt32;
using test::MemberLayout;
using test::SaveStream;

// The values are picked to show up in the bytes: 258 needs two bytes and so fixes the byte order,
// -1 sets all four, and indexes 0 and 17 mark both ends of Completed.
GameData sampleRecord() {
    GameData d;
    d.isPlayable[0] = d.isPlayable[1] = d.isPlayable[6] = true;
    d.Completed[0] = 3;
    d.Completed[1] = 1;
    d.Completed[6] = 258;
    d.Completed[17] = -1;
    d.isDinosaur[0] = true;
    return d;
}

// Taking ints lets a list hold 0xff without a narrowing error where char is signed. Bytes are
// appended one at a time, so a zero is kept as data and does not end the string.
std::string bytesOf(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

// sampleRecord() laid out by hand, record by record, as the save file's format prescribes.
std::string handBuiltSample() {
    std::string s;
    s += bytesOf({0x00, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0, 0, 0, 0, 0});  // header: root 1, v1.0
    s += bytesOf({0x0c, 2, 0, 0, 0, 70});                                          // library 2, 70-byte name
    s += "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
    s += bytesOf({0x05, 1, 0, 0, 0, 22}) + "PuzzleManager+GameData";                // class record, object 1
    s += bytesOf({3, 0, 0, 0});                                                     // 3 members
    // Each name follows its own length byte: 10, 9 and 10 characters. The kinds, the element types
    // and the references below come in this same order.
    s += bytesOf({10}) + "isPlayable" + bytesOf({9}) + "Completed" + bytesOf({10}) + "isDinosaur";
    s += bytesOf({7, 7, 7, 1, 8, 1});                                               // primitive arrays of bool, int, bool
    s += bytesOf({2, 0, 0, 0});                                                     // library 2
    // Ids 3, 4 and 5 point forward to the three array records that follow, so a reader can match
    // them up only after the class record is done.
    s += bytesOf({0x09, 3, 0, 0, 0, 0x09, 4, 0, 0, 0, 0x09, 5, 0, 0, 0});          // member references
    // An array record is its type byte, a four-byte id, a four-byte element count and one element
    // type byte, then the elements: one byte for each Boolean, four for each int.
    s += bytesOf({0x0f, 3, 0, 0, 0, 18, 0, 0, 0, 1});                               // isPlayable
    s += bytesOf({1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    s += bytesOf({0x0f, 4, 0, 0, 0, 18, 0, 0, 0, 8});                               // Completed
    s += bytesOf({3, 0, 0, 0, 1, 0, 0, 0});
    // The zeros fill indexes 2 to 5 here and 7 to 16 below. With the two counts before them, 258
    // at index 6 and -1 at index 17, that makes the 18 elements declared above.
    for (int i = 2; i < 6; ++i) s += bytesOf({0, 0, 0, 0});
    s += bytesOf({2, 1, 0, 0});  // 258
    for (int i = 7; i < 17; ++i) s += bytesOf({0, 0, 0, 0});
    s += bytesOf({0xff, 0xff, 0xff, 0xff});                                         // -1
    s += bytesOf({0x0f, 5, 0, 0, 0, 6, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0});               // isDinosaur
    s += bytesOf({0x0b});                                                           // message end
    return s;
}

// A round trip alone would pass if encoder and decoder shared the same mistake. Comparing each of
// them with the hand-built bytes catches that.
TEST(GameDataCodec, WritesTheHandBuiltStreamByteForByteAndReadsItBack) {
    const std::string expected = handBuiltSample();
    EXPECT_EQ(encodeGameData(sampleRecord()), expected);
    auto decoded = decodeGameData(expected);
    ASSERT_TRUE(decoded.data) << decoded.error;
    EXPECT_EQ(*decoded.data, sampleRecord());
    EXPECT_EQ(decoded.error, "");
}

TEST(GameDataCodec, RandomRecordsRoundTrip) {
    // The fixed seed repeats the same generator output on every run, so a failing round can be
    // reproduced.
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int32_t> count(std::numeric_limits<int32_t>::min(),
                                                 std::numeric_limits<int32_t>::max());
    for (int round = 0; round < 200; ++round) {
        GameData d;
        for (auto& f : d.isPlayable) f = rng() & 1;
        // Odd rounds draw from the whole int32 range, negative counts included; even rounds stay
        // within 0 to 9, like counts from ordinary play.
        for (auto& c : d.Completed) c = round % 2 ? count(rng) : static_cast<int32_t>(rng() % 10);
        for (auto& f : d.isDinosaur) f = rng() & 1;
        std::string bytes = encodeGameData(d);
        auto decoded = decodeGameData(bytes);
        ASSERT_TRUE(decoded.data) << decoded.error;
        EXPECT_EQ(*decoded.data, d);
        EXPECT_EQ(bytes, test::standardStream(d));  // the same stream as the independent builder
    }
}

// What other writers of the format may produce for the same record.
TEST(GameDataCodec, ReadsTheRecordAsOtherWritersLayItOut) {
    const GameData d = sampleRecord();
    // Lengths are stored seven bits to a byte, low bits first, with the top bit set while more
    // bytes follow. 300 is 2 * 128 + 44, so it is written as 0xac, 0x02.
    const std::string longLibrary(300, 'L');  // its length takes two bytes
    auto reordered = test::gameDataMembers();
    // Swapping the first and last members puts isDinosaur first. The case that uses this list also
    // gives its references as 5, 4, 3, so each name still leads to its own array.
    std::swap(reordered[0], reordered[2]);
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Each stream holds the same record, so the decoder must link members to arrays by id and by
    // name, not by position. In "arrays inline" an array record stands where a member reference
    // would, while Completed is still referenced and comes later. In "two libraries" the class
    // belongs to the second one, and the first goes unused.
    const Case cases[] = {
        {"other ids", SaveStream()
                          .header(70)
                          .library(9, "Other.Module, Version=1.2.3.4")
                          .classRecord(70, "PuzzleManager+GameData", test::gameDataMembers(), 9)
                          .memberRef(12)
                          .memberRef(2000000000)
                          .memberRef(5)
                          .boolArray(12, bools(d.isPlayable))
                          .intArray(2000000000, ints(d.Completed))
                          .boolArray(5, bools(d.isDinosaur))
                          .end()
                          .bytes()},
        {"arrays in another order", SaveStream()
                                        .header()
                                        .library(2, longLibrary)
                                        .classRecord()
                                        .memberRef(3)
                                        .memberRef(4)
                                        .memberRef(5)
                                        .boolArray(5, bools(d.isDinosaur))
                                        .boolArray(3, bools(d.isPlayable))
                                        .intArray(4, ints(d.Completed))
                                        .end()
                                        .bytes()},
        {"arrays inline", SaveStream()
                              .header()
                              .library()
                              .classRecord()
                              .boolArray(3, bools(d.isPlayable))
                              .memberRef(4)
                              .boolArray(5, bools(d.isDinosaur))
                              .intArray(4, ints(d.Completed))
                              .end()
                              .bytes()},
        {"members in another order", SaveStream()
                                         .header()
                                         .library()
                                         .classRecord(1, "PuzzleManager+GameData", reordered)
                                         .memberRef(5)
                                         .memberRef(4)
                                         .memberRef(3)
                                         .boolArray(3, bools(d.isPlayable))
                                         .intArray(4, ints(d.Completed))
                                         .boolArray(5, bools(d.isDinosaur))
                                         .end()
                                         .bytes()},
        {"two libraries", SaveStream()
                              .header()
                              .library(7, "mscorlib")
                              .library()
                              .classRecord()
                              .memberRef(3)
                              .memberRef(4)
                              .memberRef(5)
                              .boolArray(3, bools(d.isPlayable))
                              .intArray(4, ints(d.Completed))
                              .boolArray(5, bools(d.isDinosaur))
                              .end()
                              .bytes()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto decoded = decodeGameData(c.bytes);
        ASSERT_TRUE(decoded.data) << decoded.error;
        EXPECT_EQ(*decoded.data, d);
    }
}

// Builds the standard stream with one thing changed; `change` edits the parts.
struct Parts {
    // The defaults describe a valid stream of an empty record, and some must agree with ids that
    // build() fixes: rootId with class record 1, refs with arrays 3, 4 and 5. Changing one side
    // alone is how a case breaks a link.
    int32_t rootId = 1;
    int32_t major = 1;
    std::string className = "PuzzleManager+GameData";
    std::vector<MemberLayout> members = test::gameDataMembers();
    int32_t classLibrary = 2;
    std::vector<int32_t> refs = {3, 4, 5};
    std::vector<bool> isPlayable = std::vector<bool>(18, false);
    std::vector<int32_t> completed = std::vector<int32_t>(18, 0);
    std::vector<bool> isDinosaur = std::vector<bool>(6, false);
    // Matches refs[1]. Setting it to 3 collides with the isPlayable array, which is written first.
    int32_t completedId = 4;
    bool completedAsBools = false;
    std::string trailing;
};

std::string build(const Parts& p) {
    SaveStream s;
    s.header(p.rootId, p.major).library().classRecord(1, p.className, p.members, p.classLibrary);
    for (int32_t r : p.refs) s.memberRef(r);
    s.boolArray(3, p.isPlayable);
    // The id and the element count stay the same, so the element type is the one difference a
    // decoder can object to.
    if (p.completedAsBools)
        s.boolArray(p.completedId, std::vector<bool>(p.completed.size()));
    else
        s.intArray(p.completedId, p.completed);
    s.boolArray(5, p.isDinosaur).end();
    // The extra bytes go after the end record, so everything before them is still a complete
    // stream.
    return s.bytes() + p.trailing;
}

// Every call starts from fresh defaults, so no change carries over into another case.
template <class Change>
std::string changed(Change change) {
    Parts p;
    change(p);
    return build(p);
}

// The string is taken by value, so the caller's stream stays intact. The index must lie inside it,
// because operator[] does not check.
std::string withByte(std::string bytes, size_t at, uint8_t value) {
    bytes[at] = static_cast<char>(value);
    return bytes;
}

TEST(GameDataCodec, DamagedStreamsDoNotDecode) {
    const std::string good = build(Parts{});
    // If the unchanged stream did not decode, the cases below could fail for a reason unrelated to
    // their damage.
    ASSERT_TRUE(decodeGameData(good).data);
    // The pattern is the 10 bytes that open the isPlayable array: type, id 3, count 18 and element
    // type. Adding 10 to where it starts gives the first element.
    const size_t firstPlayable = good.find(bytesOf({0x0f, 3, 0, 0, 0, 18, 0, 0, 0, 1})) + 10;
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;  // part of the error text
    };
    // The reason text shows that the decoder stopped at the intended damage and not at some other
    // one. Large declared sizes are checked against the bytes left: 0xff four times and then 0x07
    // gives 28 set bits plus 7 * 2^28, which is 2^31-1, in a stream that ends right there.
    const Case cases[] = {
        {"empty file", "", "ends in the middle"},
        {"not a stream", "hello, world", "starts with record type"},
        {"another version", changed([](Parts& p) { p.major = 2; }), "version 2.0"},
        {"a root of another class", changed([](Parts& p) { p.className = "PuzzleManager+Piece"; }),
         "class 'PuzzleManager+Piece'"},
        {"a missing member", changed([](Parts& p) {
             // The reference is dropped together with the member, so the two still agree in number
             // and the member count is what gets reported.
             p.members.pop_back();
             p.refs.pop_back();
         }),
         "has 2 members"},
        {"a member of another name", changed([](Parts& p) { p.members[2].name = "isDino"; }), "member 'isDino'"},
        {"a member twice", changed([](Parts& p) { p.members[2].name = "isPlayable"; }), "appears twice"},
        {"a member of another kind", changed([](Parts& p) { p.members[1].kind = 0; }), "not an array"},
        {"a member of another element type", changed([](Parts& p) { p.members[1].elementType = kBool; }),
         "not Int32"},
        {"an array of another length", changed([](Parts& p) { p.isPlayable.pop_back(); }), "has 17 elements"},
        {"a longer array", changed([](Parts& p) { p.isDinosaur.push_back(true); }), "has 7 elements"},
        {"an array of another element type", changed([](Parts& p) { p.completedAsBools = true; }),
         "refers to an array of Boolean"},
        {"an undeclared library", changed([](Parts& p) { p.classLibrary = 8; }), "library 8"},
        {"a reference to nothing", changed([](Parts& p) { p.refs[1] = 44; }), "refers to object 44"},
        {"a reference to the record itself", changed([](Parts& p) { p.refs[0] = 1; }), "refers to object 1"},
        {"a negative reference", changed([](Parts& p) { p.refs[0] = -3; }), "not a positive id"},
        {"an id used twice", changed([](Parts& p) { p.completedId = 3; }), "used twice"},
        {"the root is not the record", changed([](Parts& p) { p.rootId = 3; }), "root object 3"},
        {"trailing garbage", changed([](Parts& p) { p.trailing = "xyz"; }), "3 bytes follow"},
        {"a Boolean that is neither 0 nor 1", withByte(good, firstPlayable, 2), "the value 2"},
        {"a null member", SaveStream().header().library().classRecord().byte(10).bytes(), "is null"},
        {"a record type a save does not hold",
         SaveStream().header().library().byte(7).int32(3).byte(0).int32(1).int32(18).byte(1).bytes(),
         "record type 7"},
        {"no record", SaveStream().header().library().end().bytes(), "holds no"},
        {"a second record", SaveStream().header().library().classRecord().memberRef(3).memberRef(4).memberRef(5)
                                .classRecord(9).bytes(),
         "second class"},
        {"an unreferenced array", SaveStream().header().library().classRecord().memberRef(3).memberRef(4).memberRef(5)
                                      .boolArray(3, std::vector<bool>(18)).intArray(4, std::vector<int32_t>(18))
                                      .boolArray(5, std::vector<bool>(6)).boolArray(6, std::vector<bool>(6)).end()
                                      .bytes(),
         "more arrays"},
        {"an array that declares 2^31-1 elements",
         SaveStream().header().library().byte(15).int32(3).int32(0x7fffffff).byte(kInt32).bytes(), "runs past"},
        {"a negative array length", SaveStream().header().library().byte(15).int32(3).int32(-18).byte(kBool).bytes(),
         "length -18"},
        {"a string that declares 2^31-1 bytes",
         SaveStream().header().byte(12).int32(2).raw(bytesOf({0xff, 0xff, 0xff, 0xff, 0x07})).bytes(), "runs past"},
        {"a string length of six bytes",
         SaveStream().header().byte(12).int32(2).raw(bytesOf({0x80, 0x80, 0x80, 0x80, 0x80, 0x01})).bytes(),
         "larger than"},
        {"no end record", good.substr(0, good.size() - 1), "ends in the middle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto decoded = decodeGameData(c.bytes);
        EXPECT_FALSE(decoded.data);
        EXPECT_NE(decoded.error.find(c.reason), std::string::npos) << decoded.error;
    }
}

TEST(GameDataCodec, EveryShortenedFileFailsWithAReason) {
    const std::string good = encodeGameData(sampleRecord());
    // Runs from the empty file to one byte short of the whole; the full length is left out because
    // it decodes. The view is cut without copying, so the missing bytes still lie in memory behind
    // it, and a decoder that ignored the view's length could succeed here and be caught.
    for (size_t length = 0; length < good.size(); ++length) {
        auto decoded = decodeGameData(std::string_view(good).substr(0, length));
        EXPECT_FALSE(decoded.data) << length;
        EXPECT_FALSE(decoded.error.empty()) << length;
    }
}

}  // namespace
}  // namespace fp
