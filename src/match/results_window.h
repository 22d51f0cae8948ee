// The match results window: the seats that brought their pawns home, in
// finishing order and with their prizes, then the seats still playing when
// the match ended for this device, with the local player's row marked. The
// winner layout is used when the local player finished first, the general
// layout for every other outcome. The window only displays: prizes have been
// paid and the buttons belong to the match controller.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/element.h"

namespace parvanta {

class PlayerObject;

class ResultsWindow : public Behaviour {
public:
    ResultsWindow() { skipFrames(); }
    // Row lists are indexed by row, row 0 at the top. An avatar image sits in
    // its row's container (its parent), which stays hidden until the row is
    // filled; a prize text sits in a prize container (its parent) that is
    // shown or hidden on its own. Prizes exist for rows 0 and 1 only.
    Element* winnerWindow = nullptr;
    Element* otherWindow = nullptr;
    std::vector<Element*> Avatars1;  // winner layout
    std::vector<Element*> Avatars2;  // general layout
    std::vector<Element*> backGrndColor;  // general layout row backgrounds
    std::vector<Element*> playerNames1;
    std::vector<Element*> playerNames2;
    std::vector<Element*> PrizeText1;
    std::vector<Element*> PrizeText2;
    std::vector<Element*> positionIndicators1;
    std::vector<Element*> positionIndicators2;
    Element* celebration2 = nullptr;  // the local player finished second
    // The outcome in words ("You won", "You finished 2nd", "You lost") with
    // every seat's place, shown and said on the status line; the match's
    // own buttons that the window hides while it is up.
    Element* outcomeText = nullptr;
    Element* statusLine = nullptr;
    std::vector<Element*> hiddenUnder;

    // The local player's id (his nick name on the multiplayer service). The
    // match controller sets it before showing the window; a row whose seat id
    // equals it is the local player's.
    std::string localPlayerId;

    // playersFinished: placed seats in finishing order; otherPlayers: seats
    // still playing; prizes in whole coins (0: no second prize). Called once
    // per match. Rows beyond those of the layout are logged and left out.
    void show(const std::vector<std::shared_ptr<PlayerObject>>& playersFinished,
                              const std::vector<std::shared_ptr<PlayerObject>>& otherPlayers, int firstPlacePrize,
                              int secondPlacePrize);

private:
    struct Layout {
        const char* title;
        const std::vector<Element*>* avatars;
        const std::vector<Element*>* names;
        const std::vector<Element*>* prizes;
        const std::vector<Element*>* badges;
        const std::vector<Element*>* backgrounds;  // null: rows are not marked
    };
    // How the local player's row stands out.
    enum class LocalMark { None, Background, BackgroundAndYou };

    Layout winnerLayout() const;
    Layout generalLayout() const;
    bool isLocal(const PlayerObject& player) const;
    void tellOutcome(const std::vector<std::shared_ptr<PlayerObject>>& playersFinished,
                     const std::vector<std::shared_ptr<PlayerObject>>& otherPlayers);

    // Fills a row with a seat and shows it; false when the layout has no such
    // row (logged).
    bool fillRow(const Layout& layout, std::size_t row, const std::shared_ptr<PlayerObject>& player, LocalMark mark);
    void setName(const Layout& layout, std::size_t row, const std::string& name);
    void setPrize(const Layout& layout, std::size_t row, int prize);
    void showPrize(const Layout& layout, std::size_t row, bool shown);
    // First prize on row 0; the second on row 1 only when there is one.
    void showPrizes(const Layout& layout, int firstPlacePrize, int secondPlacePrize);
    // Seats still playing take the rows after the finishers. With more than
    // one of them the order among them means nothing, so they get no badges;
    // one alone keeps his, he holds the last place. Second place is paid only
    // to a finisher.
    void fillUnfinished(const Layout& layout, std::size_t firstRow,
                        const std::vector<std::shared_ptr<PlayerObject>>& otherPlayers, LocalMark mark);
    static void show(Element* element, const char* what);
};

}  // namespace parvanta
