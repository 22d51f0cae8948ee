// The leaderboard window: a status line (loading, or why there is nothing to
// show), the list of the top players and the player's own standing. Its
// controller asks the service each time the window opens.
#include "app/menu_builder.h"
#include "app/menu_scene.h"
#include "ui/init_menu_script.h"
#include "ui/leaderboard_window.h"

namespace parvanta::menu_build {

void buildLeaderboardWindow(Engine& engine, InitMenuScript& c) {
    namespace board = names::leaderboard;
    Element& w = window(engine, board::kWindow, "Leaderboard");
    c.WindowLeaderboard = &w;
    auto& controller = w.add<LeaderboardWindow>();
    Element& status = text(engine, w, board::kStatus, "");
    status.role = ElementRole::Status;
    controller.status = &status;
    Element& list = engine.create(board::kList, ElementKind::Panel, &w);
    list.role = ElementRole::List;
    list.label = "Top players by coins";
    controller.list = &list;
    controller.own = &hidden(text(engine, w, board::kOwn, ""));
}

}  // namespace parvanta::menu_build
