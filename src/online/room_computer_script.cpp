#include "online/room_computer_script.h"

#include <optional>

#include "online/bot_script.h"
#include "platform/log.h"

namespace parvanta {

std::string RoomComputerScript::generate() { return generateBotScript(random_, table_.playerTime); }

bool RoomComputerScript::install(const std::string& text) {
    std::string why;
    std::optional<BotScript> script = parseBotScript(text, table_.playerTime, &why);
    if (!script) {
        logWarning("The computer-move script is refused (" + why + "); the script in place stays");
        return false;
    }
    table_.botDiceValues = std::move(script->diceValues);
    table_.botDelays = std::move(script->delays);
    return true;
}

bool RoomComputerScript::takeFrom(const RoomState& room, bool offline) {
    if (offline) {
        if (install(generate())) return true;
        // Without a script the computer seats would have no dice: the room
        // is left as one with an unreadable script.
        logWarning("Room " + room.name + " cannot be played without a computer-move script; this device leaves it");
        return false;
    }
    const PropertyValue* value = room.property("bt");
    // A private table seats no computer player and needs no script.
    if (!value && table_.type == MyGameType::Private) return true;
    const std::string* script = value ? std::get_if<std::string>(value) : nullptr;
    if (script && install(*script)) return true;
    if (!script)
        logWarning("Room " + room.name + (value ? ": its computer-move script \"bt\" is no text"
                                                : ": it has no computer-move script \"bt\""));
    logWarning("Room " + room.name +
               " cannot be played with the computer moves everybody else plays; this device leaves it");
    return false;
}

}  // namespace parvanta
