/*
 * Passes calls from C++ to the page's JavaScript and brings the answers back. Each wrapper in the
 * namespace turns strings into pointers and calls its EM_JS function, whose JavaScript body
 * rebuilds the values and forwards them to Module.platform. Yes-or-no answers return as 1 or 0 and
 * become bool again in the wrapper. Nothing is remembered here between calls, and strings given by
 * c_str() are read up to their first NUL.
 */
#include "browser_bridge.h"

#include <emscripten.h>
#include <cstdlib>

// Each call hands its arguments to the platform object that web/js/platform.js
// puts on the module before the core starts.
// clang-format off
EM_JS(void, parvanta_socket_open, (int handle, const char* url), {
    Module.platform.socketOpen(handle, UTF8ToString(url));
});
// UTF8ToString stops after length bytes or at the first NUL, whichever comes first, so a frame has
// to be UTF-8 text with no zero byte in it.
EM_JS(void, parvanta_socket_send, (int handle, const char* frame, int length), {
    Module.platform.socketSend(handle, UTF8ToString(frame, length));
});
EM_JS(void, parvanta_socket_close, (int handle), {
    Module.platform.socketClose(handle);
});
// slice copies the bytes out of the module's memory, so the page may keep them after this call
// returns; a view would change as soon as C++ reused that memory.
EM_JS(int, parvanta_store_write, (const char* name, const uint8_t* data, int size), {
    return Module.platform.storeWrite(UTF8ToString(name), HEAPU8.slice(data, data + size)) ? 1 : 0;
});
EM_JS(int, parvanta_store_remove, (const char* name), {
    return Module.platform.storeRemove(UTF8ToString(name)) ? 1 : 0;
});
// Reads a property rather than calling a function: a writer that is missing or null gives 0.
EM_JS(int, parvanta_store_writable, (), {
    return Module.platform.writer ? 1 : 0;
});
EM_JS(int, parvanta_online, (), {
    return Module.platform.online() ? 1 : 0;
});
EM_JS(void, parvanta_purchase_initialise, (const char* catalogue), {
    Module.platform.purchaseInitialise(UTF8ToString(catalogue));
});
EM_JS(void, parvanta_purchase_start, (const char* productId), {
    Module.platform.purchaseStart(UTF8ToString(productId));
});
EM_JS(void, parvanta_purchase_finish, (const char* transactionId), {
    Module.platform.purchaseFinish(UTF8ToString(transactionId));
});
// The two flags cross as numbers, and !== 0 makes real JavaScript booleans of them again.
EM_JS(void, parvanta_ad_play, (int showing, const char* placement, int rewarded, double seconds, int testMode), {
    Module.platform.adPlay(showing, UTF8ToString(placement), rewarded !== 0, seconds, testMode !== 0);
});
EM_JS(void, parvanta_keepalive_start, (int intervalMs), {
    Module.platform.keepAliveStart(intervalMs);
});
EM_JS(void, parvanta_keepalive_stop, (), {
    Module.platform.keepAliveStop();
});
EM_JS(void, parvanta_reminder_schedule, (const char* json), {
    Module.platform.reminders.schedule(UTF8ToString(json));
});
EM_JS(void, parvanta_reminder_cancel, (int id), {
    Module.platform.reminders.cancel(id);
});
EM_JS(void, parvanta_reminder_cancel_all, (), {
    Module.platform.reminders.cancelAll();
});
EM_JS(void, parvanta_reminder_clear_shown, (), {
    Module.platform.reminders.clearShown();
});
// The page's number goes through unchanged, so it has to keep to the codes listed in
// browser_bridge.h.
EM_JS(int, parvanta_reminder_permission, (), {
    return Module.platform.reminders.permission();
});
EM_JS(void, parvanta_reminder_request_permission, (), {
    Module.platform.reminders.requestPermission();
});
// The answer is a NUL-terminated copy in the module's memory, freed by the
// caller.
EM_JS(char*, parvanta_reminder_take_missed, (double nowUnixSeconds), {
    var text = Module.platform.reminders.takeMissed(nowUnixSeconds);
    var size = lengthBytesUTF8(text) + 1;
    var copy = _malloc(size);
    stringToUTF8(text, copy, size);
    return copy;
});
// clang-format on

namespace parvanta::browser {

void socketOpen(int handle, const std::string& url) { parvanta_socket_open(handle, url.c_str()); }
void socketSend(int handle, const std::string& frame) {
    parvanta_socket_send(handle, frame.data(), static_cast<int>(frame.size()));
}
void socketClose(int handle) { parvanta_socket_close(handle); }
// Empty content may come with a null data pointer; with size 0 the slice is then simply an empty
// array.
bool storeWrite(const std::string& name, const std::uint8_t* data, std::size_t size) {
    return parvanta_store_write(name.c_str(), data, static_cast<int>(size)) != 0;
}
bool storeRemove(const std::string& name) { return parvanta_store_remove(name.c_str()) != 0; }
bool storeWritable() { return parvanta_store_writable() != 0; }
bool online() { return parvanta_online() != 0; }
void purchaseInitialise(const std::string& catalogue) { parvanta_purchase_initialise(catalogue.c_str()); }
void purchaseStart(const std::string& productId) { parvanta_purchase_start(productId.c_str()); }
void purchaseFinish(const std::string& transactionId) { parvanta_purchase_finish(transactionId.c_str()); }
void adPlay(int showing, const std::string& placement, bool rewarded, double seconds, bool testMode) {
    parvanta_ad_play(showing, placement.c_str(), rewarded ? 1 : 0, seconds, testMode ? 1 : 0);
}
void reminderSchedule(const std::string& json) { parvanta_reminder_schedule(json.c_str()); }
void reminderCancel(int id) { parvanta_reminder_cancel(id); }
void reminderCancelAll() { parvanta_reminder_cancel_all(); }
void reminderClearShown() { parvanta_reminder_clear_shown(); }
int reminderPermission() { return parvanta_reminder_permission(); }
void reminderRequestPermission() { parvanta_reminder_request_permission(); }
// The text must be copied into the string before the buffer is freed. The buffer comes from the
// module's own _malloc, which is why std::free is its match, and a null pointer gives an empty
// string. The time travels as a double because that is a plain JavaScript number, exact for whole
// seconds up to 2^53.
std::string reminderTakeMissed(double nowUnixSeconds) {
    char* copy = parvanta_reminder_take_missed(nowUnixSeconds);
    std::string text = copy ? copy : "";
    std::free(copy);
    return text;
}
void keepAliveStart(int intervalMs) { parvanta_keepalive_start(intervalMs); }
void keepAliveStop() { parvanta_keepalive_stop(); }

}  // namespace parvanta::browser
