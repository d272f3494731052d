/*
 * Appends little-endian records to one byte string through chained calls. The record methods are
 * built from byte(), int32() and text(), and bytes() gives the result. Order, ids and counts are
 * not checked, so a caller who wants a well-formed stream must keep the sequence that
 * standardStream() uses and make the ids agree, and a test can break either on purpose.
 */
#pragma once
// Builds save streams record by record, independently of the game's writer, so tests can lay
// out what other writers produce and every kind of damage.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/GameData.h"

namespace fp::test {

// kBool and kInt32 tell the element type, in class records and in array records; kPrimitiveArray
// tells the kind of a class member.
inline constexpr uint8_t kBool = 1;
inline constexpr uint8_t kInt32 = 8;
inline constexpr uint8_t kPrimitiveArray = 7;

struct MemberLayout {
    std::string name;
    uint8_t elementType;
    uint8_t kind = kPrimitiveArray;
};

// The order matters: references follow the class record without names, so the first one belongs to
// isPlayable, the second to Completed and the third to isDinosaur.
inline std::vector<MemberLayout> gameDataMembers() {
    return {{"isPlayable", kBool}, {"Completed", kInt32}, {"isDinosaur", kBool}};
}

class SaveStream {
public:
    SaveStream& byte(uint8_t v) {
        m_bytes.push_back(static_cast<char>(v));
        return *this;
    }
    SaveStream& int32(int32_t v) {
        // The unsigned copy keeps the shifts free of sign extension. 258 is written as 02 01 00
        // 00, and -1 as four ff bytes.
        auto u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) byte(static_cast<uint8_t>(u >> (8 * i)));
        return *this;
    }
    SaveStream& text(std::string_view s) {
        // The length in bytes goes first, seven bits at a time from the low end, with the high bit
        // set while more follow: 200 becomes c8 01. An empty text is a single 0 byte.
        for (auto n = static_cast<uint32_t>(s.size());; n >>= 7) {
            if (n < 0x80) {
                byte(static_cast<uint8_t>(n));
                break;
            }
            byte(static_cast<uint8_t>((n & 0x7f) | 0x80));
        }
        m_bytes.append(s);
        return *this;
    }
    // Adds bytes as they are, with no length in front, for damaged or foreign content.
    SaveStream& raw(std::string_view s) {
        m_bytes.append(s);
        return *this;
    }
    SaveStream& header(int32_t rootId = 1, int32_t major = 1, int32_t minor = 0) {
        return byte(0).int32(rootId).int32(-1).int32(major).int32(minor);
    }
    SaveStream& library(int32_t id = 2, std::string_view name = "Assembly-CSharp") { return byte(12).int32(id).text(name); }
    // The id must equal the header's rootId for this to be the root object, and libraryId must
    // match the library record.
    SaveStream& classRecord(int32_t id = 1, std::string_view name = "PuzzleManager+GameData",
                            const std::vector<MemberLayout>& members = gameDataMembers(), int32_t libraryId = 2) {
        byte(5).int32(id).text(name).int32(static_cast<int32_t>(members.size()));
        // Names, kinds and element types are three separate runs, not one group for each member.
        for (const auto& m : members) text(m.name);
        for (const auto& m : members) byte(m.kind);
        for (const auto& m : members) byte(m.elementType);
        return int32(libraryId);
    }
    // Stands in for a member's value; the array with the same id comes later in the stream.
    SaveStream& memberRef(int32_t id) { return byte(9).int32(id); }
    SaveStream& boolArray(int32_t id, const std::vector<bool>& values) {
        byte(15).int32(id).int32(static_cast<int32_t>(values.size())).byte(kBool);
        for (bool v : values) byte(v ? 1 : 0);
        return *this;
    }
    SaveStream& intArray(int32_t id, const std::vector<int32_t>& values) {
        byte(15).int32(id).int32(static_cast<int32_t>(values.size())).byte(kInt32);
        for (int32_t v : values) int32(v);
        return *this;
    }
    SaveStream& end() { return byte(11); }
    // The reference is valid as long as the builder lives, so a chain on a temporary has to copy
    // it within the same statement.
    const std::string& bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

template <size_t N>
std::vector<bool> bools(const std::array<bool, N>& a) {
    return std::vector<bool>(a.begin(), a.end());
}
template <size_t N>
std::vector<int32_t> ints(const std::array<int32_t, N>& a) {
    return std::vector<int32_t>(a.begin(), a.end());
}

// The record as a .NET writer lays it out, with the usual ids: root 1, library 2, arrays 3-5.
inline std::string standardStream(const GameData& d) {
    // Returning by value copies the bytes before the temporary builder is destroyed.
    return SaveStream()
        .header()
        .library(2, "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null")
        .classRecord()
        .memberRef(3)
        .memberRef(4)
        .memberRef(5)
        .boolArray(3, bools(d.isPlayable))
        .intArray(4, ints(d.Completed))
        .boolArray(5, bools(d.isDinosaur))
        .end()
        .bytes();
}

}  // namespace fp::test
