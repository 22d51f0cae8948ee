// The save-file reader: decodeDictionary (see nrbf_dictionary.h).
#include <unordered_map>
#include <unordered_set>

#include "player/nrbf_dictionary.h"
#include "player/nrbf_dictionary_format.h"

namespace parvanta {
namespace {

using namespace nrbf;

// Reads the input front to back, checking the remaining length before each read. A read that fails
// records a reason and returns false, so calls can be chained with && or || and the chain stops at
// the first failure.
class Cursor {
public:
    explicit Cursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t offset() const { return at_; }
    // Cannot wrap below zero: each step that moves at_ first checks that enough bytes are left.
    std::size_t remaining() const { return bytes_.size() - at_; }
    // The error text doubles as the failure flag. It cannot be empty after a failure, because
    // fail() appends the byte position even to an empty reason.
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

    // Records the first reason only: later ones follow from it.
    bool fail(const std::string& reason, std::size_t where) {
        if (error_.empty()) error_ = reason + " at byte " + std::to_string(where);
        return false;
    }
    bool fail(const std::string& reason) { return fail(reason, at_); }

    bool u8(std::uint8_t& out, const char* what) {
        if (remaining() < 1) return truncated(what);
        out = bytes_[at_++];
        return true;
    }
    bool skip(std::size_t count, const char* what) {
        if (remaining() < count) return truncated(what);
        at_ += count;
        return true;
    }
    bool i32(std::int32_t& out, const char* what) {
        if (remaining() < 4) return truncated(what);
        std::uint32_t value = 0;
        // Little-endian, so the loop starts at the highest byte: 01 02 00 00 gives 0x00000201,
        // which is 513. Collecting in an unsigned value keeps the shifts clear of the sign bit.
        for (int i = 3; i >= 0; --i) value = (value << 8) | bytes_[at_ + i];
        at_ += 4;
        out = static_cast<std::int32_t>(value);
        return true;
    }
    // A length-prefixed string: a 7-bit encoded byte count, then UTF-8.
    bool text(std::string& out, const char* what) {
        const std::size_t start = at_;
        std::uint64_t length = 0;
        // Each byte gives seven bits, lowest group first, and its top bit says that another
        // follows. AC 02 is 0x2C plus 2 << 7, so 44 + 256 = 300.
        for (int shift = 0;; shift += 7) {
            std::uint8_t part = 0;
            // Shift 35 is reached when five bytes have all announced another one, so a sixth is
            // refused before it is read.
            if (shift == 35) return fail(std::string("bad length prefix of ") + what, start);
            if (!u8(part, what)) return false;
            length |= static_cast<std::uint64_t>(part & 0x7F) << shift;
            if (!(part & 0x80)) break;
        }
        // Five groups can carry 35 bits, which is why length is 64 bits wide and is held to the
        // range of a signed 32-bit count here.
        if (length > 0x7FFFFFFFu) return fail(std::string("length prefix of ") + what + " out of range", start);
        // Must come before the assign below, which would otherwise read past the span and allocate
        // whatever the prefix claims.
        if (length > remaining())
            return fail(std::string("length ") + std::to_string(length) + " of " + what + " runs past the end (" +
                            std::to_string(remaining()) + " bytes left)",
                        start);
        out.assign(reinterpret_cast<const char*>(bytes_.data() + at_), static_cast<std::size_t>(length));
        // at_ still stands on the first byte of the text, so adding bad gives the position in the
        // whole input. Moving at_ before this check would shift the reported byte.
        if (const std::size_t bad = firstInvalidUtf8(out); bad != std::string::npos)
            return fail(std::string("invalid UTF-8 in ") + what, at_ + bad);
        at_ += static_cast<std::size_t>(length);
        return true;
    }

private:
    bool truncated(const char* what) { return fail(std::string("file ends inside ") + what); }

    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    std::string error_;
};

// Where an entry's key or value comes from: a string object by id, or null.
struct Slot {
    // A slot starts as null, so the readers that meet a null record just return true and leave it
    // alone. The id means something only once null is false.
    bool null = true;
    std::int32_t id = 0;
};

// The shape of the records, with every count checked against what this type
// can hold, so the reader never recurses and never allocates beyond the input.
class DictionaryReader {
    // A comparer's objects are small (the largest, CompareInfo, has four
    // members) and shallow.
    static constexpr std::int32_t kMaxComparerMembers = 32;
    // Counts the frames on the stack in comparerValues, the outermost object included: that object
    // plus seven levels of inline objects fit, and an eighth level is refused.
    static constexpr std::size_t kMaxComparerNesting = 8;

public:
    explicit DictionaryReader(std::span<const std::uint8_t> bytes) : in_(bytes) {}

    // Each step relies on what the one before has stored, and && stops at the first failure.
    // Cross-checks wait for finish(), since a reference may name an object that comes later. The
    // dictionary is handed over only if all steps succeed, so a caller gets no half-read entries.
    DictionaryDecodeResult run() {
        DictionaryDecodeResult result;
        DecodedDictionary decoded;
        if (fits() && header() && root() && rest() && finish(decoded)) result.dictionary = std::move(decoded);
        else result.error = in_.error();
        return result;
    }

private:
    // Comparer: the dictionary's comparer, one of the standard string
    // comparers. ComparerPart: any other system object, which only the
    // comparer's own graph may hold (a culture-aware comparer's CompareInfo,
    // CompareOptions and SortVersion); it is read and dropped.
    enum class Kind { Dictionary, Comparer, Pair, ComparerPart };
    enum class Place { Root, Entry, RecordList, ComparerGraph };
    struct Member {
        std::string name;
        std::uint8_t type = 0;
        std::uint8_t primitive = 0;
    };

    // Has to run first: nothing has been consumed yet, so remaining() is the size of the whole
    // file. A file of exactly the limit passes.
    bool fits() {
        if (in_.remaining() <= kMaxRecordFileBytes) return true;
        return in_.fail("a file of " + std::to_string(in_.remaining()) + " bytes is larger than the " +
                            std::to_string(kMaxRecordFileBytes) + " bytes a record file may have",
                        0);
    }

    bool header() {
        std::uint8_t type = 0;
        std::int32_t headerId = 0, major = 0, minor = 0;
        if (!in_.u8(type, "the header")) return false;
        if (type != kHeader) return in_.fail("not a serialized object stream (first byte " + std::to_string(type) + ")", 0);
        // The root id is kept for root() to compare with the first object. The header id is read
        // just to reach the version numbers behind it.
        if (!in_.i32(headerRoot_, "the header") || !in_.i32(headerId, "the header") || !in_.i32(major, "the header") ||
            !in_.i32(minor, "the header"))
            return false;
        // Byte 9 is where the major version starts: one type byte, then two ids of four bytes
        // each.
        if (major != 1 || minor != 0)
            return in_.fail("unknown format version " + std::to_string(major) + "." + std::to_string(minor), 9);
        return true;
    }

    // Strings, arrays and class objects share this one set of ids, so a reference can mean one
    // object at most. Refusing 0 also lets comparerId_ and arrayId_ use 0 for "none read yet".
    bool newId(std::int32_t id, std::size_t where) {
        if (id == 0) return in_.fail("object id 0", where);
        if (!ids_.insert(id).second) return in_.fail("object id " + std::to_string(id) + " used twice", where);
        return true;
    }

    // The id and name of a class record, and which of our classes it is.
    bool classStart(std::int32_t& id, Kind& kind, Place place, std::string* nameOut = nullptr) {
        const std::size_t start = in_.offset();
        std::string name;
        if (!in_.i32(id, "a class record") || !in_.text(name, "a class name")) return false;
        // The known names are tried first, so the catch-all ComparerPart takes only what is left,
        // and only where a comparer's objects may stand. At the root or as an entry, any other
        // name is an error.
        if (isGenericOfStrings(name, kDictionaryBase, 2)) kind = Kind::Dictionary;
        else if (isStringComparer(name)) kind = Kind::Comparer;
        else if (isGenericOfStrings(name, kPairBase, 2)) kind = Kind::Pair;
        else if (place == Place::RecordList || place == Place::ComparerGraph) kind = Kind::ComparerPart;
        else
            return in_.fail((place == Place::Root ? "not a string dictionary: the file holds " : "unexpected type ") +
                                quoted(name),
                            start);
        // An inline object of the comparer cannot be a dictionary, a pair or a second comparer,
        // even though those names were recognised above.
        if (place == Place::ComparerGraph && kind != Kind::ComparerPart)
            return in_.fail("unexpected type " + quoted(name) + " inside the comparer", start);
        if (nameOut) *nameOut = std::move(name);
        return newId(id, start);
    }

    // The comparers a Dictionary<string, string> is made with: the default
    // one, ordinal (also ignoring case) and culture-aware.
    static bool isStringComparer(std::string_view name) {
        return isGenericOfStrings(name, kComparerBase, 1) || name == "System.OrdinalComparer" ||
               name == "System.CultureAwareComparer";
    }

    // Member names and types of a class record of a known kind.
    bool members(Kind kind, std::vector<Member>& out) {
        const std::size_t start = in_.offset();
        std::int32_t count = 0;
        if (!in_.i32(count, "a member count")) return false;
        // Checked before the resize below, so a made-up count cannot cause a large allocation. A
        // dictionary may have three members because KeyValuePairs can be absent.
        const bool countOk = kind == Kind::Dictionary ? (count == 3 || count == 4)
                             : kind == Kind::Pair     ? count == 2
                                                      : (count >= 0 && count <= kMaxComparerMembers);
        if (!countOk) return in_.fail("unexpected member count " + std::to_string(count), start);
        out.resize(static_cast<std::size_t>(count));
        for (Member& member : out) {
            if (!in_.text(member.name, "a member name")) return false;
            // Compares with the names already read and stops at the member itself, since those
            // behind it are still unread. Together with the count, this lets a pair hold exactly
            // one key and one value.
            for (const Member& other : out) {
                if (&other == &member) break;
                if (other.name == member.name) return in_.fail("member " + quoted(member.name) + " twice");
            }
        }
        // The record stores all names, then all type bytes, then the extra data some types need.
        // The three loops follow that order and cannot be merged.
        for (Member& member : out) {
            if (!in_.u8(member.type, "member types")) return false;
            if (member.type > kSystemClass)
                return in_.fail("unsupported member type " + std::to_string(member.type), in_.offset() - 1);
        }
        for (Member& member : out) {
            std::string ignored;  // declared class names: the objects themselves are checked
            if (member.type == kPrimitive && !in_.u8(member.primitive, "member types")) return false;
            if (member.type == kSystemClass && !in_.text(ignored, "a member type name")) return false;
        }
        // Waits until the loop above has filled in the primitive codes, which memberAllowed looks
        // at.
        for (const Member& member : out)
            if (!memberAllowed(kind, member)) return in_.fail("unexpected member " + quoted(member.name), start);
        return true;
    }

    static bool memberAllowed(Kind kind, const Member& member) {
        // Comparer members may have any name, as their values are dropped. A primitive still needs
        // a known size, or comparerValues could not tell where the next value starts.
        if (kind == Kind::Comparer || kind == Kind::ComparerPart)
            return member.type != kPrimitive || primitiveSize(member.primitive) != 0;
        const bool isInt = member.type == kPrimitive && member.primitive == kPrimitiveInt32;
        const bool isObject = member.type == kSystemClass || member.type == kObject;
        const bool isText = member.type == kString || member.type == kObject;
        if (kind == Kind::Pair) return (member.name == "key" || member.name == "value") && isText;
        if (member.name == "Version" || member.name == "HashSize") return isInt;
        if (member.name == "Comparer" || member.name == "KeyValuePairs") return isObject;
        // Refusing unknown names here is what lets root() treat its last branch as KeyValuePairs
        // without testing for it.
        return false;
    }

    // Reads a null or an object id, without checking that the object exists: it may come later, so
    // finish() compares the ids. The id is not added to referenced_, so a loose string named only
    // by one of these slots still counts as belonging to nothing.
    bool reference(Slot& slot, const char* what) {
        const std::size_t start = in_.offset();
        std::uint8_t type = 0;
        if (!in_.u8(type, what)) return false;
        if (type == kObjectNull) return true;
        if (type != kMemberReference)
            return in_.fail(std::string("record type ") + std::to_string(type) + " where " + what + " was expected", start);
        slot.null = false;
        return in_.i32(slot.id, what);
    }

    // A key or value comes in one of three forms: a null, a reference to a string stored
    // elsewhere, or the string itself written in place. For the last one stringObject fills in the
    // slot's id, so resolve() can treat both non-null forms alike.
    bool stringSlot(Slot& slot) {
        const std::size_t start = in_.offset();
        std::uint8_t type = 0;
        if (!in_.u8(type, "an entry")) return false;
        if (type == kObjectNull) return true;
        slot.null = false;
        if (type == kMemberReference) {
            if (!in_.i32(slot.id, "an entry")) return false;
            // Remembered so that finish() can tell a top-level string some entry uses from a stray
            // one.
            referenced_.insert(slot.id);
            return true;
        }
        if (type == kBinaryObjectString) return stringObject(slot.id);
        return in_.fail("record type " + std::to_string(type) + " where a string was expected", start);
    }

    bool stringObject(std::int32_t& id) {
        const std::size_t start = in_.offset();
        std::string text;
        if (!in_.i32(id, "a string record") || !in_.text(text, "a string")) return false;
        // The id has to be new before the text is stored: emplace keeps an existing value, so a
        // repeated id would silently lose the second text.
        if (!newId(id, start)) return false;
        strings_.emplace(id, std::move(text));
        return true;
    }

    bool root() {
        const std::size_t start = in_.offset();
        std::uint8_t type = 0;
        if (!in_.u8(type, "the first record")) return false;
        // This branch and the next end in failure either way. They read on just far enough to name
        // the foreign type or library in the message.
        if (type == kBinaryLibrary) {
            std::int32_t id = 0;
            std::string library;
            if (!in_.i32(id, "a library record") || !in_.text(library, "a library name")) return false;
            return in_.fail("not a string dictionary: the file holds a type of library " + quoted(library), start);
        }
        if (type == kClassWithMembersAndTypes || type == kSystemClassWithMembers || type == kClassWithMembers) {
            std::int32_t id = 0;
            std::string name;
            if (!in_.i32(id, "a class record") || !in_.text(name, "a class name")) return false;
            return in_.fail("not a string dictionary: the file holds " + quoted(name), start);
        }
        if (type != kSystemClassWithMembersAndTypes)
            return in_.fail("not a string dictionary: the first record has type " + std::to_string(type), start);
        Kind kind{};
        std::vector<Member> fields;
        if (!classStart(rootId_, kind, Place::Root)) return false;
        if (kind != Kind::Dictionary) return in_.fail("not a string dictionary: the first object is a dictionary part", start);
        if (!members(kind, fields)) return false;
        // Members are distinct and known (checked above); three of them are required.
        int required = 0;
        // The values follow in the order in which the members were declared, so the loop goes by
        // name and accepts any order.
        for (const Member& member : fields) {
            bool ok = false;
            if (member.name == "Version") ok = in_.i32(version_, "the version");
            else if (member.name == "HashSize") ok = in_.i32(hashSize_, "the hash size");
            else if (member.name == "Comparer") ok = reference(comparerRef_, "the comparer");
            else ok = hasPairsMember_ = reference(pairsRef_, "the entries");
            if (!ok) return false;
            if (member.name != "KeyValuePairs") ++required;
        }
        // Catches a record of three members that spends one on KeyValuePairs: Version, Comparer
        // and KeyValuePairs count as 2. With four distinct known names, all three required ones
        // are there.
        if (required != 3) return in_.fail("dictionary lacks a required member", start);
        // The header was read before the object's id was known, so the comparison happens here.
        // Byte 1 is where the header stores the root id, right after its type byte.
        if (headerRoot_ != rootId_) return in_.fail("the header names object " + std::to_string(headerRoot_) + " as root", 1);
        return true;
    }

    // Takes the remaining records in whatever order they come, up to the end record. Input that
    // stops without one fails in the u8 call, so the loop cannot run on.
    bool rest() {
        for (;;) {
            const std::size_t start = in_.offset();
            std::uint8_t type = 0;
            if (!in_.u8(type, "the record list")) return false;
            if (type == kMessageEnd) break;
            bool ok = false;
            if (type == kSystemClassWithMembersAndTypes || type == kClassWithId) ok = recordListObject(type, start);
            else if (type == kBinaryArray) ok = pairArray(start);
            else if (type == kBinaryObjectString) {
                std::int32_t id = 0;
                ok = stringObject(id);
                // A string standing on its own has to be used by something. That is checked in
                // finish(), because the reference may come after the string.
                if (ok) topLevelStrings_.push_back(id);
            } else {
                ok = in_.fail("unexpected record type " + std::to_string(type), start);
            }
            if (!ok) return false;
        }
        // The platform's reader stops at the end record, whatever follows.
        trailingBytes_ = in_.remaining();
        return true;
    }

    // The comparer, or an object of its graph, at the top level.
    bool recordListObject(std::uint8_t type, std::size_t start) {
        std::int32_t id = 0;
        Kind kind = Kind::ComparerPart;
        const std::vector<Member>* layout = nullptr;
        std::string name;
        if (!objectStart(type, Place::RecordList, id, kind, layout, &name)) return false;
        // root() has already stored the comparer's id, so an object with that id but an unknown
        // class can be refused by name here, instead of as a missing comparer at the end.
        if (kind == Kind::ComparerPart && !comparerRef_.null && id == comparerRef_.id)
            return in_.fail("unexpected comparer " + quoted(name), start);
        // The first comparer is taken. A second one, a dictionary or a loose pair falls through to
        // the error.
        if (kind == Kind::Comparer && !comparerId_) comparerId_ = id;
        else if (kind == Kind::ComparerPart) topLevelParts_.push_back({id, start});
        else return in_.fail("unexpected object in the record list", start);
        return comparerValues(*layout);
    }

    // A class record of the comparer's graph up to its values: a full record
    // (layout stored under its id) or one that reuses an earlier layout.
    bool objectStart(std::uint8_t type, Place place, std::int32_t& id, Kind& kind, const std::vector<Member>*& layout,
                     std::string* nameOut = nullptr) {
        const std::size_t start = in_.offset();
        // A short record: its own new id, then the id of an earlier object whose member list it
        // shares.
        if (type == kClassWithId) {
            std::int32_t metadata = 0;
            if (!in_.i32(id, "a class record") || !newId(id, start) || !in_.i32(metadata, "a class record")) return false;
            const auto found = partLayouts_.find(metadata);
            if (found == partLayouts_.end()) return in_.fail("object refers to unknown layout " + std::to_string(metadata), start);
            // Counts as a part whatever object the layout came from, so the comparer itself has to
            // arrive as a full record with its class name.
            kind = Kind::ComparerPart;
            layout = &found->second;
            return true;
        }
        std::vector<Member> fields;
        std::string name;
        if (!classStart(id, kind, place, &name) || !members(kind, fields)) return false;
        // Reached only for the record list, since classStart refuses a comparer inside the graph.
        // If a second comparer overwrites the name, recordListObject fails right after.
        if (kind == Kind::Comparer) comparerName_ = name;
        if (nameOut) *nameOut = std::move(name);
        // The pointer stays valid while nested objects add more layouts, because unordered_map
        // does not move its elements when it grows. The id is new, so no layout in use is
        // overwritten.
        layout = &(partLayouts_[id] = std::move(fields));
        return true;
    }

    // Bytes of a primitive member value, or 0 for a type this shape never
    // holds (Char has no fixed size; Decimal is written as text).
    static std::size_t primitiveSize(std::uint8_t primitive) {
        switch (primitive) {
            case 1: case 2: case 10: return 1;              // Boolean, Byte, SByte
            case 7: case 14: return 2;                      // Int16, UInt16
            case 8: case 11: case 15: return 4;             // Int32, Single, UInt32
            case 6: case 9: case 12: case 13: case 16: return 8;  // Double, Int64, TimeSpan, DateTime, UInt64
            default: return 0;
        }
    }

    // The member values of a comparer object, with the value-type objects
    // written inline (CompareOptions) followed on an explicit stack, so a
    // hostile nesting cannot exhaust the call stack.
    bool comparerValues(const std::vector<Member>& layout) {
        struct Frame {
            // A layout being read and the index of its next member, which is all that is needed to
            // go on with an object after an inline one inside it ends.
            const std::vector<Member>* layout;
            std::size_t next;
        };
        std::vector<Frame> stack{{&layout, 0}};
        while (!stack.empty()) {
            // An object without members is also finished here, at once.
            if (stack.back().next == stack.back().layout->size()) {
                stack.pop_back();
                continue;
            }
            // The index moves on before anything is pushed. If member 1 holds an inline object,
            // its frame goes on top, and once that is popped the outer object continues with
            // member 2.
            const Member member = (*stack.back().layout)[stack.back().next++];
            if (member.type == kPrimitive) {
                // The size is not 0 here: members() has refused primitives without a known one.
                if (!in_.skip(primitiveSize(member.primitive), "a comparer's value")) return false;
                continue;
            }
            const std::size_t start = in_.offset();
            std::uint8_t type = 0;
            std::int32_t id = 0;
            if (!in_.u8(type, "a comparer's value")) return false;
            if (type == kObjectNull) continue;
            if (type == kMemberReference) {
                if (!in_.i32(id, "a comparer's value")) return false;
                // Whether the id names a string or a part may not be known yet, so it goes into
                // both sets. finish() looks up loose strings in one and loose parts in the other.
                comparerRefs_.insert(id);
                referenced_.insert(id);
                continue;
            }
            if (type == kBinaryObjectString) {
                if (!stringObject(id)) return false;
                continue;
            }
            // Null, a reference and an inline string were handled above, so a member declared as a
            // string has no other valid form left.
            if (member.type == kString)
                return in_.fail("record type " + std::to_string(type) + " where a string was expected", start);
            if (type != kSystemClassWithMembersAndTypes && type != kClassWithId)
                return in_.fail("record type " + std::to_string(type) + " inside the comparer", start);
            if (stack.size() >= kMaxComparerNesting) return in_.fail("the comparer nests too deep", start);
            Kind kind = Kind::ComparerPart;
            const std::vector<Member>* inner = nullptr;
            if (!objectStart(type, Place::ComparerGraph, id, kind, inner)) return false;
            stack.push_back({inner, 0});
        }
        return true;
    }

    bool pairArray(std::size_t start) {
        std::int32_t id = 0, rank = 0, length = 0;
        std::uint8_t shape = 0, elementType = 0;
        std::string elementName;
        // arrayId_ is set once the first array has passed its checks, so any later array ends
        // here.
        if (arrayId_) return in_.fail("a second array", start);
        if (!in_.i32(id, "an array record") || !newId(id, start) || !in_.u8(shape, "an array record") ||
            !in_.i32(rank, "an array record"))
            return false;
        if (shape != kArraySingle || rank != 1) return in_.fail("the entries are not a one-dimensional array", start);
        if (!in_.i32(length, "an array record") || !in_.u8(elementType, "an array record")) return false;
        if (elementType != kSystemClass) return in_.fail("the entries array does not hold key-value pairs", start);
        if (!in_.text(elementName, "the array's element type")) return false;
        if (!isGenericOfStrings(elementName, kPairBase, 2))
            return in_.fail("array of unexpected type " + quoted(elementName), start);
        // The smallest element (a pair repeating earlier metadata, two nulls) takes 11 bytes.
        if (length < 0 || static_cast<std::size_t>(length) > in_.remaining() / 11)
            return in_.fail("array length " + std::to_string(length) + " does not fit the file", start);
        if (static_cast<std::size_t>(length) > kMaxRecordEntries)
            return in_.fail(std::to_string(length) + " entries, more than the " + std::to_string(kMaxRecordEntries) +
                                " a record may hold",
                            start);
        arrayId_ = id;
        // The length has passed both bounds by now, so this reserves no more than the file could
        // really hold.
        pairs_.reserve(static_cast<std::size_t>(length));
        for (std::int32_t i = 0; i < length; ++i)
            if (!pair()) return false;
        return true;
    }

    // Reads one array element. The first pair has to bring its member list in full; later ones can
    // point back to it by id, which is why each full record's layout is stored.
    bool pair() {
        const std::size_t start = in_.offset();
        std::uint8_t type = 0;
        std::int32_t id = 0;
        if (!in_.u8(type, "an entry")) return false;
        const std::vector<Member>* layout = nullptr;
        if (type == kSystemClassWithMembersAndTypes) {
            Kind kind{};
            std::vector<Member> fields;
            if (!classStart(id, kind, Place::Entry)) return false;
            if (kind != Kind::Pair) return in_.fail("array element is not a key-value pair", start);
            if (!members(kind, fields)) return false;
            layout = &(pairLayouts_[id] = std::move(fields));
        } else if (type == kClassWithId) {
            std::int32_t metadata = 0;
            if (!in_.i32(id, "an entry") || !newId(id, start) || !in_.i32(metadata, "an entry")) return false;
            // Looks among the pair layouts only, so an entry cannot borrow the layout of a
            // comparer object.
            const auto found = pairLayouts_.find(metadata);
            if (found == pairLayouts_.end()) return in_.fail("entry refers to unknown layout " + std::to_string(metadata), start);
            layout = &found->second;
        } else {
            return in_.fail("record type " + std::to_string(type) + " where an entry was expected", start);
        }
        Slot key, value;
        // The layout decides whether key or value comes first. Its two names are distinct and
        // limited to these two, so each slot is filled once.
        for (const Member& member : *layout)
            if (!stringSlot(member.name == "key" ? key : value)) return false;
        // The slots are kept unresolved, since a string they refer to may stand later in the
        // record list.
        pairs_.push_back({key, value, start});
        return true;
    }

    // Checks that the parts read separately belong together, then builds the entries. It has to
    // run after rest(), when all strings, parts and references are known.
    bool finish(DecodedDictionary& out) {
        if (!comparerId_ || comparerRef_.null || comparerRef_.id != comparerId_)
            return in_.fail("the dictionary's comparer is missing", 0);
        if (hashSize_ < 0) return in_.fail("negative hash size " + std::to_string(hashSize_), 0);
        const bool havePairs = hasPairsMember_ && !pairsRef_.null;
        // The array and the reference to it must both be there or both be missing, and agree on
        // the id. A null or absent KeyValuePairs next to an array fails, as does a reference
        // without one.
        if (havePairs != (arrayId_ != 0) || (havePairs && pairsRef_.id != arrayId_))
            return in_.fail("the dictionary's entries array is missing or stray", 0);
        if (hashSize_ != 0 && !havePairs) return in_.fail("no entries for a filled dictionary", 0);
        // An empty array with a hash size of 0 is accepted; only actual entries contradict it.
        if (hashSize_ == 0 && !pairs_.empty()) return in_.fail("entries stored with a hash size of 0", 0);
        for (std::int32_t id : topLevelStrings_)
            if (!referenced_.count(id)) return in_.fail("string object " + std::to_string(id) + " belongs to nothing", 0);
        for (const auto& [id, offset] : topLevelParts_)
            if (!comparerRefs_.count(id)) return in_.fail("object " + std::to_string(id) + " belongs to nothing", offset);
        out.comparer = comparerName_;
        out.trailingBytes = trailingBytes_;
        out.version = version_;
        out.hashSize = hashSize_;
        out.entries.reserve(pairs_.size());
        for (const PendingPair& pending : pairs_) {
            const std::string* key = resolve(pending.key, pending.offset);
            // A null here means a null key or a reference to something that is not a string. In
            // the second case resolve() has already recorded its reason, and fail() keeps that
            // first one.
            if (!key) return in_.fail("entry without a key", pending.offset);
            if (out.entries.contains(*key)) return in_.fail("key " + quoted(*key) + " twice", pending.offset);
            const std::string* value = resolve(pending.value, pending.offset);
            // A null value is allowed but a bad reference is not, and resolve() returns nullptr
            // for both. The error state tells them apart.
            if (in_.failed()) return false;
            if (!value) ++out.nullValues;
            // A null value is stored as an empty string, so nullValues is what shows that the two
            // were mixed.
            out.entries.set(*key, value ? *value : std::string());
        }
        return true;
    }

    // The returned pointer leads into strings_, which no longer changes once finish() runs.
    const std::string* resolve(const Slot& slot, std::size_t where) {
        if (slot.null) return nullptr;
        const auto found = strings_.find(slot.id);
        if (found != strings_.end()) return &found->second;
        in_.fail("entry refers to object " + std::to_string(slot.id) + ", which is not a string", where);
        return nullptr;
    }

    struct PendingPair {
        Slot key, value;
        // Where the entry's record starts, kept for messages about problems that show only in
        // finish().
        std::size_t offset;
    };

    Cursor in_;
    std::int32_t headerRoot_ = 0, rootId_ = 0, version_ = 0, hashSize_ = 0;
    std::int32_t comparerId_ = 0, arrayId_ = 0;
    Slot comparerRef_, pairsRef_;
    bool hasPairsMember_ = false;
    // ids_ holds each id an object has claimed, while referenced_ holds those that entries and
    // comparer values point to.
    std::unordered_set<std::int32_t> ids_, referenced_;
    std::unordered_map<std::int32_t, std::string> strings_;
    // Keyed by the id of the object that brought the layout, and kept apart so that entries and
    // comparer objects cannot use each other's.
    std::unordered_map<std::int32_t, std::vector<Member>> pairLayouts_, partLayouts_;
    std::unordered_set<std::int32_t> comparerRefs_;
    std::vector<std::pair<std::int32_t, std::size_t>> topLevelParts_;  // id, offset
    std::string comparerName_;
    std::size_t trailingBytes_ = 0;
    std::vector<std::int32_t> topLevelStrings_;
    std::vector<PendingPair> pairs_;
};

}  // namespace

// Each call gets a new reader, because the ids, layouts and strings gathered in one run are not
// reset.
DictionaryDecodeResult decodeDictionary(std::span<const std::uint8_t> bytes) { return DictionaryReader(bytes).run(); }

}  // namespace parvanta
