#include "online/online_session.h"

#include "online/lobby_view.h"
#include "online/online_links.h"
#include "wire/match_codes.h"
#include "platform/device.h"
#include "platform/log.h"
#include "player/scene_names.h"
#include "player/static_game_variables.h"
#include "player/static_strings.h"

namespace parvanta {

OnlineSession::OnlineSession(NextTable& table, LocalPlayer& me)
    : table_(table),
      me_(me),
      inbox_(Device::current().state<MatchInbox>()),
      roomScript_(table, Device::current().random()),
      matchmaker_({*this, table, requests_, roomScript_, Device::current().random(), inbox_, me.record,
                   [] { return Device::current().find<RealtimeClient>(); },
                   [this] { return isInLobby && isInMaster; }, [this] { return lobbyScreen(); },
                   // A match against the computer needs no service.
                   [this] { showReconnecting(false); }}),
      social_(table, {[this] {
                          return SocialClient::Identity{guest.playerId, me_.shownName, !guest.identitySecret.empty()};
                      },
                      [this] { return inScene(names::kGameScene); }}) {}

// --- lifecycle

void OnlineSession::awake() {
    Device& device = Device::current();
    OnlineLinks::current().session = this;
    me_.identity = this;
    if (RealtimeClient* c = client()) {
        c->addCallbackTarget(this);
        c->addCallbackTarget(&social_);
        registered_ = true;
    }
    engine().dontDestroyOnLoad(element());
    const std::string disconnectKey(PreferenceKeys::GameSceneDisconnect);
    const bool lostMatch = device.prefs().getInt(disconnectKey) == 1;
    if (lostMatch) device.prefs().setInt(disconnectKey, 0);
    tellsOfLostMatch_ = lostMatch;
    if (tipDisconnect) tipDisconnect->setActive(lostMatch);
}

void OnlineSession::start() {
    if (RealtimeClient* c = client()) c->setKeepAliveInBackground(StaticStrings::longKeepAliveSeconds);
    if (const StaticGameVariablesController* pictures = StaticGameVariablesController::find()) {
        matchmaker_.setComputerPictures(pictures->proAvatars, pictures->computerAvatar);
    } else {
        logWarning("OnlineSession: no StaticGameVariablesContainer; opponents are shown without pictures");
    }
}

void OnlineSession::update(double) {
    // The realtime client has no thread of its own: this is where its
    // callbacks reach the game. (The chat client, once there is one, is
    // serviced here too.)
    if (RealtimeClient* c = client()) c->service();
}

double OnlineSession::nextWakeIn() const {
    const RealtimeClient* c = Device::current().find<RealtimeClient>();
    return c && c->hasPendingCallbacks() ? 0.0 : kNever;
}

void OnlineSession::onApplicationPause(bool paused) {
    // Whatever is queued must leave before the operating system freezes us,
    // and what queued up while frozen must leave at once on resume.
    if (RealtimeClient* c = client()) {
        c->setPaused(paused);
        c->sendOutgoingCommands();
    }
    // Back in the foreground, a lost service is asked again at once.
    if (!paused) reconnectNow();
}

void OnlineSession::onDestroy() {
    if (registered_) {
        if (RealtimeClient* c = Device::current().find<RealtimeClient>()) {
            c->removeCallbackTarget(&social_);
            c->removeCallbackTarget(this);
        }
        registered_ = false;
    }
    if (OnlineLinks::current().session == this) OnlineLinks::current().session = nullptr;
    if (me_.identity == this) me_.identity = nullptr;
}

void OnlineSession::destroy() {
    onDestroy();  // stop hearing the service now, not at the end of the frame
    cancelAllInvokes();
    engine().destroy(element());
}

// --- helpers

RealtimeClient* OnlineSession::client() const {
    RealtimeClient* c = Device::current().find<RealtimeClient>();
    if (!c) logError("OnlineSession: the device has no realtime client");
    return c;
}

bool OnlineSession::offline() const {
    const RealtimeClient* c = Device::current().find<RealtimeClient>();
    return c && c->offlineMode();
}

bool OnlineSession::inScene(const char* name) const { return engine().activeScene() == name; }

LobbyView* OnlineSession::lobbyScreen() const { return OnlineLinks::current().lobby; }

// --- connection-level match messages

void OnlineSession::onEvent(const RealtimeEvent& event) {
    if (inbox_.keep(event)) return;  // the match, once set up, takes it
    switch (event.code) {
        case code(RoomEventCode::StartWithBots): {
            const RealtimeClient* c = client();
            if (c && event.senderActor != c->localActorNumber()) matchmaker_.loadBots();
            return;
        }
        case code(RoomEventCode::BeginPrivateGame):
        case code(RoomEventCode::StartGame):
            matchmaker_.loadGameScene();
            return;
        case code(RoomEventCode::ReadyToPlay): {
            const auto* value = std::get_if<std::int32_t>(&event.payload);
            if (!value) {
                logWarning("ReadyToPlay without an integer payload from actor " + std::to_string(event.senderActor) +
                           " is ignored");
                return;
            }
            // Only the master sends a mode; everybody else sends 10.
            if (*value >= 0 && *value <= 2) {
                table_.mode = static_cast<MyGameMode>(*value);
                table_.masterModeKnown = true;
            }
            if (modeLocksHome(table_.mode))
                if (HomeLocks* match = table_.followedMatch()) match->lockHomes();
            table_.readyPlayersCount += 1;
            return;
        }
        default:
            return;  // the match scene's handlers take the rest
    }
}

}  // namespace parvanta
