// The settings window: sounds, vibrations and reminder notifications. Each
// is stored under its "Enable..." preference as 1 when the feature is OFF and
// 0 (the default) when it is on, so a fresh install has everything on.
// Muting takes effect at once; the menu applies the stored choice again each
// time it is created. Switching reminders off cancels every pending one;
// switching them on asks the player's permission the first time (a browser
// lets a page ask only upon a tap) and schedules the reminders again.
#pragma once

#include "platform/behaviour.h"

namespace parvanta {

class SwitchToggle;

class SettingsWindowController : public Behaviour {
public:
    SettingsWindowController() { skipFrames(); }

    // Switches off each toggle whose feature is stored as off, then attaches
    // the change handlers: this first setting stores and mutes nothing.
    void awake() override;

    void soundsChanged(bool on);
    void vibrationsChanged(bool on);
    void notificationsChanged(bool on);

    SwitchToggle* Sounds = nullptr;
    SwitchToggle* Vibrations = nullptr;
    SwitchToggle* Notifications = nullptr;
};

}  // namespace parvanta
