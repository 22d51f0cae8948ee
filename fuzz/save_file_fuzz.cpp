// The player record file under hostile bytes.
//
// Reader: any bytes, as the main file and as its last good copy, load
// without a crash and without losing the main file, and whatever the reader accepts the writer writes back
// to a file that reads as the same dictionary.
// Writer: a record built from the input (any keys and values, duplicates
// and non-UTF-8 bytes included) that Serializer::Save reports as saved must
// load back as exactly that record; a save that cannot keep that promise
// has to fail instead.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "fuzz/fuzz_input.h"
#include "platform/device.h"
#include "platform/storage.h"
#include "player/nrbf_dictionary.h"
#include "player/serializer.h"

namespace {

using parvanta::Bytes;
using parvanta::StringDictionary;

const std::string kFile = "localData.save";

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "save_file_fuzz: %s\n", what);
    std::abort();
}

void readerTakesAnyBytes(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const parvanta::DictionaryDecodeResult decoded = parvanta::decodeDictionary(bytes);
    if (!decoded.ok()) {
        if (decoded.error.empty()) fail("a refused file gave no reason");
        return;
    }
    const StringDictionary& read = decoded.dictionary->entries;
    // Whatever the game could load it must be able to save again.
    const parvanta::DictionaryEncodeResult written = parvanta::encodeDictionary(read);
    if (!written.ok()) fail("an accepted file cannot be written back");
    const parvanta::DictionaryDecodeResult again = parvanta::decodeDictionary(*written.bytes);
    if (!again.ok() || again.dictionary->entries != read) fail("an accepted file does not survive being written back");
}

void loadTakesAnyFiles(parvanta::fuzz::FuzzInput& input) {
    parvanta::MemoryStorage storage;
    const bool mainPresent = input.flag();
    const std::string spare = input.text();
    const std::string main = input.rest();
    if (mainPresent) storage.writeAtomic(kFile, Bytes(main.begin(), main.end()));
    if (!spare.empty()) storage.writeAtomic(parvanta::Serializer::lastGoodName(kFile), Bytes(spare.begin(), spare.end()));
    const auto loaded = parvanta::Serializer::Load(storage, kFile);
    (void)loaded;
    // Loading never loses the main file: it stays, or a refused one is moved
    // whole to the name the log gives.
    if (!mainPresent) return;
    const Bytes original(main.begin(), main.end());
    if (storage.read(kFile) == original) return;
    const std::string keptAs = "The refused " + kFile + " is kept as ";
    for (const std::string& line : parvanta::Device::current().log().lines()) {
        const std::size_t at = line.find(keptAs);
        if (at != std::string::npos && storage.read(line.substr(at + keptAs.size())) == original) return;
    }
    fail("Load lost the main file");
}

void savedMeansReadable(parvanta::fuzz::FuzzInput& input) {
    StringDictionary record;
    for (int entries = input.range(0, 12); entries > 0; --entries) {
        std::string key = input.text();
        record.set(key, input.text());
    }
    parvanta::MemoryStorage storage;
    if (!parvanta::Serializer::Save(storage, kFile, record)) return;
    const auto loaded = parvanta::Serializer::Load(storage, kFile);
    if (!loaded) fail("a record reported as saved does not load");
    if (loaded->record != record) fail("a record reported as saved loads with other keys or values");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Log lines go to the device's bounded log, not to the fuzzer's output.
    static parvanta::Device device;
    parvanta::Device::Scope scope(device);
    device.log().clear();
    if (size == 0) return 0;
    // The first byte picks the check; the reader sees the rest unchanged so
    // that the seed files work as they are.
    parvanta::fuzz::FuzzInput input(data + 1, size - 1);
    switch (data[0] % 3) {
        case 0: readerTakesAnyBytes(data + 1, size - 1); break;
        case 1: loadTakesAnyFiles(input); break;
        default: savedMeansReadable(input); break;
    }
    return 0;
}
