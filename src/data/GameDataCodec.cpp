/*
 * Turns a GameData record into a byte stream and back. Encoding is one fixed run of Writer calls.
 * Decoding has two stages: Decoder first pulls the records through a Reader in stream order,
 * noting library ids, object ids, arrays and member references, and after the end record it
 * matches references to arrays and copies the elements out. Until that copy the arrays are views
 * into the caller's bytes. The Reader holds the error state for both stages, and its first message
 * becomes the result's error. Both directions take member names, types and lengths from kMembers.
 */
#include "data/GameDataCodec.h"

#include <array>
#include <cstdint>
#include <vector>

namespace fp {

namespace {

// Record types of the stream that a save file holds.
enum RecordType : uint8_t {
    kSerializationHeader = 0,
    kClassWithMembersAndTypes = 5,
    kMemberReference = 9,
    kObjectNull = 10,
    kMessageEnd = 11,
    kBinaryLibrary = 12,
    kArraySinglePrimitive = 15,
};

// These codes are not record types: the class record gives a kind byte for each member, and after
// those an element type for each.
constexpr uint8_t kPrimitiveArrayKind = 7;
constexpr uint8_t kBooleanType = 1;
constexpr uint8_t kInt32Type = 8;

// The element type is checked twice on reading, once in the class record and once in the array
// that the member refers to. The length is checked against the array alone.
struct MemberLayout {
    std::string_view name;
    uint8_t elementType;
    int32_t length;
};

constexpr int kMemberCount = 3;
// This is the order in which members are written. A stream may list them in another order, so the
// decoder finds them by name and uses the index here as the member's slot.
constexpr std::array<MemberLayout, kMemberCount> kMembers = {{
    {"isPlayable", kBooleanType, kStageCount},
    {"Completed", kInt32Type, kStageCount},
    {"isDinosaur", kBooleanType, kDinosaurCount},
}};
// Slots must match the order of kMembers. The encoder also adds them to kFirstArrayId, so the
// Completed array gets id 3 + 1 = 4.
constexpr int kIsPlayable = 0;
constexpr int kCompleted = 1;
constexpr int kIsDinosaur = 2;

// The ids a .NET writer gives this record; a reader takes whatever ids it finds.
constexpr int32_t kRootId = 1;
constexpr int32_t kLibraryId = 2;
constexpr int32_t kFirstArrayId = 3;

// Enough for any writer; a stream with more is not a save.
constexpr size_t kMaxLibraries = 16;
constexpr size_t kMaxTextShown = 48;

// Knows two types and calls everything but Boolean Int32, so other types must be refused before
// this is asked, as readArray does.
const char* typeName(uint8_t elementType) { return elementType == kBooleanType ? "Boolean" : "Int32"; }

// Outside text made safe to print in one log line.
std::string quoted(std::string_view text) {
    std::string out = "'";
    for (size_t i = 0; i < text.size() && i < kMaxTextShown; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // A line break or a byte outside ASCII becomes a question mark, so a name from the file
        // cannot split the log line.
        out += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
    }
    if (text.size() > kMaxTextShown) out += "...";
    return out + "'";
}

// Appends fields in the order of the calls and checks nothing; a valid stream depends on
// encodeGameData calling in the right order.
class Writer {
public:
    void byte(uint8_t v) { m_out.push_back(static_cast<char>(v)); }
    void int32(int32_t v) {
        // Shifting the unsigned value keeps negative numbers well defined: -1 becomes four bytes
        // of FF, and 1 becomes 01 00 00 00.
        auto u = static_cast<uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8) byte(static_cast<uint8_t>(u >> shift));
    }
    void text(std::string_view s) {
        auto length = static_cast<uint32_t>(s.size());
        while (length >= 0x80) {
            // The top bit says that another length byte follows, and the cast drops all but the
            // low eight bits. A length of 300 is written as AC 02: 300 & 0x7f is 0x2C with the top
            // bit added, then 300 >> 7 is 2.
            byte(static_cast<uint8_t>(length | 0x80));
            length >>= 7;
        }
        byte(static_cast<uint8_t>(length));
        m_out.append(s);
    }
    // The length comes from the array's type, so the header cannot disagree with the number of
    // elements written.
    template <size_t N>
    void boolArray(int32_t id, const std::array<bool, N>& values) {
        arrayHeader(id, static_cast<int32_t>(N), kBooleanType);
        for (bool v : values) byte(v ? 1 : 0);
    }
    template <size_t N>
    void int32Array(int32_t id, const std::array<int32_t, N>& values) {
        arrayHeader(id, static_cast<int32_t>(N), kInt32Type);
        for (int32_t v : values) int32(v);
    }
    std::string take() { return std::move(m_out); }

private:
    // Reader code in readArray takes these fields in the same order, after the record type byte;
    // change both together.
    void arrayHeader(int32_t id, int32_t length, uint8_t elementType) {
        byte(kArraySinglePrimitive);
        int32(id);
        int32(length);
        byte(elementType);
    }
    std::string m_out;
};

// Reads the stream front to back; the first failure sticks and every later read fails.
class Reader {
public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}

    // Cannot wrap below zero, because each advance of m_pos is checked against this value first.
    size_t remaining() const { return m_bytes.size() - m_pos; }
    size_t offset() const { return m_pos; }
    // An empty message means no failure, so a reason passed to the fail methods must not leave
    // m_error empty.
    bool failed() const { return !m_error.empty(); }
    const std::string& error() const { return m_error; }

    // Names the first byte of the field read last: that is the field the reason is about.
    bool fail(const std::string& why) { return failAt(m_fieldStart, why); }
    // Keeps the first reason, since later ones are mere consequences of it. The false result lets
    // callers report and return in one statement.
    bool failAt(size_t offset, const std::string& why) {
        if (!failed()) m_error = "byte " + std::to_string(offset) + ": " + why;
        return false;
    }
    // For faults in how the records fit together, found after reading, where no single byte offset
    // applies.
    bool failWhole(const std::string& why) {
        if (!failed()) m_error = why;
        return false;
    }

    bool byte(uint8_t& v) {
        m_fieldStart = m_pos;
        return nextByte(v);
    }
    bool int32(int32_t& v) {
        if (failed()) return false;
        m_fieldStart = m_pos;
        if (remaining() < 4) return fail("the file ends in the middle of a record");
        v = littleEndianInt32(m_bytes.substr(m_pos, 4));
        m_pos += 4;
        return true;
    }
    bool positiveId(int32_t& id, const char* what) {
        if (!int32(id)) return false;
        // Zero is refused along with negative ids. int32 has just marked the field start, so the
        // message points at the id itself.
        if (id <= 0) return fail(std::string(what) + " " + std::to_string(id) + " is not a positive id");
        return true;
    }
    bool span(size_t length, std::string_view& out) {
        m_fieldStart = m_pos;
        return nextSpan(length, out);
    }
    // A length-prefixed string: 7 bits per byte, low bits first, at most 5 bytes.
    bool text(std::string_view& out) {
        m_fieldStart = m_pos;
        uint32_t length = 0;
        for (int i = 0;; ++i) {
            uint8_t b = 0;
            if (!nextByte(b)) return false;
            // This also ends the loop: a fifth byte of at most 0x07 has no continuation bit. It
            // adds bits 28 to 30, so the length cannot pass 2147483647.
            if (i == 4 && b > 0x07) return fail("a string length is larger than any stream holds");
            length |= static_cast<uint32_t>(b & 0x7f) << (7 * i);
            if (!(b & 0x80)) break;
        }
        // Uses nextSpan and not span, so the field start stays at the length prefix and a later
        // complaint about the text points there.
        return nextSpan(length, out);
    }

    static int32_t littleEndianInt32(std::string_view four) {
        uint32_t u = 0;
        // Goes from the last byte to the first, so 2C 01 00 00 gives 0x12C, or 300. The caller
        // must pass at least four bytes.
        for (int i = 3; i >= 0; --i) u = (u << 8) | static_cast<unsigned char>(four[static_cast<size_t>(i)]);
        return static_cast<int32_t>(u);
    }

private:
    // The parts of one field, read after its start was marked.
    bool nextByte(uint8_t& v) {
        if (failed()) return false;
        // Reports the position of the missing byte, which for a text length can lie after the
        // start of the field.
        if (remaining() < 1) return failAt(m_pos, "the file ends in the middle of a record");
        v = static_cast<uint8_t>(m_bytes[m_pos++]);
        return true;
    }
    bool nextSpan(size_t length, std::string_view& out) {
        if (failed()) return false;
        // Checking before m_pos moves keeps the position inside the bytes, and remaining() relies
        // on that.
        if (length > remaining())
            return fail("a length of " + std::to_string(length) + " bytes runs past the end of the file (" +
                        std::to_string(remaining()) + " left)");
        out = m_bytes.substr(m_pos, length);
        m_pos += length;
        return true;
    }

    std::string_view m_bytes;
    size_t m_pos = 0;
    size_t m_fieldStart = 0;
    std::string m_error;
};

// Once stored in m_arrays, the id is positive, the length is not negative and the elements span is
// exactly length times the element width.
struct ArrayRecord {
    int32_t id = 0;
    int32_t length = 0;
    uint8_t elementType = 0;
    std::string_view elements;  // length elements, still encoded
};

// Serves one decode, as the reader cannot go back. Reading collects the records and resolve judges
// them afterwards, which is why arrays may stand before or after the class record.
class Decoder {
public:
    explicit Decoder(std::string_view bytes) : m_reader(bytes) {}

    GameDataDecoded run() {
        if (readHeader()) readRecords();
        GameDataDecoded result;
        GameData data;
        // The record is filled in a local and handed over only when all members resolve, so a
        // caller does not see a half-filled one. The error is taken afterwards because resolve can
        // set it too.
        if (!m_reader.failed() && resolve(data)) result.data = data;
        result.error = m_reader.error();
        return result;
    }

private:
    bool readHeader() {
        uint8_t type = 0;
        if (!m_reader.byte(type)) return false;
        if (type != kSerializationHeader)
            return m_reader.fail("not a save stream: it starts with record type " + std::to_string(type));
        int32_t headerId = 0, major = 0, minor = 0;
        size_t versionAt = 0;
        if (!m_reader.positiveId(m_rootId, "the root id") || !m_reader.int32(headerId)) return false;
        // Reading the minor number moves the field start, so the place of the major number is kept
        // for the message. With a one-byte type and two ids before it, that is byte 9.
        versionAt = m_reader.offset();
        if (!m_reader.int32(major) || !m_reader.int32(minor)) return false;
        if (major != 1 || minor != 0)
            return m_reader.failAt(versionAt, "stream version " + std::to_string(major) + "." + std::to_string(minor) +
                                 "; a save stream is version 1.0");
        return true;
    }

    // One loop over the top-level records; each consumes at least one byte.
    void readRecords() {
        // Ends at the end record or at the first failure. A stream without an end record runs out
        // of bytes, which is a failure as well.
        for (;;) {
            uint8_t type = 0;
            if (!m_reader.byte(type)) return;
            bool ok = false;
            switch (type) {
                case kMessageEnd:
                    // Nothing is returned here; run() learns of the extra bytes from the reader's
                    // failed state.
                    if (m_reader.remaining() > 0)
                        m_reader.failAt(m_reader.offset(), std::to_string(m_reader.remaining()) + " bytes follow the end of the stream");
                    return;
                case kBinaryLibrary: ok = readLibrary(); break;
                case kClassWithMembersAndTypes: ok = readClass(); break;
                case kArraySinglePrimitive: ok = readArray(); break;
                default: ok = m_reader.fail("record type " + std::to_string(type) + " is not one a save file holds");
            }
            if (!ok) return;
        }
    }

    bool readLibrary() {
        if (m_libraries.size() >= kMaxLibraries) return m_reader.fail("more library records than a save holds");
        int32_t id = 0;
        std::string_view name;
        // The name is read just to step past it, and that moves the field start, so the id's place
        // is kept for the duplicate message.
        const size_t idAt = m_reader.offset();
        if (!m_reader.positiveId(id, "library id") || !m_reader.text(name)) return false;
        if (isLibrary(id)) return m_reader.failAt(idAt, "library id " + std::to_string(id) + " is declared twice");
        m_libraries.push_back(id);
        return true;
    }

    // The fields lie in columns: all names, all kinds, all element types, the library id, then all
    // values. The loops below must keep that order.
    bool readClass() {
        if (m_hasClass) return m_reader.fail("a second class record");
        m_hasClass = true;
        std::string_view name;
        // The id is registered before the name is read, so a duplicate is reported at the id's own
        // offset.
        if (!m_reader.positiveId(m_classId, "object id") || !registerObject(m_classId) || !m_reader.text(name))
            return false;
        if (name != kGameDataClassName)
            return m_reader.fail("the record is of class " + quoted(name) + ", not " + std::string(kGameDataClassName));
        int32_t count = 0;
        if (!m_reader.int32(count)) return false;
        // Exactly three members, with unknown and repeated names refused in readMemberName, means
        // that none is absent.
        if (count != kMemberCount)
            return m_reader.fail("the record has " + std::to_string(count) +
                                 " members; a save record has isPlayable, Completed and isDinosaur");
        // Maps the position in the stream to the index in kMembers. If the stream lists Completed,
        // isPlayable, isDinosaur, this becomes {1, 0, 2}, and the first value read goes to
        // m_memberRefs[1].
        std::array<int, kMemberCount> slots{};
        for (auto& slot : slots)
            if (!readMemberName(slot)) return false;
        for (int slot : slots)
            if (!readMemberKind(slot)) return false;
        for (int slot : slots)
            if (!readElementType(slot)) return false;
        int32_t libraryId = 0;
        if (!m_reader.int32(libraryId)) return false;
        if (!isLibrary(libraryId))
            return m_reader.fail("the record names library " + std::to_string(libraryId) +
                                 ", which no earlier library record declares");
        for (int slot : slots)
            if (!readMemberValue(slot)) return false;
        return true;
    }

    bool readMemberName(int& slot) {
        std::string_view name;
        if (!m_reader.text(name)) return false;
        for (int i = 0; i < kMemberCount; ++i) {
            if (kMembers[static_cast<size_t>(i)].name != name) continue;
            if (m_memberSeen[static_cast<size_t>(i)]) return m_reader.fail("member " + quoted(name) + " appears twice");
            m_memberSeen[static_cast<size_t>(i)] = true;
            slot = i;
            return true;
        }
        return m_reader.fail("the record has a member " + quoted(name) + " that a save record does not have");
    }

    bool readMemberKind(int slot) {
        uint8_t kind = 0;
        if (!m_reader.byte(kind)) return false;
        if (kind != kPrimitiveArrayKind)
            return m_reader.fail("member " + member(slot) + " is of kind " + std::to_string(kind) +
                                 ", not an array of a primitive type");
        return true;
    }

    bool readElementType(int slot) {
        uint8_t type = 0;
        if (!m_reader.byte(type)) return false;
        uint8_t expected = kMembers[static_cast<size_t>(slot)].elementType;
        if (type != expected)
            return m_reader.fail("member " + member(slot) + " holds elements of type " + std::to_string(type) +
                                 ", not " + typeName(expected));
        return true;
    }

    // A member's value: a reference to an array record, or the array record itself.
    bool readMemberValue(int slot) {
        uint8_t type = 0;
        if (!m_reader.byte(type)) return false;
        auto& ref = m_memberRefs[static_cast<size_t>(slot)];
        // The array may come later in the stream, so whether the id exists is left to
        // checkedArray.
        if (type == kMemberReference) return m_reader.positiveId(ref, "a member reference to object");
        if (type == kArraySinglePrimitive) {
            if (!readArray()) return false;
            // An inline array is stored like a top-level one and its id serves as the reference,
            // so resolve needs no separate case for it.
            ref = m_arrays.back().id;
            return true;
        }
        if (type == kObjectNull) return m_reader.fail("member " + member(slot) + " is null");
        return m_reader.fail("member " + member(slot) + " has a value of record type " + std::to_string(type));
    }

    // Expects the record type byte to be consumed already, both from the top-level loop and from
    // readMemberValue.
    bool readArray() {
        if (m_arrays.size() >= kMemberCount) return m_reader.fail("more arrays than a save record holds");
        ArrayRecord a;
        if (!m_reader.positiveId(a.id, "object id") || !registerObject(a.id)) return false;
        const size_t lengthAt = m_reader.offset();
        if (!m_reader.int32(a.length) || !m_reader.byte(a.elementType)) return false;
        // Must come before the width is chosen, where anything but Int32 counts as one byte.
        if (a.elementType != kBooleanType && a.elementType != kInt32Type)
            return m_reader.fail("an array of element type " + std::to_string(a.elementType) +
                                 "; a save holds only Boolean and Int32 arrays");
        // Has to precede the cast to size_t, which would turn -1 into a huge number.
        if (a.length < 0) return m_reader.failAt(lengthAt, "an array of length " + std::to_string(a.length));
        size_t width = a.elementType == kInt32Type ? 4 : 1;
        // Divides the bytes left instead of multiplying the length, so nothing can overflow. With
        // 10 bytes left and Int32 elements, 10 / 4 is 2, and a length of 3 is refused.
        if (static_cast<size_t>(a.length) > m_reader.remaining() / width)
            return m_reader.failAt(lengthAt, "an array of " + std::to_string(a.length) + " elements runs past the end of the file");
        if (!m_reader.span(static_cast<size_t>(a.length) * width, a.elements)) return false;
        m_arrays.push_back(a);
        return true;
    }

    // The class record and the arrays share one set of ids. Library ids are kept in a list of
    // their own, so a library may have the same number as an object.
    bool registerObject(int32_t id) {
        for (int32_t seen : m_objectIds)
            if (seen == id) return m_reader.fail("object id " + std::to_string(id) + " is used twice");
        m_objectIds.push_back(id);
        return true;
    }

    bool isLibrary(int32_t id) const {
        for (int32_t known : m_libraries)
            if (known == id) return true;
        return false;
    }

    // The pointer leads into m_arrays and stays good only while no array is added; resolve runs
    // after all reading is over.
    const ArrayRecord* findArray(int32_t id) const {
        for (const auto& a : m_arrays)
            if (a.id == id) return &a;
        return nullptr;
    }

    static std::string member(int slot) { return std::string(kMembers[static_cast<size_t>(slot)].name); }

    // After the end record: the root must be the record, and each member must name its array.
    bool resolve(GameData& data) {
        if (!m_hasClass) return m_reader.failWhole("the stream holds no PuzzleManager+GameData record");
        if (m_rootId != m_classId)
            return m_reader.failWhole("the root object " + std::to_string(m_rootId) +
                                      " is not the PuzzleManager+GameData record");
        std::array<const ArrayRecord*, kMemberCount> arrays{};
        for (int slot = 0; slot < kMemberCount; ++slot) {
            if (!(arrays[static_cast<size_t>(slot)] = checkedArray(slot))) return false;
        }
        if (m_arrays.size() != kMemberCount) return m_reader.failWhole("the stream holds an array no member refers to");
        return readBools(*arrays[kIsPlayable], data.isPlayable, kIsPlayable) &&
               readInts(*arrays[kCompleted], data.Completed) &&
               readBools(*arrays[kIsDinosaur], data.isDinosaur, kIsDinosaur);
    }

    // Gives the readers below their precondition: a non-null result has the member's element type
    // and length, so indexing up to N stays inside its bytes.
    const ArrayRecord* checkedArray(int slot) {
        const auto& layout = kMembers[static_cast<size_t>(slot)];
        int32_t ref = m_memberRefs[static_cast<size_t>(slot)];
        const ArrayRecord* a = findArray(ref);
        if (!a) {
            m_reader.failWhole("member " + member(slot) + " refers to object " + std::to_string(ref) +
                               ", which is not an array of the stream");
            return nullptr;
        }
        if (a->elementType != layout.elementType) {
            m_reader.failWhole("member " + member(slot) + " refers to an array of " + typeName(a->elementType) +
                               ", not " + typeName(layout.elementType));
            return nullptr;
        }
        if (a->length != layout.length) {
            m_reader.failWhole("member " + member(slot) + " has " + std::to_string(a->length) +
                               " elements; a save record has " + std::to_string(layout.length));
            return nullptr;
        }
        return a;
    }

    template <size_t N>
    bool readBools(const ArrayRecord& a, std::array<bool, N>& out, int slot) {
        for (size_t i = 0; i < N; ++i) {
            auto v = static_cast<unsigned char>(a.elements[i]);
            // Other values are refused and not taken as true, so a byte of 2 fails the whole
            // decode.
            if (v > 1)
                return m_reader.failWhole("member " + member(slot) + " holds the value " + std::to_string(v) +
                                          " where a Boolean is 0 or 1");
            out[i] = v == 1;
        }
        return true;
    }

    template <size_t N>
    static bool readInts(const ArrayRecord& a, std::array<int32_t, N>& out) {
        // Element 2 comes from bytes 8 to 11. Negative counts pass through unchanged; readSaveFile
        // raises them to zero.
        for (size_t i = 0; i < N; ++i) out[i] = Reader::littleEndianInt32(a.elements.substr(i * 4, 4));
        return true;
    }

    Reader m_reader;
    int32_t m_rootId = 0;
    int32_t m_classId = 0;
    bool m_hasClass = false;
    std::array<bool, kMemberCount> m_memberSeen{};
    std::array<int32_t, kMemberCount> m_memberRefs{};
    std::vector<int32_t> m_libraries;
    std::vector<int32_t> m_objectIds;
    std::vector<ArrayRecord> m_arrays;
};

}  // namespace

// The library record has to precede the class record, since readClass accepts only a library
// already declared. The arrays follow the class, which refers ahead to them by id.
std::string encodeGameData(const GameData& data) {
    Writer w;
    w.byte(kSerializationHeader);
    // Must equal the id of the class record below, or resolve refuses the stream.
    w.int32(kRootId);
    w.int32(-1);  // no header object
    w.int32(1);   // version 1.0
    w.int32(0);

    w.byte(kBinaryLibrary);
    w.int32(kLibraryId);
    w.text(kGameDataLibraryName);

    w.byte(kClassWithMembersAndTypes);
    w.int32(kRootId);
    w.text(kGameDataClassName);
    w.int32(kMemberCount);
    for (const auto& m : kMembers) w.text(m.name);
    for (size_t i = 0; i < kMembers.size(); ++i) w.byte(kPrimitiveArrayKind);
    for (const auto& m : kMembers) w.byte(m.elementType);
    w.int32(kLibraryId);
    for (int i = 0; i < kMemberCount; ++i) {
        w.byte(kMemberReference);
        // The references are 3, 4 and 5 in slot order, and the arrays below must be written with
        // these same ids.
        w.int32(kFirstArrayId + i);
    }

    w.boolArray(kFirstArrayId + kIsPlayable, data.isPlayable);
    w.int32Array(kFirstArrayId + kCompleted, data.Completed);
    w.boolArray(kFirstArrayId + kIsDinosaur, data.isDinosaur);
    w.byte(kMessageEnd);
    return w.take();
}

GameDataDecoded decodeGameData(std::string_view bytes) { return Decoder(bytes).run(); }

}  // namespace fp
