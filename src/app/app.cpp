/*
 * Readies a device to run the game: it fills in the services the device lacks, registers a builder
 * for each of three scenes under its name, then loads the first. The services go in before any
 * scene is loaded, since builders look them up; the game scene, for one, asks the device for its
 * RealtimeClient.
 */
#include "app/app.h"

#include <memory>

#include "app/game_scene.h"
#include "app/login_splash_scene.h"
#include "app/menu_scene.h"
#include "player/scene_names.h"
#include "platform/local_notifications.h"
#include "platform/offline_realtime.h"
#include "platform/reachability.h"
#include "platform/realtime.h"

namespace parvanta {

void installApp(Device& device, AppOptions options) {
    Device::Scope scope(device);
    // A platform that has its own services installs them first; whatever is
    // missing runs without a network.
    if (!device.find<RealtimeClient>()) device.install<RealtimeClient>(std::make_shared<OfflineRealtimeClient>());
    if (!device.find<Reachability>()) device.install<Reachability>(std::make_shared<HeadlessReachability>(false));
    if (!device.find<LocalNotifications>())
        device.install<LocalNotifications>(std::make_shared<HeadlessNotifications>());
    Engine& engine = device.engine();
    // Options are captured by copy, so the builder stays valid after this function's parameter is
    // gone.
    engine.registerScene(names::kLoginSplash, [options](Engine& e) { buildLoginSplashScene(e, options.menuAtOnce); });
    engine.registerScene(names::kMenuScene, buildMenuScene);
    engine.registerScene(names::kGameScene, buildGameScene);
    engine.loadScene(names::kLoginSplash);
}

}  // namespace parvanta
