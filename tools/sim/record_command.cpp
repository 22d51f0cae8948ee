/*
 * Shows a player record file or merges entries into it and shows the result. The command line is
 * read into Options, the path is split into folder and file name, and the presence of --set picks
 * one of two routes. Showing reads and decodes the file directly with a size limit, while changing
 * goes through the game's Serializer for both loading and saving. Failures are reported on stderr
 * as one line, and the helpers that print it also return the exit code.
 */
#include "record_command.h"

#include <iostream>
#include <optional>

#include "cli/option_table.h"
#include "platform/device.h"
#include "platform/storage.h"
#include "player/my_player_data.h"
#include "player/nrbf_dictionary.h"
#include "player/player_name.h"
#include "player/serializer.h"

namespace parvanta::sim {
namespace {

const char* const kUsage =
    "usage: parvanta-sim record FILE [--set KEY=VALUE]...\n"
    "  Without --set, prints the record in FILE one key=value line per entry, in\n"
    "  the file's order (a backslash, line end, carriage return or tab in a key or\n"
    "  value is printed as \\\\, \\n, \\r, \\t).\n"
    "  With --set, merges the given entries in order (an existing key keeps its\n"
    "  place) and writes FILE back as the game does: atomically, refreshing the\n"
    "  last good copy FILE.bak; a damaged or oversized FILE is recovered from\n"
    "  FILE.bak first and moved aside to FILE.refused-<UTC time>. Nothing is\n"
    "  written while a refused file cannot be moved aside, or while FILE is there\n"
    "  but cannot be read at all.\n"
    "  A missing FILE is created. The resulting record is printed. A PlayerName\n"
    "  is cut to the bound the game gives it (64 bytes, at a character boundary),\n"
    "  and the identity secret is printed as <hidden>.\n"
    "  Exit status: 0 done, 1 FILE missing, refused or not writable, 2 bad arguments.\n";

struct Options {
    std::string file;
    StringDictionary changes;
    // Set by the --set handler along with the entry it adds; it decides between change() and
    // show().
    bool set = false;
};

// Returns the exit code so that a caller can print and leave in one statement. Code 2 is for the
// command line; fileError() below gives 1 for trouble with the file.
int usageError(const std::string& message) {
    std::cerr << "parvanta-sim record: " << message << " (try parvanta-sim record --help)\n";
    return 2;
}

int fileError(const std::string& message) {
    std::cerr << "parvanta-sim record: " << message << "\n";
    return 1;
}

cli::OptionTable recordTable(Options& options) {
    return {cli::Option{"--set", {}, "KEY=VALUE", "merge this entry into the record", "needs KEY=VALUE",
                        [&options](const std::string& pair) {
                            // The first '=' splits the pair, so "A=b=c" sets A to "b=c" and "A="
                            // sets A to an empty value. "A" and "=b" are refused for lack of a
                            // sign or a key.
                            const std::size_t equals = pair.find('=');
                            if (equals == std::string::npos || equals == 0) return false;
                            options.changes.set(pair.substr(0, equals), pair.substr(equals + 1));
                            options.set = true;
                            return true;
                        }}};
}

// Returns the text of the problem, or nothing when the arguments are fine, the reverse of a
// success flag.
std::optional<std::string> parse(const std::vector<std::string>& args, Options& options) {
    // The option table is a temporary that is gone after this statement, so the messages below
    // spell out "--set" themselves.
    const cli::ParseOutcome outcome =
        cli::parseArguments(args, recordTable(options), [&options](const std::string& file) -> std::optional<std::string> {
            if (!options.file.empty()) return "more than one FILE";
            options.file = file;
            return std::nullopt;
        });
    if (outcome.positionalProblem) return outcome.positionalProblem;
    if (const std::optional<cli::ParseError>& error = outcome.error) {
        // --set is the only option in the table, so a bad or missing value can only be its own. A
        // second option would need its name taken from the error.
        if (error->kind == cli::ParseError::Kind::BadValue) return "--set needs KEY=VALUE, got '" + error->value + "'";
        if (error->kind == cli::ParseError::Kind::MissingValue) return std::string("--set needs KEY=VALUE");
        return "unknown option '" + error->argument + "'";
    }
    if (options.file.empty()) return std::string("no FILE given");
    return std::nullopt;
}

// The backslash is doubled so that the output stays unambiguous: a real line end prints as \n,
// while a backslash followed by the letter n prints as \\n. Escaping line ends also keeps an entry
// on one line.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: out += c;
        }
    }
    return out;
}

// The secret proves the player's id to the service: a printed record (pasted
// into a report, a chat) must not give it away.
void print(const StringDictionary& record) {
    // The key is compared before escaping, and an empty secret prints as <hidden> too, so the
    // output tells only that the entry exists.
    for (const auto& [key, value] : record)
        std::cout << escaped(key) << '=' << (key == MyPlayerData::IdentitySecretKey ? "<hidden>" : escaped(value)) << '\n';
}

// `name` is the file within the folder, while `file` is the path as the user typed it and serves
// for messages.
int show(FolderStorage& folder, const std::string& name, const std::string& file) {
    // The limit keeps an oversized file from being taken in whole; it comes back as TooLarge with
    // its size for the message.
    const FileContent content = folder.readAtMost(name, kMaxRecordFileBytes);
    if (content.status == FileContent::Status::Absent) return fileError(file + ": no such file");
    if (content.status == FileContent::Status::TooLarge)
        return fileError(file + " refused: " + std::to_string(content.size) + " bytes, more than the " +
                         std::to_string(kMaxRecordFileBytes) + " bytes a record file may have");
    // Catches whatever status is left, so the bytes are decoded only after a successful read.
    if (content.status != FileContent::Status::Read) return fileError(file + ": cannot be read");
    const DictionaryDecodeResult decoded = decodeDictionary(content.bytes);
    if (!decoded.ok()) {
        // Only looks whether the copy is there; it is not decoded, so the message does not promise
        // that it is good.
        const bool spare = folder.exists(Serializer::lastGoodName(name));
        return fileError(file + " refused: " + decoded.error + (spare ? " (a last good copy " + file + ".bak exists)" : ""));
    }
    print(decoded.dictionary->entries);
    return 0;
}

// The changes are merged in memory, and the record is saved only once the folder, the loaded file
// and the merged result have passed their checks. Printing comes after the save, so a record on
// stdout is one that was written.
int change(FolderStorage& folder, const std::string& name, const std::string& file, const StringDictionary& changes) {
    // A running game holds the folder; a change written beside it would be
    // lost at its next save, or undo it.
    if (!folder.writable()) return fileError(file + ": " + folder.whyNotWritable() + "; nothing written");
    StringDictionary record;
    RecordFiles files = Serializer::Open(folder, name);
    // Never write over a record that is only unreadable: it may still be saved
    // by hand. The game's login follows the same rule.
    if (!files.safeToWrite) return fileError(files.whyNotSafe + "; nothing written");
    // With nothing loaded the record stays empty, so a missing FILE is created from the given
    // entries alone.
    if (files.loaded) {
        // Goes to stderr, which leaves stdout with nothing but the record's lines.
        if (files.loaded->recovered)
            std::cerr << "parvanta-sim record: " << file << " was missing or refused; changed the last good copy\n";
        record = std::move(files.loaded->record);
    }
    // Applied in the record's own order on top of the loaded entries; keys that are not named keep
    // their values.
    for (const auto& [key, value] : changes) {
        if (key != MyPlayerData::PlayerName) {
            record.set(key, value);
            continue;
        }
        // The game cuts a longer name wherever it enters the record.
        const std::string name = boundedPlayerName(value);
        // Cutting can only shorten, so comparing byte counts is enough: 70 ASCII letters become 64
        // and trigger the note. This `name` hides the file name parameter inside the loop; Save()
        // below uses the parameter again.
        if (name.size() != value.size())
            std::cerr << "parvanta-sim record: PlayerName is cut to " << kMaxPlayerNameBytes << " bytes, as the game cuts it\n";
        record.set(key, name);
    }
    // Checked after the merge, since the rules have to hold for the old and new entries together.
    if (const std::string problem = recordProblem(record); !problem.empty())
        return fileError(file + ": " + problem + "; nothing written");
    if (!Serializer::Save(folder, name, record)) return fileError(file + ": cannot be written");
    print(record);
    return 0;
}

}  // namespace

int runRecordCommand(const std::vector<std::string>& args) {
    // Looked for ahead of the real parse, so help is shown even when other arguments are wrong;
    // the option table has no entry for it.
    for (const std::string& arg : args)
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
    Options options;
    if (const std::optional<std::string> problem = parse(args, options)) return usageError(*problem);

    // "a.save" splits into "." and "a.save", "saves/a.save" into "saves" and "a.save". "/a.save"
    // needs its own case, because the part before the slash is empty and the folder is "/".
    // "saves/" leaves no name and is refused below.
    const std::size_t slash = options.file.rfind('/');
    const std::string folderPath = slash == std::string::npos ? "." : slash == 0 ? "/" : options.file.substr(0, slash);
    const std::string name = slash == std::string::npos ? options.file : options.file.substr(slash + 1);
    if (name.empty()) return usageError("FILE '" + options.file + "' names a folder");

    // The game's own log lines stay in a quiet device; this tool speaks for itself.
    Device quiet;
    // Declared after the device, so it ends before the device does.
    Device::Scope scope(quiet);
    FolderStorage folder(folderPath);
    return options.set ? change(folder, name, options.file, options.changes) : show(folder, name, options.file);
}

}  // namespace parvanta::sim
