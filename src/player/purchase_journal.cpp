/*
 * Reads and extends the comma-joined list of granted transaction ids in a player record. Nothing
 * is written here: with() returns the new text for the caller to save.
 */
#include "player/purchase_journal.h"

#include <algorithm>
#include <vector>

namespace parvanta {
namespace {

std::vector<std::string> idsIn(const MyPlayerData& record) {
    std::vector<std::string> ids;
    const std::string* text = record.localData() ? record.localData()->get(PurchaseJournal::Key) : nullptr;
    if (!text) return ids;
    std::size_t start = 0;
    while (start <= text->size()) {
        // Without a further comma the end of the text is used, so the last id is taken and the
        // loop ends. Empty pieces are skipped: "a,,b" gives a and b.
        const std::size_t comma = std::min(text->find(',', start), text->size());
        if (comma > start) ids.push_back(text->substr(start, comma - start));
        start = comma + 1;
    }
    return ids;
}

}  // namespace

bool PurchaseJournal::validId(const std::string& transactionId) {
    if (transactionId.empty() || transactionId.size() > kMaxIdLength) return false;
    return std::all_of(transactionId.begin(), transactionId.end(), [](char c) {
        // The comma is not allowed, as it would split one id into two when the list is read back.
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == ':' || c == '-';
    });
}

bool PurchaseJournal::granted(const MyPlayerData& record, const std::string& transactionId) {
    const std::vector<std::string> ids = idsIn(record);
    return std::find(ids.begin(), ids.end(), transactionId) != ids.end();
}

std::string PurchaseJournal::with(const MyPlayerData& record, const std::string& transactionId) {
    std::vector<std::string> ids = idsIn(record);
    ids.push_back(transactionId);
    // With 65 ids, the first one goes and 64 stay.
    if (ids.size() > kKept) ids.erase(ids.begin(), ids.end() - static_cast<std::ptrdiff_t>(kKept));
    std::string text;
    for (const std::string& id : ids) {
        if (!text.empty()) text += ',';
        text += id;
    }
    return text;
}

}  // namespace parvanta
