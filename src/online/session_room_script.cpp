// The computer seats' script: the dice and pauses of every computer seat of
// a match, as the room's "bt" carries them. The room's creator makes it; every
// device of the room plays the computer seats from it, so that all play the
// same match. Without network the room, and its script, exist here alone.
#include "online/bot_script.h"
#include "online/connection_lost_controller.h"
#include "online/online_session.h"
#include "online/lobby_view.h"
#include "online/online_links.h"
#include "platform/device.h"
#include "platform/log.h"
#include "online/next_table.h"

namespace parvanta {

std::string OnlineSession::generateBotMoves() {
    return generateBotScript(Device::current().random(), NextTable::current().playerTime);
}

bool OnlineSession::extractBotMoves(const std::string& data) {
    NextTable& nextTable = NextTable::current();
    std::string why;
    std::optional<BotScript> script = parseBotScript(data, nextTable.playerTime, &why);
    if (!script) {
        logWarning("The computer-move script is refused (" + why + "); the script in place stays");
        return false;
    }
    nextTable.botDiceValues = std::move(script->diceValues);
    nextTable.botDelays = std::move(script->delays);
    return true;
}

bool OnlineSession::takeRoomScript(const RoomState& room) {
    if (offline()) {
        if (extractBotMoves(generateBotMoves())) return true;
        // Without a script the computer seats would have no dice: the room
        // is left as one with an unreadable script.
        logWarning("Room " + room.name + " cannot be played without a computer-move script; this device leaves it");
    } else {
        const PropertyValue* value = room.property("bt");
        // A private table seats no computer player and needs no script.
        if (!value && NextTable::current().type == MyGameType::Private) return true;
        const std::string* script = value ? std::get_if<std::string>(value) : nullptr;
        if (script && extractBotMoves(*script)) return true;
        if (!script)
            logWarning("Room " + room.name + (value ? ": its computer-move script \"bt\" is no text"
                                                    : ": it has no computer-move script \"bt\""));
        // A script of this device's own would give its computer seats other
        // dice than every other device gives them: a different match.
        logWarning("Room " + room.name +
                   " cannot be played with the computer moves everybody else plays; this device leaves it");
    }
    if (RealtimeClient* c = client()) c->leaveRoom(false);
    if (LobbyView* lobby = lobbyScreen()) lobby->close();
    if (ConnectionLostController* lost = OnlineLinks::current().connectionLost)
        lost->showLostDialog();
    else
        logError("No connection watchdog shows the connection-lost dialog");
    return false;
}

}  // namespace parvanta
