/*
 * Shows the end of a match in one of two layouts: the winner's when the local player came first,
 * the general one otherwise. Both are described by the same Layout of element lists, so the row,
 * name and prize helpers work on either. Finished seats fill the first rows in finishing order and
 * seats still playing follow. The outcome is also told as one sentence, and localPlayerId must be
 * set beforehand for the local player to be recognised.
 */
#include "match/results_window.h"

#include "match/player_object.h"
#include "platform/log.h"

namespace parvanta {

namespace {

// A missing list and a row past its end both give null, so a layout may lack a list or have fewer
// rows than there are seats.
Element* rowElement(const std::vector<Element*>* list, std::size_t row) {
    if (!list || row >= list->size()) return nullptr;
    return (*list)[row];
}

std::string ordinal(std::size_t place) {
    static const char* const kSuffixes[] = {"st", "nd", "rd"};
    return std::to_string(place) + (place >= 1 && place <= 3 ? kSuffixes[place - 1] : "th");
}

}  // namespace

// With A and the local player finished in that order and B still playing, the text is "You
// finished 2nd. 1st: A, 2nd: You, 3rd: B". A local player found only among those still playing
// keeps "You lost."
void ResultsWindow::tellOutcome(const std::vector<std::shared_ptr<PlayerObject>>& playersFinished,
                                const std::vector<std::shared_ptr<PlayerObject>>& otherPlayers) {
    std::string outcome = "You lost.";
    std::string places;
    std::size_t place = 0;
    for (const auto* list : {&playersFinished, &otherPlayers})
        for (const auto& player : *list) {
            if (!player) continue;
            ++place;
            const bool mine = isLocal(*player);
            // The seats still playing share the places after the finished ones.
            if (mine && list == &playersFinished) outcome = place == 1 ? "You won!" : "You finished " + ordinal(place) + ".";
            places += (places.empty() ? "" : ", ") + ordinal(place) + ": " + (mine ? std::string("You") : player->name);
        }
    const std::string sentence = outcome + " " + places;
    if (outcomeText) outcomeText->text = sentence;
    if (statusLine) statusLine->text = sentence;
    for (Element* button : hiddenUnder) button->setActive(false);
}

ResultsWindow::Layout ResultsWindow::winnerLayout() const {
    return Layout{"winner", &Avatars1, &playerNames1, &PrizeText1, &positionIndicators1, nullptr};
}

ResultsWindow::Layout ResultsWindow::generalLayout() const {
    return Layout{"general", &Avatars2, &playerNames2, &PrizeText2, &positionIndicators2, &backGrndColor};
}

// Without the empty test, an unset local id would match a seat whose id is empty.
bool ResultsWindow::isLocal(const PlayerObject& player) const {
    return !localPlayerId.empty() && player.id == localPlayerId;
}

void ResultsWindow::show(Element* element, const char* what) {
    if (element)
        element->setActive(true);
    else
        logWarning(std::string("Results window has no ") + what);
}

// Returns false when the layout has no such row or the seat is null, so that the caller leaves
// that row's prize and badge alone.
bool ResultsWindow::fillRow(const Layout& layout, std::size_t row, const std::shared_ptr<PlayerObject>& player,
                              LocalMark mark) {
    Element* avatar = rowElement(layout.avatars, row);
    if (!avatar) {
        logWarning(std::string("Results window (") + layout.title + " layout) has no row " + std::to_string(row) +
                   (player ? " for " + player->id : std::string()) + "; left out");
        return false;
    }
    if (!player) {
        logWarning("Results window row " + std::to_string(row) + " has no seat; left empty");
        return false;
    }
    avatar->image = player->avatar;
    setName(layout, row, player->name);
    // The background is marked for either mark, but the name becomes "You" only with
    // BackgroundAndYou.
    if (mark != LocalMark::None && isLocal(*player)) {
        if (Element* background = rowElement(layout.backgrounds, row)) background->color = Color{1, 1, 1, 1};
        if (mark == LocalMark::BackgroundAndYou) setName(layout, row, "You");
    }
    // The row is shown last, once picture and name are in place.
    show(avatar->parent(), "row container");
    return true;
}

void ResultsWindow::setName(const Layout& layout, std::size_t row, const std::string& name) {
    if (Element* text = rowElement(layout.names, row)) text->text = name;
}

void ResultsWindow::setPrize(const Layout& layout, std::size_t row, int prize) {
    if (Element* text = rowElement(layout.prizes, row))
        text->text = std::to_string(prize);
    else
        logWarning(std::string("Results window (") + layout.title + " layout) has no prize for row " +
                   std::to_string(row));
}

// Switches the text's parent, so whatever else sits in that container goes with it.
void ResultsWindow::showPrize(const Layout& layout, std::size_t row, bool shown) {
    Element* text = rowElement(layout.prizes, row);
    if (text && text->parent()) text->parent()->setActive(shown);
}

void ResultsWindow::showPrizes(const Layout& layout, int firstPlacePrize, int secondPlacePrize) {
    setPrize(layout, 0, firstPlacePrize);
    showPrize(layout, 0, true);
    // A second prize of 0 leaves row 1's prize as it was, neither filled nor shown.
    if (secondPlacePrize > 0) {
        setPrize(layout, 1, secondPlacePrize);
        showPrize(layout, 1, true);
    }
}

void ResultsWindow::fillUnfinished(const Layout& layout, std::size_t firstRow,
                                     const std::vector<std::shared_ptr<PlayerObject>>& otherPlayers, LocalMark mark) {
    for (std::size_t j = 0; j < otherPlayers.size(); ++j) {
        // With one finished seat and three others, the others take rows 1, 2 and 3.
        const std::size_t row = firstRow + j;
        if (!fillRow(layout, row, otherPlayers[j], mark)) continue;
        // Row 1 is the second-place row, and nobody still playing has earned its prize. This
        // undoes what showPrizes did, so fillUnfinished has to run after it.
        if (row == 1) showPrize(layout, 1, false);
        // Several unfinished seats have no settled order, so their badges go; a single one keeps
        // the badge of the one place left.
        if (otherPlayers.size() > 1)
            if (Element* badge = rowElement(layout.badges, row)) badge->setActive(false);
    }
}

void ResultsWindow::show(const std::vector<std::shared_ptr<PlayerObject>>& playersFinished,
                                           const std::vector<std::shared_ptr<PlayerObject>>& otherPlayers,
                                           int firstPlacePrize, int secondPlacePrize) {
    if (localPlayerId.empty()) logWarning("Results window: local player id not set, no row is marked as his");

    const bool localWon = !playersFinished.empty() && playersFinished[0] && isLocal(*playersFinished[0]);
    tellOutcome(playersFinished, otherPlayers);

    // Nobody finished, so no prize is filled in, and the local row gets its background but keeps
    // the player's name.
    if (playersFinished.empty()) {
        const Layout layout = generalLayout();
        fillUnfinished(layout, 0, otherPlayers, LocalMark::Background);
        show(otherWindow, "general layout");
        return;
    }

    if (localWon) {
        const Layout layout = winnerLayout();
        for (std::size_t i = 0; i < playersFinished.size(); ++i) fillRow(layout, i, playersFinished[i], LocalMark::None);
        // After the loop, because fillRow has just written the player's own name there.
        setName(layout, 0, "You");
        showPrizes(layout, firstPlacePrize, secondPlacePrize);
        fillUnfinished(layout, playersFinished.size(), otherPlayers, LocalMark::None);
        show(winnerWindow, "winner layout");
        return;
    }

    const Layout layout = generalLayout();
    for (std::size_t i = 0; i < playersFinished.size(); ++i) {
        const auto& player = playersFinished[i];
        // Index 1 is second place; a local player in first place has already been handled by the
        // winner layout.
        if (i == 1 && player && isLocal(*player)) show(celebration2, "second-place celebration");
        fillRow(layout, i, player, LocalMark::BackgroundAndYou);
    }
    showPrizes(layout, firstPlacePrize, secondPlacePrize);
    fillUnfinished(layout, playersFinished.size(), otherPlayers, LocalMark::BackgroundAndYou);
    show(otherWindow, "general layout");
}

}  // namespace parvanta
