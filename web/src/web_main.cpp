// The game in a browser page: one device with the browser's services, the
// app's scenes, and the exports the page's JavaScript drives it with.
//
// The page calls start() once its stored files are loaded, then frame(dt)
// from requestAnimationFrame; frame returns the element tree's changes for
// the renderer (see platform/element_mirror.h). Input (taps, text, the back
// key, pause) and socket events come in between frames.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <map>
#include <memory>
#include <string>

#include "app/app.h"
#include "browser_services.h"
#include "online/network_realtime_client.h"
#include "platform/device.h"
#include "platform/element_mirror.h"
#include "platform/log.h"

namespace parvanta::browser {
namespace {

struct Page {
    std::unique_ptr<Device> device;
    ElementMirror mirror;
    bool backKeyPressed = false;
    bool backKeyHeld = false;
};

Page& page() {
    static Page instance;
    return instance;
}

std::map<std::string, Bytes> filesFrom(const emscripten::val& files) {
    std::map<std::string, Bytes> out;
    const emscripten::val names = emscripten::val::global("Object").call<emscripten::val>("keys", files);
    const int count = names["length"].as<int>();
    for (int i = 0; i < count; ++i) {
        const std::string name = names[i].as<std::string>();
        out[name] = emscripten::convertJSArrayToNumberVector<std::uint8_t>(files[name]);
    }
    return out;
}

// `files`: name -> Uint8Array of the data folder; `serverUrl`: the realtime
// service (the page's own server), empty to play offline only.
void start(emscripten::val files, std::string serverUrl) {
    Page& p = page();
    if (p.device) return;
    DeviceOptions options;
    options.name = "browser";
    options.echoLog = true;
    auto loaded = std::make_shared<std::map<std::string, Bytes>>(filesFrom(files));
    options.makeStorage = [loaded] { return std::make_unique<BrowserStorage>(std::move(*loaded)); };
    p.device = std::make_unique<Device>(std::move(options));
    Device& device = *p.device;
    if (!serverUrl.empty()) {
        device.install<RealtimeClient>(std::make_shared<NetworkRealtimeClient>(
            std::make_shared<BrowserTransport>(), serverUrl, std::make_shared<BrowserKeepAlive>()));
        device.install<Reachability>(std::make_shared<BrowserReachability>());
    }
    device.install<PurchaseService>(std::make_shared<BrowserPurchaseService>());
    device.install<VideoAds>(std::make_shared<BrowserHouseAds>(device));
    device.install<LocalNotifications>(std::make_shared<BrowserNotifications>());
    installApp(device);
}

std::string frame(double dt) {
    Page& p = page();
    std::string changes;
    if (!p.device) return changes;
    Engine& engine = p.device->engine();
    // A press lasts at least one frame, however short it was.
    engine.backKeyDown = p.backKeyHeld || p.backKeyPressed;
    p.backKeyPressed = false;
    p.device->tick(dt);
    Device::Scope scope(*p.device);
    p.mirror.collect(engine, changes);
    return changes;
}

// Ids are uint64 in the core; element counts never come near 2^53, so a JS
// number carries them exactly.
Element* elementOf(double id) { return page().mirror.element(static_cast<std::uint64_t>(id)); }

bool tap(double id) {
    Element* element = elementOf(id);
    if (!element || !page().device) return false;
    Device::Scope scope(*page().device);
    return element->click();
}

void setText(double id, std::string text) {
    Element* element = elementOf(id);
    if (!element || element->kind() != ElementKind::InputField || !page().device) return;
    Device::Scope scope(*page().device);
    // What the page holds now; a field that changes what was typed (a digits
    // field) is then sent its own text back.
    if (element->edit(text)) page().mirror.acknowledgeText(static_cast<std::uint64_t>(id), text);
}

void backKey(bool down) {
    Page& p = page();
    if (down) p.backKeyPressed = true;
    p.backKeyHeld = down;
}

void setPaused(bool paused) {
    if (!page().device) return;
    Device::Scope scope(*page().device);
    page().device->engine().setPaused(paused);
}

void socketOpened(int handle) { BrowserTransport::deliver(handle, {TransportEvent::Kind::Opened, {}}); }
void socketMessage(int handle, std::string text) {
    BrowserTransport::deliver(handle, {TransportEvent::Kind::Message, std::move(text)});
}
void socketClosed(int handle, std::string reason) {
    BrowserTransport::deliver(handle, {TransportEvent::Kind::Closed, std::move(reason)});
}


void purchaseInitialised(std::string offers) { BrowserPurchaseService::initialised(offers); }
void purchaseInitialisationFailed(std::string reason) { BrowserPurchaseService::initialisationFailed(reason); }
void purchaseCompleted(std::string productId, std::string transactionId, std::string origin) {
    BrowserPurchaseService::completed(productId, transactionId, origin);
}
void purchaseFailed(std::string productId, std::string failure, std::string reason) {
    BrowserPurchaseService::failed(productId, failure, reason);
}
void adEnded(int showing, std::string result) { BrowserHouseAds::videoEnded(showing, result); }

void keepAliveTick() {
    if (!page().device) return;
    Device::Scope scope(*page().device);
    BrowserKeepAlive::fire();
}

}  // namespace
}  // namespace parvanta::browser

EMSCRIPTEN_BINDINGS(parvanta) {
    using namespace parvanta::browser;
    emscripten::function("start", &start);
    emscripten::function("frame", &frame);
    emscripten::function("tap", &tap);
    emscripten::function("setText", &setText);
    emscripten::function("backKey", &backKey);
    emscripten::function("setPaused", &setPaused);
    emscripten::function("socketOpened", &socketOpened);
    emscripten::function("socketMessage", &socketMessage);
    emscripten::function("socketClosed", &socketClosed);
    emscripten::function("keepAliveTick", &keepAliveTick);
    emscripten::function("purchaseInitialised", &purchaseInitialised);
    emscripten::function("purchaseInitialisationFailed", &purchaseInitialisationFailed);
    emscripten::function("purchaseCompleted", &purchaseCompleted);
    emscripten::function("purchaseFailed", &purchaseFailed);
    emscripten::function("adEnded", &adEnded);
}
