/*
 * Builds the splash with its login front and the hidden menu canvas, then the long-lived objects
 * behind them: the online session, the connection watchdog, the reconnect window and the shared
 * game variables. Each of those four is looked up by name first and created only when missing, so
 * building this scene again does not make a second one. The start script comes last because it
 * depends on the session object.
 */
#include "app/login_splash_scene.h"

#include "app/store_object.h"

#include "player/scene_names.h"
#include "online/connection_lost_controller.h"
#include "online/next_table.h"
#include "online/online_session.h"
#include "online/score_report.h"
#include "online/start_script_controller.h"
#include "online/usage_upload.h"
#include "player/local_player.h"
#include "player/static_game_variables.h"
#include "ui/login_front.h"

namespace parvanta {

void buildLoginSplashScene(Engine& engine, bool menuAtOnce) {
    Element& splash = engine.create(names::kSplashCanvas, ElementKind::Panel);
    Element& tip = engine.create(names::kTipDisconnect, ElementKind::Text, &splash);
    tip.text = "The connection was lost and the match was abandoned.";
    // Kept hidden here; the session is given a pointer to it below.
    tip.setActive(false);
    buildLoginFront(engine, splash);
    Element& menuCanvas = engine.create(names::kMenuCanvas, ElementKind::Panel);
    menuCanvas.setActive(false);

    if (!engine.find(names::kOnlineSession)) {
        // Built inactive so that its fields are in place when it wakes.
        Element& object = engine.create(names::kOnlineSession);
        // Adding components to an inactive object puts off their waking until setActive(true), so
        // the tip and the menu wait must be set between the two calls.
        object.setActive(false);
        OnlineSession& session = object.add<OnlineSession>(NextTable::current(), LocalPlayer::current());
        session.tipDisconnect = &tip;
        // Only the browser's start asks for this; otherwise the session keeps its own default
        // wait.
        if (menuAtOnce) session.menuWait = 0;
        object.add<UsageUpload>();
        object.setActive(true);
    }
    if (!engine.find(names::kConnectionWatchdog)) {
        Element& watchdog = engine.create(names::kConnectionWatchdog);
        Element& canvas = engine.create(names::kConnectionLostCanvas, ElementKind::Panel, &watchdog);
        canvas.text = ConnectionLostController::kRoomLostText;
        canvas.role = ElementRole::Dialog;
        canvas.label = "Connection lost";
        // The dialog is hidden while the watchdog that carries its controller stays active, so the
        // controller can still run and show it.
        canvas.setActive(false);
        ConnectionLostController& controller = watchdog.add<ConnectionLostController>();
        controller.canvas = &canvas;
        Element& ok = engine.create(names::kConnectionLostOkButton, ElementKind::Button, &canvas);
        ok.text = "OK";
        // A pointer copied into the handler, so the click does not depend on a local variable of
        // this block.
        ConnectionLostController* owner = &controller;
        ok.onClick = [owner] { owner->closeLostDialog(); };
    }
    if (!engine.find(names::kReconnectWindowObject)) {
        Element& holder = engine.create(names::kReconnectWindowObject);
        Element& window = engine.create(names::kReconnectingWindow, ElementKind::Panel, &holder);
        window.text = "Reconnecting...";
        window.setActive(false);
        // The controller sits on the holder and not on the window, which begins inactive.
        holder.add<ReconnectWindowController>().window = &window;
    }
    keepStoreObject(engine);
    ScoreReport::keepOn(engine);
    if (!engine.find(StaticGameVariablesController::kObjectName)) {
        Element& container = engine.create(StaticGameVariablesController::kObjectName);
        container.add<StaticGameVariablesController>();
        // Keeps the object through the next scene load; a later build of this scene then finds it
        // by name and leaves its contents alone.
        engine.dontDestroyOnLoad(container);
    }

    // After the connection object, which it looks up when it wakes.
    Element& startScript = engine.create(names::kStartScript);
    startScript.add<StartScriptController>().menuCanvas = &menuCanvas;
}

}  // namespace parvanta
