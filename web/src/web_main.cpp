// The game in a browser page: one device with the browser's services, the
// app's scenes, and the calls the page's JavaScript drives it with.
//
// The page adds its stored files, calls parvanta_start once, then
// parvanta_frame(dt) from requestAnimationFrame; a frame leaves the element
// tree's changes for the renderer (see platform/element_mirror.h) in
// parvanta_changes. Input (taps, text, the back key, pause) and socket
// events come in between frames.
//
// These are plain C exports rather than embind bindings: embind's runtime
// was a third of the loader script and much of its start-up work, for a
// handful of calls that take numbers and UTF-8 text. A text arrives as a
// pointer into the module's memory and a byte length; the page frees it
// after the call (web/js/core.js does the copying on its side).
#include <emscripten/emscripten.h>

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
    std::map<std::string, Bytes> files;  // the data folder, until start takes it
    std::string changes;                 // the last frame's, read by the page
    // Presses not yet given to a frame. The scripts take a press as the key
    // going down between two frames, so each press needs its own frame with
    // the key down, and one with it up before the next.
    int backKeyPresses = 0;
    bool backKeyHeld = false;
    bool backKeyDownLastFrame = false;
};

Page& page() {
    static Page instance;
    return instance;
}

std::string textOf(const char* data, int size) { return size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string(); }

// Ids are uint64 in the core; element counts never come near 2^53, so a JS
// number carries them exactly.
Element* elementOf(double id) { return page().mirror.element(static_cast<std::uint64_t>(id)); }

// `serverUrl`: the realtime service (the page's own server), empty to play
// offline only.
void start(const std::string& serverUrl) {
    Page& p = page();
    if (p.device) return;
    DeviceOptions options;
    options.name = "browser";
    options.echoLog = true;
    auto loaded = std::make_shared<std::map<std::string, Bytes>>(std::move(p.files));
    p.files.clear();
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
    installApp(device, {.menuAtOnce = true});
}

int frame(double dt) {
    Page& p = page();
    p.changes.clear();
    if (!p.device) return 0;
    Engine& engine = p.device->engine();
    // A press lasts at least one frame, however short it was, and two quick
    // presses stay two: a second one waits for a frame with the key up.
    bool down = p.backKeyHeld;
    if (p.backKeyPresses > 0) {
        down = !p.backKeyDownLastFrame;
        if (down) --p.backKeyPresses;
    }
    engine.backKeyDown = down;
    p.backKeyDownLastFrame = down;
    p.device->tick(dt);
    Device::Scope scope(*p.device);
    p.mirror.collect(engine, p.changes);
    return static_cast<int>(p.changes.size());
}

bool tap(double id) {
    Element* element = elementOf(id);
    if (!element || !page().device) return false;
    Device::Scope scope(*page().device);
    return element->click();
}

void setText(double id, const std::string& text) {
    Element* element = elementOf(id);
    if (!element || element->kind() != ElementKind::InputField || !page().device) return;
    Device::Scope scope(*page().device);
    // What the page holds now; a field that changes what was typed (a digits
    // field) is then sent its own text back.
    if (element->edit(text)) page().mirror.acknowledgeText(static_cast<std::uint64_t>(id), text);
}

void setPaused(bool paused) {
    if (!page().device) return;
    Device::Scope scope(*page().device);
    page().device->engine().setPaused(paused);
}

void keepAliveTick() {
    if (!page().device) return;
    Device::Scope scope(*page().device);
    BrowserKeepAlive::fire();
}

}  // namespace
}  // namespace parvanta::browser

using namespace parvanta::browser;

// clang-format off
extern "C" {

// One file of the data folder, before start: name -> bytes.
EMSCRIPTEN_KEEPALIVE void parvanta_add_file(const char* name, int nameSize, const std::uint8_t* data, int size) {
    page().files[textOf(name, nameSize)] = parvanta::Bytes(data, data + (size > 0 ? size : 0));
}
EMSCRIPTEN_KEEPALIVE void parvanta_start(const char* url, int size) { start(textOf(url, size)); }
// The frame's changes: their byte length here, the text at parvanta_changes.
EMSCRIPTEN_KEEPALIVE int parvanta_frame(double dt) { return frame(dt); }
EMSCRIPTEN_KEEPALIVE const char* parvanta_changes() { return page().changes.data(); }
EMSCRIPTEN_KEEPALIVE int parvanta_tap(double id) { return tap(id) ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE void parvanta_set_text(double id, const char* text, int size) { setText(id, textOf(text, size)); }
EMSCRIPTEN_KEEPALIVE void parvanta_back_key(int down) {
    Page& p = page();
    // A key held down repeats its keydown; only the first is a press.
    if (down && !p.backKeyHeld) ++p.backKeyPresses;
    p.backKeyHeld = down != 0;
}
EMSCRIPTEN_KEEPALIVE void parvanta_set_paused(int paused) { setPaused(paused != 0); }

EMSCRIPTEN_KEEPALIVE void parvanta_socket_opened(int handle) {
    BrowserTransport::deliver(handle, {parvanta::TransportEvent::Kind::Opened, {}});
}
EMSCRIPTEN_KEEPALIVE void parvanta_socket_message(int handle, const char* text, int size) {
    BrowserTransport::deliver(handle, {parvanta::TransportEvent::Kind::Message, textOf(text, size)});
}
EMSCRIPTEN_KEEPALIVE void parvanta_socket_closed(int handle, const char* reason, int size) {
    BrowserTransport::deliver(handle, {parvanta::TransportEvent::Kind::Closed, textOf(reason, size)});
}
EMSCRIPTEN_KEEPALIVE void parvanta_keep_alive_tick() { keepAliveTick(); }

EMSCRIPTEN_KEEPALIVE void parvanta_purchase_initialised(const char* offers, int size) {
    BrowserPurchaseService::initialised(textOf(offers, size));
}
EMSCRIPTEN_KEEPALIVE void parvanta_purchase_initialisation_failed(const char* reason, int size) {
    BrowserPurchaseService::initialisationFailed(textOf(reason, size));
}
EMSCRIPTEN_KEEPALIVE void parvanta_purchase_completed(const char* productId, int productIdSize, const char* transactionId,
                                                      int transactionIdSize, const char* origin, int originSize) {
    BrowserPurchaseService::completed(textOf(productId, productIdSize), textOf(transactionId, transactionIdSize),
                                      textOf(origin, originSize));
}
EMSCRIPTEN_KEEPALIVE void parvanta_purchase_failed(const char* productId, int productIdSize, const char* failure,
                                                   int failureSize, const char* reason, int reasonSize) {
    BrowserPurchaseService::failed(textOf(productId, productIdSize), textOf(failure, failureSize),
                                   textOf(reason, reasonSize));
}
EMSCRIPTEN_KEEPALIVE void parvanta_ad_ended(int showing, const char* result, int size) {
    BrowserHouseAds::videoEnded(showing, textOf(result, size));
}

}  // extern "C"
// clang-format on
