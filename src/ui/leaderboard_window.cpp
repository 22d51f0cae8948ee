/*
 * Runs one leaderboard request for each time the window is shown. onEnable clears the old rows,
 * registers for callbacks, sends the request and starts a timeout. onSocialEvent then passes a
 * board to show or puts a refusal into the status line, and both cancel the timeout. Hiding the
 * window cancels it too and ends the registration.
 */
#include "ui/leaderboard_window.h"

#include "platform/device.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "wire/overloaded.h"
#include "wire/realtime_codec.h"

namespace parvanta {
namespace {

RealtimeClient* realtime() { return Device::current().find<RealtimeClient>(); }

constexpr const char* kAnswerWait = "LeaderboardAnswer";

}  // namespace

void LeaderboardWindow::onEnable() {
    shown_.clear();
    if (list)
        for (const auto& row : list->children()) row->setActive(false);
    if (own) own->setActive(false);
    RealtimeClient* client = realtime();
    // The flag keeps the window from being registered twice. Registration comes before the request
    // so that the window is already a target when the answer arrives.
    if (client && !registered_) {
        client->addCallbackTarget(this);
        registered_ = true;
    }
    const bool asked = client && !client->offlineMode() && client->sendSocial(wire::ShowLeaderboard{});
    if (!asked) {
        logInfo("Leaderboard: no ready connection");
        tell(kNoServerText);
        return;
    }
    tell(kLoadingText);
    // The timeout changes only the status text. The window stays registered, so a board that comes
    // later still fills the list.
    invoke(kAnswerWait, kAnswerTimeout, [this] { tell(kSilentText); });
}

void LeaderboardWindow::onDisable() {
    cancelInvoke(kAnswerWait);
    if (RealtimeClient* client = realtime(); client && registered_) client->removeCallbackTarget(this);
    registered_ = false;
}

void LeaderboardWindow::onSocialEvent(const wire::SocialEventMessage& event) {
    const std::string_view asked = wire::kindName(wire::ClientMessage{wire::ShowLeaderboard{}});
    std::visit(Overloaded{
                   [this](const wire::Leaderboard& board) { show(board); },
                   [this, asked](const wire::SocialFailed& failure) {
                       // Refusals of other social requests arrive here as well. Only one whose op
                       // names the leaderboard request may end this wait.
                       if (failure.op != asked) return;
                       logInfo("Leaderboard refused: " + std::to_string(failure.code) + " " + failure.message);
                       cancelInvoke(kAnswerWait);
                       tell(leaderboardFailureText(failure));
                   },
                   [](const auto&) {},
               },
               event);
}

void LeaderboardWindow::show(const wire::Leaderboard& board) {
    cancelInvoke(kAnswerWait);
    if (!list) return;
    shown_ = leaderboardRows(board);
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        Element& row = rowAt(i);
        // Each child of the list must contain the three named texts, as rowAt builds them, because
        // the lookups are used directly.
        row.find(kRankName)->text = shown_[i].rank;
        row.find(kNickName)->text = shown_[i].nickName;
        row.find(kCoinsName)->text = shown_[i].coins;
        row.setActive(true);
    }
    // Rows left from a longer board are hidden and kept for reuse: with five children and three
    // entries, indexes 3 and 4 are hidden.
    for (std::size_t i = shown_.size(); i < list->children().size(); ++i) list->children()[i]->setActive(false);
    // An empty text makes tell hide the status line, which removes the loading message.
    tell(shown_.empty() ? kEmptyText : "");
    if (own) {
        own->text = ownStandingText(board);
        own->setActive(true);
    }
}

void LeaderboardWindow::tell(const std::string& text) {
    if (!status) return;
    status->text = text;
    status->setActive(!text.empty());
}

// Reuses the child at this index or adds one new row to the list. show asks for indexes in rising
// order from 0, so a new row lands at the index it was asked for.
Element& LeaderboardWindow::rowAt(std::size_t index) {
    if (index < list->children().size()) return *list->children()[index];
    Engine& eng = engine();
    Element& row = eng.create(kRowName, ElementKind::Panel, list);
    row.role = ElementRole::ListItem;
    eng.create(kRankName, ElementKind::Text, &row);
    eng.create(kNickName, ElementKind::Text, &row);
    eng.create(kCoinsName, ElementKind::Text, &row);
    return row;
}

}  // namespace parvanta
