/*
 * Saves, hashes and restores a match by walking one field list, visitMatch, with three visitors:
 * TextWriter, Hasher and TextReader. The order of the calls in visitMatch is the format, so a
 * change there alters both the text and the digest. Reading goes through restoreMatchState: the
 * reader keeps its first failure and ignores later calls, checkConsistent then tests the values
 * against each other, and rebuildSquares derives what the text does not hold.
 */
#include "rules/match_serial.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <cstdlib>
#include <string_view>
#include <type_traits>

#include "rules/fnv1a.h"

namespace parvanta {
namespace {

constexpr const char* kHeader = "parvanta-match 1";
// Upper bound for each script list when reading; a length of 1001 is refused before any memory is
// taken for it.
constexpr std::size_t kMaxScript = 1000;

// The field list, read and written alike. V gets record(name) before each
// record and field(key, value&) for every value; count(key, vector&) writes
// a length or, reading, sizes the vector within its bound.
template <class V, class State>
void visitMatch(V& v, State& s) {
    // squares and movable are not in the list because rebuildSquares derives them from the pawns,
    // phase and roll. A new field that affects play belongs here, or devices could differ without
    // the digest showing it.
    v.record("match");
    v.field("mode", s.mode);
    v.field("lock", s.homeLock);
    v.field("fee", s.fee);
    v.field("current", s.current);
    v.field("phase", s.phase);
    v.field("roll", s.roll);
    v.field("sixes", s.sixes);
    v.field("extra", s.extraRoll);
    v.field("counter", s.botCounter);
    v.field("turn", s.turn);
    v.field("placed", s.placed);
    v.field("arrivals", s.arrivals);
    v.field("inputs", s.inputs);
    // The length goes before the seats so that the reader has sized the vector when the loop
    // starts; after a failed read the vector stays empty and the loop does nothing.
    v.count("seats", s.seats, static_cast<std::size_t>(kMaxSeats));
    for (auto& seat : s.seats) {
        v.record("seat");
        v.field("id", seat.id);
        v.field("computer", seat.computer);
        v.field("quarter", seat.quarter);
        v.field("status", seat.status);
        v.field("place", seat.place);
        v.field("open", seat.canEnterHome);
        v.field("home", seat.finishedPawns);
        for (auto& pawn : seat.pawns) {
            v.field("at", pawn.at);
            v.field("partner", pawn.partner);
            v.field("main", pawn.main);
            // Needed to restore the order of pawns on a shared square: rebuildSquares sorts by it,
            // and the first pawn in a list decides how the rules see the square.
            v.field("arrival", pawn.arrival);
        }
    }
    v.record("script");
    v.count("dice", s.script.dice, kMaxScript);
    for (auto& value : s.script.dice) v.field("d", value);
    v.count("delays", s.script.delays, kMaxScript);
    for (auto& value : s.script.delays) v.field("w", value);
}

template <class T>
long long asNumber(const T& value) {
    if constexpr (std::is_enum_v<T>) return static_cast<long long>(value);
    else return static_cast<long long>(value);
}

class TextWriter {
public:
    void record(const char* name) {
        // out starts with the header, so the first record begins on a new line too, which is what
        // TextReader::record expects.
        if (!out.empty()) out += '\n';
        out += name;
    }
    template <class T>
    void field(const char* key, const T& value) {
        out += ' ';
        out += key;
        out += '=';
        if constexpr (std::is_same_v<T, std::string>) {
            // The length lets the text hold spaces, colons or line breaks without escaping: "a b"
            // is written as 3:a b.
            out += std::to_string(value.size());
            out += ':';
            out += value;
        } else if constexpr (std::is_floating_point_v<T>) {
            char text[32];
            // Nine significant digits are enough for a float to read back as the same value.
            std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
            out += text;
        } else {
            // Flags and enums are written as numbers too, so a true flag is 1.
            out += std::to_string(asNumber(value));
        }
    }
    template <class T>
    void count(const char* key, const std::vector<T>& values, std::size_t) {
        // A length is an ordinary field in the text. The bound matters only to the reader.
        field(key, values.size());
    }
    std::string out = kHeader;
};

class Hasher {
public:
    // Record names enter the hash but field keys do not, so renaming a key changes the text and
    // leaves the digest as it was.
    void record(const char* name) { bytes(name, std::char_traits<char>::length(name)); }
    template <class T>
    void field(const char*, const T& value) {
        if constexpr (std::is_same_v<T, std::string>) {
            // Hashing the length first keeps neighbouring values apart: without it, "ab" followed
            // by "c" would feed the same bytes as "a" followed by "bc".
            number(static_cast<long long>(value.size()));
            bytes(value.data(), value.size());
        } else if constexpr (std::is_floating_point_v<T>) {
            static_assert(sizeof(float) == sizeof(std::uint32_t));
            std::uint32_t bits;
            const float f = static_cast<float>(value);
            // The exact bits are hashed, not a rounded text, so two delays that differ in the last
            // bit give different digests.
            std::memcpy(&bits, &f, sizeof bits);
            number(bits);
        } else {
            number(asNumber(value));
        }
    }
    template <class T>
    void count(const char*, const std::vector<T>& values, std::size_t) {
        number(static_cast<long long>(values.size()));
    }
    std::uint64_t hash() const { return fnv_.value(); }

private:
    void number(long long value) {
        auto u = static_cast<std::uint64_t>(value);
        // Each number is fed as eight bytes, lowest first, whatever its own type or the machine's
        // byte order, so devices agree. The value 258 gives 2, 1 and then six zeros.
        for (int i = 0; i < 8; ++i, u >>= 8) fnv_.mix(static_cast<unsigned char>(u & 0xff));
    }
    void bytes(const char* data, std::size_t size) { fnv_.mix(std::string_view(data, size)); }
    Fnv1a fnv_;
};

// Reads the text form back, token by token, in the order the writer wrote.
class TextReader {
public:
    // Only a view is kept, so the text must outlive the reader.
    explicit TextReader(std::string_view text) : text_(text) {
        if (text_.substr(0, std::char_traits<char>::length(kHeader)) != kHeader) fail("no header");
        pos_ = std::char_traits<char>::length(kHeader);
    }
    void record(const char* name) {
        if (!ok()) return;
        // pos_ rests on the newline that ends the line before, so a record also proves that the
        // previous one has no fields left over.
        if (pos_ >= text_.size() || text_[pos_] != '\n') return fail(std::string("no record ") + name);
        ++pos_;
        const std::string_view want(name);
        if (text_.substr(pos_, want.size()) != want) return fail(std::string("no record ") + name);
        pos_ += want.size();
    }
    template <class T>
    void field(const char* key, T& value) {
        std::string_view raw;
        if (!token(key, raw)) return;
        if constexpr (std::is_same_v<T, std::string>) {
            // token stopped at the first space, which may lie inside the text, but the length and
            // the first colon come before that, so raw holds enough to find the true end.
            const std::size_t colon = raw.find(':');
            long long size = 0;
            if (colon == std::string_view::npos || !integer(raw.substr(0, colon), size) || size < 0 || size > 4096)
                return fail(std::string("bad text for ") + key);
            // The text may hold spaces: take exactly `size` bytes after the colon.
            const std::size_t start = static_cast<std::size_t>(raw.data() - text_.data()) + colon + 1;
            // Checked before the copy, since substr would quietly return fewer bytes than the
            // length promises.
            if (start + static_cast<std::size_t>(size) > text_.size()) return fail(std::string("short text for ") + key);
            value.assign(text_.substr(start, static_cast<std::size_t>(size)));
            // Replaces the position token left. For 3:a b it stopped after "a"; reading goes on
            // after "b".
            pos_ = start + static_cast<std::size_t>(size);
        } else if constexpr (std::is_floating_point_v<T>) {
            // strtof needs a terminated string, which a view into the middle of the text is not.
            const std::string copy(raw);
            char* end = nullptr;
            const float f = std::strtof(copy.c_str(), &end);
            // Leftover characters make the number bad, so 1.5x is refused and not read as 1.5.
            if (end != copy.c_str() + copy.size()) return fail(std::string("bad number for ") + key);
            value = f;
        } else {
            long long number = 0;
            if (!integer(raw, number)) return fail(std::string("bad number for ") + key);
            if constexpr (std::is_same_v<T, bool>) {
                if (number != 0 && number != 1) return fail(std::string("bad flag for ") + key);
                value = number == 1;
            } else if constexpr (std::is_enum_v<T>) {
                value = static_cast<T>(number);
            } else {
                // Compared while still a long long, so a number too large for the field is refused
                // instead of being cut down by the cast.
                if (number < static_cast<long long>(std::numeric_limits<T>::min()) ||
                    number > static_cast<long long>(std::numeric_limits<T>::max()))
                    return fail(std::string("out of range: ") + key);
                value = static_cast<T>(number);
            }
        }
    }
    template <class T>
    void count(const char* key, std::vector<T>& values, std::size_t bound) {
        // Read as a signed number so that a negative length is seen as such and refused below.
        long long size = 0;
        field(key, size);
        if (!ok()) return;
        if (size < 0 || static_cast<std::size_t>(size) > bound) return fail(std::string("too many ") + key);
        // Creates default elements for visitMatch to fill one by one; whatever the vector held
        // before is dropped.
        values.assign(static_cast<std::size_t>(size), T{});
    }
    bool ok() const { return why_.empty(); }
    // One closing newline, as matchStateText writes it, may be there or not; anything more counts
    // as trailing bytes.
    bool atEnd() const { return pos_ == text_.size() || (pos_ + 1 == text_.size() && text_[pos_] == '\n'); }
    const std::string& why() const { return why_; }
    void fail(std::string why) {
        // The first reason is kept, as it names the place where reading went wrong.
        if (why_.empty()) why_ = std::move(why);
    }

private:
    bool token(const char* key, std::string_view& raw) {
        if (!ok()) return false;
        const std::string_view want(key);
        // The space, the key and the equals sign must all match at pos_, so a missing or reordered
        // field fails at its own key. The length is tested before the equals sign is read, so a
        // cut-off text is not read past its end.
        if (pos_ >= text_.size() || text_[pos_] != ' ' || text_.substr(pos_ + 1, want.size()) != want ||
            pos_ + 1 + want.size() >= text_.size() || text_[pos_ + 1 + want.size()] != '=') {
            fail(std::string("expected ") + key);
            return false;
        }
        // Skips the space, the key and the equals sign: for " roll=4" at pos_ 0, start is 2 + 4 =
        // 6, the index of the 4.
        const std::size_t start = pos_ + 2 + want.size();
        std::size_t end = start;
        while (end < text_.size() && text_[end] != ' ' && text_[end] != '\n') ++end;
        raw = text_.substr(start, end - start);
        pos_ = end;
        return true;
    }
    static bool integer(std::string_view raw, long long& out) {
        // Twenty characters hold the longest 64-bit value, a minus sign and 19 digits.
        if (raw.empty() || raw.size() > 20) return false;
        const std::string copy(raw);
        char* end = nullptr;
        out = std::strtoll(copy.c_str(), &end, 10);
        return end == copy.c_str() + copy.size();
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::string why_;
};

// Returns the first problem found, or an empty string for a usable state. It runs before
// rebuildSquares, because the values tested here are used as indexes later.
std::string checkConsistent(const MatchState& s) {
    const int seats = static_cast<int>(s.seats.size());
    if (seats < 1) return "no seats";
    if (static_cast<int>(s.mode) < 0 || static_cast<int>(s.mode) > 2) return "unknown mode";
    if (static_cast<int>(s.phase) > static_cast<int>(TurnPhase::Finished)) return "unknown phase";
    // Code such as movablePawns and onlyChoice picks the seat by current, so it must name an
    // existing one even in a finished match.
    if (s.current < 0 || s.current >= seats) return "the current seat is no seat";
    // A roll of 0 is allowed, as that is no face of the die and a state may be saved without one.
    if (s.roll < 0 || s.roll > 6 || s.sixes < 0 || s.sixes > 3) return "impossible dice";
    for (const SeatState& seat : s.seats) {
        if (seat.quarter < 0 || seat.quarter >= kSlots) return "a seat off the board";
        if (static_cast<int>(seat.status) > static_cast<int>(SeatStatus::Gone)) return "unknown seat status";
        for (const PawnState& pawn : seat.pawns) {
            // -1 is the yard and kLastPathIndex the end of the path; both are valid places.
            if (pawn.at < -1 || pawn.at > kLastPathIndex) return "a pawn off its path";
            if (pawn.partner == kNoPawn) continue;
            if (pawn.partner < 0 || pawn.partner >= kPawnsPerSeat) return "a joint with no partner";
            // The index was bounded just above, so the lookup stays inside the seat. The two pawns
            // must share a place, and exactly one must be main, because onlyChoice picks the
            // joint's pawn by that flag.
            const PawnState& partner = seat.pawns[static_cast<std::size_t>(pawn.partner)];
            if (&partner == &pawn || partner.at != pawn.at || partner.main == pawn.main ||
                &seat.pawns[static_cast<std::size_t>(partner.partner < 0 ? 0 : partner.partner)] != &pawn)
                return "a joint whose pawns do not point at each other";
        }
    }
    // Each scripted roll has its own delay, so the lists must pair up; both may be empty.
    if (s.script.dice.size() != s.script.delays.size()) return "script lists of different lengths";
    for (int value : s.script.dice)
        if (value < 1 || value > 6) return "a scripted roll out of 1..6";
    return "";
}

}  // namespace

std::string matchStateText(const MatchState& state) {
    TextWriter writer;
    visitMatch(writer, state);
    writer.out += '\n';
    return writer.out;
}

std::uint64_t matchStateDigest(const MatchState& state) {
    Hasher hasher;
    visitMatch(hasher, state);
    return hasher.hash();
}

std::optional<MatchState> restoreMatchState(const std::string& text, std::string* why) {
    MatchState state;
    TextReader reader(text);
    visitMatch(reader, state);
    // Trailing bytes are looked for only after a complete read, so an earlier reason is not
    // replaced.
    if (reader.ok() && !reader.atEnd()) reader.fail("trailing bytes");
    // The consistency check needs all fields, so a failed read reports the reader's reason and
    // skips it.
    std::string problem = reader.ok() ? checkConsistent(state) : reader.why();
    if (!problem.empty()) {
        if (why) *why = problem;
        return std::nullopt;
    }
    // Must come last: it turns each pawn's place into a square index and then computes movable for
    // the saved roll, which relies on the values checked above.
    rebuildSquares(state);
    return state;
}

}  // namespace parvanta
