/*
 * Assembles two parts of the match screen as element trees and returns the component that drives
 * each: the results window and one seat's avatar panel. Elements are made through one helper that
 * places them under a parent and can leave them hidden. The builders then store pointers to the
 * new elements in the component's public fields, so the lists and fields are wired before the
 * caller gets the component. The two results layouts come from the same routine, which appends to
 * whatever lists it is handed and therefore needs them empty at the start.
 */
#include "match/results_window_builder.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/log.h"

namespace parvanta {

namespace {

// Each row also picks its badge from its number, so a fifth row would ask for "badge/place_5".
constexpr int kResultRows = 4;
// Rows that can carry a prize: only the first two places are paid.
constexpr int kPrizeRows = 2;
// Sizes the panel position table and the number of place sprites together. A larger value still
// compiles, with the added panels left at Vec2's default position, so extend the table with it.
constexpr int kPlaces = 4;

const Color kRowColor = Color::rgb255(46, 38, 92);
const Color kShadeColor = Color{0, 0, 0, 0.6f};

// Places count from 1 while rows count from 0: row 0 uses "badge/place_1". The result rows and the
// avatar panels share these names.
Picture placeBadge(int place) { return "badge/place_" + std::to_string(place); }

// The caller finishes the element (picture, text, colour) through the returned reference. An
// element is visible unless `active` is passed as false.
Element& make(Engine& engine, std::string name, ElementKind kind, Element& parent, Vec2 position,
              bool active = true) {
    Element& element = engine.create(std::move(name), kind, &parent);
    element.position = position;
    if (!active) element.setActive(false);
    return element;
}

// The element lists of one layout, row by row.
struct LayoutLists {
    // Borrowed pointers into the component being wired. The struct is filled by position and its
    // fields share one type, so swapping two in an initialiser compiles and puts elements in the
    // wrong list.
    std::vector<Element*>* avatars;
    std::vector<Element*>* names;
    std::vector<Element*>* prizes;
    std::vector<Element*>* badges;
    std::vector<Element*>* backgrounds;  // null: not wired
};

// One layout: a title picture and four rows. Rows and prizes stay hidden
// until the component fills them.
Element& buildLayout(Engine& engine, Element& window, const char* name, Picture banner, const LayoutLists& lists) {
    // Hidden on its own, apart from the window: opening the window shows neither layout until one
    // of them is activated too.
    Element& layout = make(engine, name, ElementKind::Panel, window, {0, 0}, false);
    make(engine, "Banner", ElementKind::Image, layout, {0, -620}).image = std::move(banner);
    for (int row = 0; row < kResultRows; ++row) {
        // Rows are 210 apart, downward from -380: row 0 at -380, row 3 at -380 + 630 = 250. With
        // the window centred at y = 960 that is 580 to 1210 on the screen.
        Element& container =
            make(engine, "Row" + std::to_string(row), ElementKind::Panel, layout,
                 {0, -380.0f + 210.0f * static_cast<float>(row)}, false);
        Element& background = make(engine, "Background", ElementKind::Image, container, {0, 0});
        background.image = "results/row";
        background.color = kRowColor;
        Element& badge = make(engine, "Place", ElementKind::Image, container, {-380, 0});
        badge.image = placeBadge(row + 1);
        Element& avatar = make(engine, "Avatar", ElementKind::Image, container, {-230, 0});
        Element& playerName = make(engine, "Name", ElementKind::Text, container, {20, 0});
        // One push per pass keeps the list index equal to the row number. The avatar must stay a
        // direct child of the container, because the component reaches the row to show through the
        // avatar's parent.
        lists.avatars->push_back(&avatar);
        lists.names->push_back(&playerName);
        lists.badges->push_back(&badge);
        // The winner layout passes null here; its rows still get a background, but the component
        // has no handle on it.
        if (lists.backgrounds) lists.backgrounds->push_back(&background);
        // The prize list ends up with two entries where the others have four, so a row number must
        // be checked against this list's own size. The prize panel is hidden inside a hidden row,
        // and both have to be activated before a prize is seen.
        if (row < kPrizeRows) {
            Element& prize = make(engine, "Prize", ElementKind::Panel, container, {320, 0}, false);
            make(engine, "Coin", ElementKind::Image, prize, {-70, 0}).image = "icon/coin";
            lists.prizes->push_back(&make(engine, "PrizeText", ElementKind::Text, prize, {30, 0}));
        }
    }
    return layout;
}

}  // namespace

ResultsWindow& buildResultsWindow(Engine& engine, Element& parent) {
    // The centre of the 1080 x 1920 screen, so the offsets of the children below are measured from
    // the middle of the screen.
    Element& window = make(engine, "GameFinishWindow", ElementKind::Panel, parent, {540, 960}, false);
    make(engine, "Shade", ElementKind::Image, window, {0, 0}).color = kShadeColor;
    ResultsWindow& script = window.add<ResultsWindow>();
    script.outcomeText = &make(engine, "Outcome", ElementKind::Text, window, {0, -840});

    // The lists are passed as addresses inside the component and are filled during the call.
    script.winnerWindow = &buildLayout(engine, window, "WinnerLayout", "results/winner_banner",
                                       {&script.Avatars1, &script.playerNames1, &script.PrizeText1,
                                        &script.positionIndicators1, nullptr});
    Element& general = buildLayout(engine, window, "GeneralLayout", "results/banner",
                                   {&script.Avatars2, &script.playerNames2, &script.PrizeText2,
                                    &script.positionIndicators2, &script.backGrndColor});
    script.otherWindow = &general;
    // Over the banner, clear of the first row's name.
    Element& celebration = make(engine, "Celebration", ElementKind::Image, general, {0, -630}, false);
    celebration.image = "results/celebration";
    script.celebration2 = &celebration;

    // Both buttons sit at 960 + 700 = 1660 on the screen, below the last row at 1210.
    Element& leave = make(engine, "FinishLeaveButton", ElementKind::Button, window, {-220, 700});
    leave.image = "button/leave";
    leave.text = "Leave";
    Element& share = make(engine, "FinishShareButton", ElementKind::Button, window, {220, 700});
    share.image = "button/share";
    share.text = "Share";
    return script;
}

PlayerAvatarController& buildAvatarPanel(Engine& engine, Element& parent, int slot) {
    // Centres of the four panels around the 1080-wide board in the middle of
    // the screen (board from y = 420 to 1500).
    static const Vec2 kPanelPositions[kPlaces] = {{200, 1640}, {200, 280}, {880, 280}, {880, 1640}};
    // A bad slot is reported but still gets a panel: slot 7 becomes "Player7", lying exactly over
    // slot 0's place.
    if (slot < 0 || slot >= kPlaces) {
        logWarning("Avatar panel for unknown slot " + std::to_string(slot) + "; laid out as slot 0");
    }
    // The range is tested again because the check above only logs; without it a bad slot would
    // read outside the table.
    const Vec2 position = kPanelPositions[slot >= 0 && slot < kPlaces ? slot : 0];

    Element& panel = make(engine, "Player" + std::to_string(slot), ElementKind::Panel, parent, position);
    PlayerAvatarController& controller = panel.add<PlayerAvatarController>();
    controller.MainObject = &panel;
    // Timer, Avatar and LeftRoom share one centre, 20 above the panel's, so move them together.
    controller.Timer = &make(engine, "Timer", ElementKind::Image, panel, {0, -20});
    controller.Timer->image = "avatar/timer_ring";
    controller.Avatar = &make(engine, "Avatar", ElementKind::Image, panel, {0, -20});
    controller.Name = &make(engine, "Name", ElementKind::Text, panel, {0, 110});
    controller.leftRoomObject = &make(engine, "LeftRoom", ElementKind::Image, panel, {0, -20}, false);
    controller.leftRoomObject->image = "avatar/left_room";
    controller.Crown = &make(engine, "Crown", ElementKind::Image, panel, {0, -130}, false);
    controller.Crown->image = "avatar/crown";
    controller.Position = &make(engine, "Position", ElementKind::Image, panel, {80, -90}, false);
    // Sprites are stored from index 0, so place 1 is at index 0 and place 4 at index 3. The
    // Position element gets no picture here.
    for (int place = 1; place <= kPlaces; ++place) controller.PositionSprites.push_back(placeBadge(place));
    controller.PlayerLeftRoomAudio = Sound{sounds::kMatchPlayerLeft};
    return controller;
}

}  // namespace parvanta
