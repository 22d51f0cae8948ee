/*
 * Handles a missing network: it starts the login when the device is offline at start-up, tells
 * callers what blocks online play, and shows or closes the lost-connection dialog. A second
 * controller publishes the reconnecting window. Both survive scene changes and are reached through
 * OnlineLinks, where each withdraws its own entry when it goes.
 */
#include "online/connection_lost_controller.h"
#include "online/online_links.h"

#include "online/online_session.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/reachability.h"
#include "online/next_table.h"

namespace parvanta {

void ConnectionLostController::awake() {
    OnlineLinks::current().connectionLost = this;
    // Kept from the moment it exists: a scene change may come before start.
    engine().dontDestroyOnLoad(element());
}

void ConnectionLostController::start() {
    if (!isConnected()) showDialog();
}

void ConnectionLostController::onDestroy() {
    // Cleared only while it still points here, so a controller registered later keeps its link.
    if (OnlineLinks::current().connectionLost == this) OnlineLinks::current().connectionLost = nullptr;
}

bool ConnectionLostController::isConnected() const { return deviceIsReachable(); }

ConnectionLostController::OnlineBlock ConnectionLostController::onlineBlock() const {
    // The network is tested first, so an offline device reports NoNetwork even if the service is
    // lost too. Without a session the answer is None.
    if (!isConnected()) return OnlineBlock::NoNetwork;
    const OnlineSession* session = OnlineLinks::current().session;
    return session && session->serviceLost() ? OnlineBlock::ServiceLost : OnlineBlock::None;
}

// Opens no dialog itself; it starts the login on the current session.
void ConnectionLostController::showDialog() {
    OnlineSession* connection = OnlineLinks::current().session;
    if (!connection) {
        logError("Connection watchdog: no network and no connection object; nobody can log in");
        return;
    }
    logInfo("Connection watchdog: no network at start-up; the login runs offline");
    connection->login();
}

void ConnectionLostController::destroy() {
    // Should onDestroy run again later, it finds the link already cleared and changes nothing.
    onDestroy();  // nobody may ask a watchdog that is going
    engine().destroy(element());
}

// Reloads the active scene rather than quitting; this controller's element is kept across the
// load.
void ConnectionLostController::closeApp() { engine().loadScene(engine().activeScene()); }

void ConnectionLostController::showLostDialog(const char* message) {
    if (!canvas) {
        logError("Connection watchdog: it has no dialog to show");
        return;
    }
    canvas->text = message;
    canvas->setActive(true);
}

void ConnectionLostController::closeLostDialog() {
    if (canvas) canvas->setActive(false);
}

void ReconnectWindowController::awake() { engine().dontDestroyOnLoad(element()); }

void ReconnectWindowController::start() { OnlineLinks::current().reconnectingWindow = window; }

void ReconnectWindowController::onDestroy() {
    Element*& link = OnlineLinks::current().reconnectingWindow;
    // Compared by window, so a link since set to another window stays.
    if (link == window) link = nullptr;
}

void ReconnectWindowController::destroy() {
    onDestroy();
    engine().destroy(element());
}

}  // namespace parvanta
