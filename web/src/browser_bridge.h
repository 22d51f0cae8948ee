// The calls from C++ into the page's JavaScript (web/js/platform.js): every
// browser service the core uses goes through one of these, so the C++ side
// of the browser platform has no other JavaScript in it.
#pragma once

#include <cstdint>
#include <string>

namespace parvanta::browser {

// WebSocket, one per handle.
void socketOpen(int handle, const std::string& url);
void socketSend(int handle, const std::string& frame);
void socketClose(int handle);

// The data folder: small files in localStorage, the rest in IndexedDB.
// Returns false when this page may not write (another tab holds the lock).
bool storeWrite(const std::string& name, const std::uint8_t* data, std::size_t size);
bool storeRemove(const std::string& name);
// False when another tab held the page's Web Lock as this page loaded.
bool storeWritable();

bool online();
// The test store: the catalogue as "id<TAB>consumable|non-consumable" lines.
void purchaseInitialise(const std::string& catalogue);
void purchaseStart(const std::string& productId);
void purchaseFinish(const std::string& transactionId);
// The house ads' video over the page (web/js/house_ads.js); the page calls
// adEnded with the showing and how it ended.
void adPlay(int showing, const std::string& placement, bool rewarded, double seconds, bool testMode);
// The page's reminders (web/js/reminders.js); a reminder travels as JSON.
void reminderSchedule(const std::string& json);
void reminderCancel(int id);
void reminderCancelAll();
void reminderClearShown();
int reminderPermission();  // 0 not asked, 1 granted, 2 denied
void reminderRequestPermission();
std::string reminderTakeMissed(double nowUnixSeconds);
void keepAliveStart(int intervalMs);
void keepAliveStop();

}  // namespace parvanta::browser
