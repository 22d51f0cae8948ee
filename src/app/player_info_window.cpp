/*
 * Builds the player-info contents as a tree of elements and hands the controller a pointer to each
 * piece it later fills, with one row per entry of kPlayerFigures.
 */
#include "app/player_info_window.h"

#include <string>

namespace parvanta {

// Callers add a suffix to this stem: GamesWon gives "GamesWonRow", "GamesWonText" and
// "GamesWonValue". The switch has no default, so a new figure needs its own case here.
const char* playerFigureElementName(PlayerFigure figure) {
    switch (figure) {
        case PlayerFigure::TotalEarnings: return "TotalEarnings";
        case PlayerFigure::CurrentMoney: return "CurrentMoney";
        case PlayerFigure::GamesWon: return "GamesWon";
        case PlayerFigure::WinRate: return "WinRate";
        case PlayerFigure::TwoPlayerWins: return "TwoPlayerWins";
        case PlayerFigure::FourPlayerWins: return "FourPlayerWins";
        case PlayerFigure::GamesPlayed: return "GamesPlayed";
    }
    return "";
}

PlayerInfoController& buildPlayerInfoContent(Engine& engine, Element& window) {
    auto& info = window.add<PlayerInfoController>();
    info.window = &window;
    info.avatar = &engine.create(kPlayerInfoAvatar, ElementKind::Image, &window);
    Element& figures = engine.create(kPlayerInfoText, ElementKind::Panel, &window);
    info.playername = &engine.create(kPlayerInfoName, ElementKind::Text, &figures);
    for (std::size_t i = 0; i < kPlayerFigureCount; ++i) {
        const PlayerFigure figure = kPlayerFigures[i];
        const std::string name = playerFigureElementName(figure);
        Element& row = engine.create(name + "Row", ElementKind::Panel, &figures);
        // Caption and value read as one line: "Games played: 12".
        Element& caption = engine.create(name + "Text", ElementKind::Text, &row);
        caption.text = std::string(playerFigureCaption(figure)) + ": ";
        // Slot i of captions and of values belongs to kPlayerFigures[i], so the order of that list
        // decides both the rows and the slots. The value element gets no text here.
        info.captions[i] = &caption;
        info.values[i] = &engine.create(name + "Value", ElementKind::Text, &row);
    }
    return info;
}

}  // namespace parvanta
