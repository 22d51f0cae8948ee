/*
 * Connects three toggles to stored preferences. On creation the stored choices are put into the
 * toggles and the handlers attached; after that each change is stored first and then acted on, by
 * setting the volume or by cancelling or scheduling reminders.
 */
#include "ui/settings_window_controller.h"

#include <string>

#include "platform/device.h"
#include "platform/log.h"
#include "player/local_player.h"
#include "player/static_strings.h"
#include "player/ticks.h"
#include "ui/audio_volume.h"
#include "ui/fortune_wheel_clock.h"
#include "ui/fortune_wheel_sectors.h"
#include "ui/reminders.h"
#include "ui/switch_toggle.h"

namespace parvanta {
namespace {

// The stored value is inverted: on gives 0, off gives 1.
void storeOff(std::string_view key, bool on) { Device::current().prefs().setInt(std::string(key), on ? 0 : 1); }

}  // namespace

void SettingsWindowController::awake() {
    const Prefs& prefs = Device::current().prefs();
    struct Setting {
        SwitchToggle* toggle;
        std::string_view key;
        void (SettingsWindowController::*changed)(bool);
    };
    const Setting settings[] = {
        {Sounds, StaticStrings::SoundsKey, &SettingsWindowController::soundsChanged},
        {Vibrations, StaticStrings::VibrationsKey, &SettingsWindowController::vibrationsChanged},
        {Notifications, StaticStrings::NotificationsKey, &SettingsWindowController::notificationsChanged},
    };
    for (const Setting& setting : settings) {
        if (!setting.toggle) {
            logError("Settings window: the toggle for " + std::string(setting.key) + " is missing");
            continue;
        }
        if (prefs.getInt(std::string(setting.key)) == 1) setting.toggle->setIsOn(false);
        // The member pointer is copied into the listener because the settings table is a local
        // that ends with this method.
        setting.toggle->addListener([this, changed = setting.changed](bool on) { (this->*changed)(on); });
    }
}

void SettingsWindowController::soundsChanged(bool on) {
    storeOff(StaticStrings::SoundsKey, on);
    setAudioVolume(engine(), on ? 1.0f : 0.0f);
}

void SettingsWindowController::vibrationsChanged(bool on) { storeOff(StaticStrings::VibrationsKey, on); }

void SettingsWindowController::notificationsChanged(bool on) {
    // Must come before the scheduling below: the schedule methods read this preference and send
    // nothing while it says off.
    storeOff(StaticStrings::NotificationsKey, on);
    Reminders reminders = Reminders::ofCurrentDevice();
    if (!on) {
        // A player who switches reminders off expects none to come, not
        // only none to be added.
        logInfo("Clear notifications!");
        reminders.cancelAll();
        return;
    }
    // A tap is the one moment a browser lets a page ask.
    reminders.askPermissionIfNotAsked();
    reminders.scheduleComeBack();
    FreeSpinClock clock(LocalPlayer::current().record, Device::current().prefs(),
                        WheelDesign::kFreeSpinIntervalSeconds * kTicksPerSecond);
    // The free spin's reminder is due when the rest of its interval has run out. With nothing
    // remaining the spin is ready already and no reminder is scheduled.
    if (const std::int64_t remaining = clock.remainingTicks(); remaining > 0) reminders.scheduleFreeSpinReady(remaining);
}

}  // namespace parvanta
