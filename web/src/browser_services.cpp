/*
 * Implements the platform's services on top of the bridge: requests go straight out to the page,
 * and its answers come back through static functions that look up the object concerned. Transports
 * are found by handle in a shared map, the purchase service and the house ads through one global
 * pointer each, the keep-alive through one stored function. Answers that find nobody are dropped.
 * Transport and purchase events wait in a queue until poll() takes them, while a keep-alive tick
 * or a video's end acts at once. Storage asks the page first and changes its own copy only after a
 * yes.
 */
#include "browser_services.h"

#include <algorithm>
#include <unordered_map>

#include "browser_bridge.h"
#include "platform/log.h"
#include "wire/json.h"

namespace parvanta::browser {
namespace {

// Being a local static, the map is built on first use, whichever code asks first. It does not own
// the transports: each one removes its entry in its destructor, so deliver() cannot reach a
// destroyed object.
std::unordered_map<int, BrowserTransport*>& transports() {
    static std::unordered_map<int, BrowserTransport*> open;
    return open;
}
// Incremented before each use, so the first handle is 1 and a given-up handle is not handed out
// again.
int g_nextHandle = 0;
// One tick for the whole program: a second start replaces the first one's function.
std::function<void()> g_keepAliveTick;
BrowserPurchaseService* g_purchases = nullptr;
BrowserHouseAds* g_houseAds = nullptr;

}  // namespace

FileContent BrowserStorage::readAtMost(const std::string& name, std::uint64_t maxBytes) const {
    const auto it = files_.find(name);
    if (it == files_.end()) return FileContent{};
    // The limit itself is allowed: with maxBytes 100, a file of 100 bytes is read, and one of 101
    // comes back as TooLarge with its size but no bytes.
    if (it->second.size() > maxBytes) return FileContent{FileContent::Status::TooLarge, {}, it->second.size()};
    return FileContent{FileContent::Status::Read, it->second, it->second.size()};
}

// The page keeps no names apart from contents: the file is written under
// its new name, then the old one goes.
bool BrowserStorage::rename(const std::string& from, const std::string& to) {
    const auto it = files_.find(from);
    // Writing before removing means the content is under at least one name at every moment. If the
    // removal is then refused, the result is false although both names hold the file.
    if (it == files_.end() || !writeAtomic(to, it->second)) return false;
    return remove(from);
}

bool BrowserStorage::writeAtomic(const std::string& name, const Bytes& content) {
    // The page decides first: were the copy changed before a refused write, reads would show
    // content that is gone after a reload.
    if (!storeWrite(name, content.data(), content.size())) {
        logWarning("storage: " + name + " not written: another tab of this game holds the save");
        return false;
    }
    files_[name] = content;
    return true;
}

bool BrowserStorage::remove(const std::string& name) {
    if (!storeRemove(name)) {
        logWarning("storage: " + name + " not removed: another tab of this game holds the save");
        return false;
    }
    files_.erase(name);
    return true;
}

BrowserTransport::BrowserTransport() : handle_(++g_nextHandle) { transports()[handle_] = this; }

BrowserTransport::~BrowserTransport() {
    // Once the entry is erased, whatever the page still reports for this handle is dropped by
    // deliver().
    if (open_) socketClose(handle_);
    transports().erase(handle_);
}

void BrowserTransport::open(const std::string& url) {
    // A new connection gets a new handle, so late events of the old socket
    // cannot reach it.
    if (open_) socketClose(handle_);
    // The old entry has to go while handle_ still names it. The constructor takes handle 1, say,
    // and the first open() moves to 2: an event for 1 then finds no entry.
    transports().erase(handle_);
    handle_ = ++g_nextHandle;
    transports()[handle_] = this;
    events_.clear();
    // Set, like the map entry, before the page is called, so an event arriving during that call
    // would already find this transport ready.
    open_ = true;
    socketOpen(handle_, url);
}

void BrowserTransport::send(const std::string& frame) {
    // open_ is true from open() on, not from the moment the page reports a connection. Frames sent
    // after a close are dropped silently.
    if (open_) socketSend(handle_, frame);
}

void BrowserTransport::close() {
    // Keeps a second close(), or one after the page has reported Closed, from queueing another
    // Closed event.
    if (!open_) return;
    open_ = false;
    socketClose(handle_);
    // The page forgets the socket as it closes it and reports nothing more
    // of it: the close asked for here is heard at the next poll, as a native
    // transport reports it. Without it the client stays closing for ever.
    events_.push_back({TransportEvent::Kind::Closed, "closed by this device"});
}

std::vector<TransportEvent> BrowserTransport::poll() {
    std::vector<TransportEvent> out;
    out.swap(events_);
    return out;
}

void BrowserTransport::deliver(int handle, TransportEvent event) {
    const auto it = transports().find(handle);
    if (it == transports().end()) return;  // a socket already given up
    BrowserTransport& transport = *it->second;
    // Takes effect on arrival, before poll() hands the event over, so no more frames go to the
    // dead socket in between.
    if (event.kind == TransportEvent::Kind::Closed) transport.open_ = false;
    transport.events_.push_back(std::move(event));
}

NotificationPermission BrowserNotifications::permission() const {
    switch (reminderPermission()) {
        case 0: return NotificationPermission::NotAsked;
        case 1: return NotificationPermission::Granted;
        // Any code other than 0 and 1 counts as denied.
        default: return NotificationPermission::Denied;
    }
}

// takeMissed() reads id, title, body, at and channel back under these same keys, so a renamed key
// must change in both places and in the page.
void BrowserNotifications::schedule(LocalNotification n) {
    json::Value entry;
    entry.set("id", n.id);
    entry.set("title", n.title);
    entry.set("body", n.body);
    entry.set("at", n.deliverAtUnixSeconds);
    entry.set("channel", n.channel);
    entry.set("icon", n.smallIcon);
    entry.set("reschedule", n.reschedule);
    reminderSchedule(json::write(entry));
}

namespace {

// A missing key and a value of the wrong type look alike to the caller: empty text here, 0 in
// intOf.
std::string textOf(const json::Value& item, std::string_view key) {
    const json::Value* v = item.find(key);
    return v && v->isString() ? v->asString() : std::string();
}

std::int64_t intOf(const json::Value& item, std::string_view key) {
    const json::Value* v = item.find(key);
    return v && v->isInt() ? v->asInt() : 0;
}

}  // namespace

std::vector<LocalNotification> BrowserNotifications::takeMissed(std::int64_t nowUnixSeconds) {
    std::vector<LocalNotification> missed;
    const std::string text = reminderTakeMissed(static_cast<double>(nowUnixSeconds));
    const std::optional<json::Value> list = json::parse(text);
    // Text that does not parse and JSON that is no array both end as an empty list; the log gets
    // 200 characters at most.
    if (!list || !list->isArray()) {
        logWarning("reminders: the page's missed reminders are not a list: " + text.substr(0, 200));
        return missed;
    }
    for (const json::Value& item : list->asArray()) {
        LocalNotification n;
        n.id = static_cast<int>(intOf(item, "id"));
        n.title = textOf(item, "title");
        n.body = textOf(item, "body");
        n.deliverAtUnixSeconds = intOf(item, "at");
        n.channel = textOf(item, "channel");
        // The title is the one field a reminder must have; one bad entry does not cost the others.
        if (n.title.empty()) {
            logWarning("reminders: a missed reminder without a title is dropped");
            continue;
        }
        missed.push_back(std::move(n));
    }
    return missed;
}

void BrowserKeepAlive::start(std::chrono::milliseconds interval, std::function<void()> tick) {
    // Stored before the timer starts, so that the first firing already finds it; stop() goes the
    // other way round.
    g_keepAliveTick = std::move(tick);
    keepAliveStart(static_cast<int>(interval.count()));
}

void BrowserKeepAlive::stop() {
    keepAliveStop();
    g_keepAliveTick = nullptr;
}

void BrowserKeepAlive::fire() {
    if (g_keepAliveTick) g_keepAliveTick();
}

BrowserPurchaseService::BrowserPurchaseService() { g_purchases = this; }

BrowserPurchaseService::~BrowserPurchaseService() {
    // If a newer service was created before this one goes, the pointer already names the newer one
    // and must stay.
    if (g_purchases == this) g_purchases = nullptr;
}

void BrowserPurchaseService::initialise(const std::vector<ProductDefinition>& catalogue) {
    std::string lines;
    for (const ProductDefinition& product : catalogue)
        lines += product.id + "\t" + (product.kind == ProductKind::Consumable ? "consumable" : "non-consumable") + "\n";
    purchaseInitialise(lines);
}

void BrowserPurchaseService::purchase(const std::string& productId) { purchaseStart(productId); }

void BrowserPurchaseService::finish(const std::string& transactionId) { purchaseFinish(transactionId); }

std::vector<PurchaseEvent> BrowserPurchaseService::poll() {
    std::vector<PurchaseEvent> out;
    out.swap(events_);
    return out;
}

void BrowserPurchaseService::deliver(PurchaseEvent event) {
    if (g_purchases) g_purchases->events_.push_back(std::move(event));
}

void BrowserPurchaseService::initialised(const std::string& offers) {
    std::vector<ProductOffer> parsed;
    std::size_t start = 0;
    while (start < offers.size()) {
        // A last line without a newline ends at the end of the text. For "a<TAB>1", a newline and
        // "b<TAB>2", 7 characters, the first line ends at 3, the second runs from 4 to 7, and
        // start becomes 8, which ends the loop.
        const std::size_t end = std::min(offers.find('\n', start), offers.size());
        const std::string line = offers.substr(start, end - start);
        // Only the first tab splits the line, so later ones stay in the price. An empty line has
        // none and is skipped with a warning.
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos)
            logWarning("test store: the offer line \"" + line + "\" has no price; skipped");
        else
            parsed.push_back({line.substr(0, tab), line.substr(tab + 1)});
        start = end + 1;
    }
    // Sent even when no line could be used, so the listener still learns that the store has
    // answered.
    deliver(PurchaseEvent::initialised(std::move(parsed)));
}

void BrowserPurchaseService::initialisationFailed(const std::string& reason) {
    deliver(PurchaseEvent::initialisationFailed(reason));
}

void BrowserPurchaseService::completed(const std::string& productId, const std::string& transactionId,
                                       const std::string& origin) {
    // An origin other than "pending" or "restored" counts as bought.
    const PurchaseOrigin from = origin == "pending"    ? PurchaseOrigin::Pending
                                : origin == "restored" ? PurchaseOrigin::Restored
                                                       : PurchaseOrigin::Bought;
    deliver(PurchaseEvent::completed({productId, transactionId, from}));
}

void BrowserPurchaseService::failed(const std::string& productId, const std::string& failure,
                                    const std::string& reason) {
    const PurchaseFailure why = failure == "cancelled"     ? PurchaseFailure::Cancelled
                                : failure == "declined"    ? PurchaseFailure::Declined
                                : failure == "unavailable" ? PurchaseFailure::Unavailable
                                                           : PurchaseFailure::Other;
    deliver(PurchaseEvent::failed(productId, why, reason));
}

BrowserHouseAds::BrowserHouseAds(Device& device) : device_(device) { g_houseAds = this; }

BrowserHouseAds::~BrowserHouseAds() {
    if (g_houseAds == this) g_houseAds = nullptr;
}

void BrowserHouseAds::play(const HouseVideo& video) {
    adPlay(video.showing, video.placement, video.rewarded, video.seconds, video.testMode);
}

void BrowserHouseAds::videoEnded(int showing, const std::string& result) {
    if (!g_houseAds) return;
    // Opened before the result is looked at, so it covers both ended() and the warning below.
    Device::Scope scope(g_houseAds->device_);
    if (const std::optional<AdResult> known = adResultFromName(result)) {
        g_houseAds->ended(showing, *known);
        return;
    }
    logWarning("Video ads: the page reported \"" + result + "\" for showing " + std::to_string(showing) +
               ", which is no result; it is dropped");
}

}  // namespace parvanta::browser
