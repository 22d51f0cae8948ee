// The browser's implementations of the platform's service interfaces: the
// data folder, the realtime transport, reachability, the background
// keep-alive, the local notifications, the house ads and the purchase
// service (the page's test store). Each is a thin layer over
// browser_bridge; the page's JavaScript calls back into them through the
// exports of web_main.cpp.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "online/network_realtime_client.h"
#include "platform/device.h"
#include "platform/house_ads.h"
#include "platform/local_notifications.h"
#include "platform/purchase_service.h"
#include "platform/reachability.h"
#include "platform/realtime_transport.h"
#include "platform/storage.h"
#include "browser_bridge.h"

namespace parvanta::browser {

// Files as the page loaded them before the core started; writes go to the
// page at once (localStorage for small files, IndexedDB with a synchronous
// journal for the rest) and to this copy, which every read is served from.
class BrowserStorage final : public Storage {
public:
    explicit BrowserStorage(std::map<std::string, Bytes> files) : files_(std::move(files)) {}

    std::string folder() const override { return "browser"; }
    bool exists(const std::string& name) const override { return files_.count(name) != 0; }
    FileContent readAtMost(const std::string& name, std::uint64_t maxBytes) const override;
    bool writeAtomic(const std::string& name, const Bytes& content) override;
    bool rename(const std::string& from, const std::string& to) override;
    bool remove(const std::string& name) override;
    bool writable() const override { return storeWritable(); }
    std::string whyNotWritable() const override {
        return writable() ? "" : "another tab of this game holds the save";
    }

private:
    std::map<std::string, Bytes> files_;
};

// The page's WebSocket; events arrive from JavaScript between frames and are
// handed over in order by poll().
class BrowserTransport final : public RealtimeTransport {
public:
    BrowserTransport();
    ~BrowserTransport() override;

    void open(const std::string& url) override;
    void send(const std::string& frame) override;
    void close() override;
    std::vector<TransportEvent> poll() override;

    // From the page.
    static void deliver(int handle, TransportEvent event);

private:
    int handle_ = 0;
    bool open_ = false;
    std::vector<TransportEvent> events_;
};

class BrowserReachability final : public Reachability {
public:
    bool isReachable() override { return online(); }
};

// The page's reminders: scheduled in the page's storage, shown through the
// service worker while the page is open, handed back when missed.
class BrowserNotifications final : public LocalNotifications {
public:
    // A browser has no channels: the channel travels with each reminder.
    void registerChannel(const NotificationChannel&) override {}
    void cancel(int id) override { reminderCancel(id); }
    void cancelAll() override { reminderCancelAll(); }
    void clearShown() override { reminderClearShown(); }
    NotificationPermission permission() const override;
    void requestPermission() override { reminderRequestPermission(); }
    std::vector<LocalNotification> takeMissed(std::int64_t nowUnixSeconds) override;

protected:
    void schedule(LocalNotification notification) override;
};

// While the page is hidden its frames stop; the page's interval timer keeps
// calling tick so the connection keeps its seat for the allowed time.
class BrowserKeepAlive final : public KeepAliveTimer {
public:
    void start(std::chrono::milliseconds interval, std::function<void()> tick) override;
    void stop() override;
    static void fire();
};

// The page's test store (web/js/test_store.js): purchases are asked of it,
// and its answers arrive from JavaScript between frames, handed over in
// order by poll().
class BrowserPurchaseService final : public PurchaseService {
public:
    BrowserPurchaseService();
    ~BrowserPurchaseService() override;

    void initialise(const std::vector<ProductDefinition>& catalogue) override;
    void purchase(const std::string& productId) override;
    void finish(const std::string& transactionId) override;
    std::vector<PurchaseEvent> poll() override;

    // From the page. `offers`: one "id<TAB>price" line per product on sale.
    static void initialised(const std::string& offers);
    static void initialisationFailed(const std::string& reason);
    // origin: "bought", "pending" or "restored".
    static void completed(const std::string& productId, const std::string& transactionId, const std::string& origin);
    // failure: "cancelled", "declined", "unavailable" or anything else.
    static void failed(const std::string& productId, const std::string& failure, const std::string& reason);

private:
    static void deliver(PurchaseEvent event);
    std::vector<PurchaseEvent> events_;
};

// The house ads, their video played by the page over the game.
class BrowserHouseAds final : public HouseAds {
public:
    explicit BrowserHouseAds(Device& device);
    ~BrowserHouseAds() override;
    // From the page: "finished", "skipped" or "failed".
    static void videoEnded(int showing, const std::string& result);

protected:
    void play(const HouseVideo& video) override;

private:
    Device& device_;
};

}  // namespace parvanta::browser
