/*
 * Assembles the match screen as a tree of elements and connects its controllers by plain pointers.
 * The board and its squares come first, then the rules controller, the four slots, the pawns that
 * refer to all of these, and last the match controller with its windows and buttons. Lists are
 * filled in slot order throughout, so one index means the same seat everywhere, and slot 0 is the
 * local player. Clicks go from the buttons into the pawn, match or standings objects, through
 * handlers that hold references to them.
 */
#include "app/game_scene.h"
#include "app/match_windows.h"
#include "app/chat_window_builder.h"

#include <string>

#include "player/scene_names.h"
#include "match/match_banner.h"
#include "match/match_controller.h"
#include "match/player_avatar_controller.h"
#include "match/results_window_builder.h"
#include "match/update_player_timer.h"
#include "online/game_init_script.h"
#include "online/next_table.h"
#include "platform/device.h"
#include "player/local_player.h"
#include "rules/board_layout.h"
#include "match/game_dice_controller.h"
#include "match/ludo_game_controller.h"
#include "match/ludo_path_object_controller.h"
#include "match/ludo_pawn_controller.h"

namespace parvanta {
namespace {

// Screen units of a 1080 x 1920 portrait screen; the board (750 board units)
// is drawn scaled into the middle.
constexpr float kScreenWidth = 1080;
// The scaled board is 1050 units wide, which leaves (1080 - 1050) / 2 = 15 at each side and (1920
// - 1050) / 2 = 435 above and below. A change of scale needs a new origin to stay centred.
constexpr Vec2 kBoardOrigin{15, 435};
constexpr float kBoardScale = 1050.0f / 750.0f;

// Where each slot's dice, timer and avatar panel sit: slots 0 and 3 below the
// board, 1 and 2 above it (slot 0 bottom left, then clockwise).
Vec2 slotCorner(int slot) {
    // Two tests pick one of four corners: slot 2 is neither left nor bottom, so it gets x = 1080 -
    // 140 = 940 and y = 280.
    const bool left = slot == 0 || slot == 1;
    const bool bottom = slot == 0 || slot == 3;
    return Vec2{left ? 140.0f : kScreenWidth - 140.0f, bottom ? 1640.0f : 280.0f};
}

// Position is given in the parent's units: a child of the board uses board units and is scaled
// with it, a child of the canvas uses screen units.
Element& makeChild(Engine& engine, Element& parent, const std::string& name, ElementKind kind, Vec2 position = {}, bool active = true) {
    Element& e = engine.create(name, kind, &parent);
    e.position = position;
    e.setActive(active);
    return e;
}

// What buildSlot hands back for one seat. The pointers do not own their elements; the scene
// builder passes them on to the pawns, the match controller and the results window.
struct SlotParts {
    Element* dice;
    Element* timer;
    Element* homeLock;
    Element* diceBackground;
    Element* panel;
    Element* avatarButton;
    Element* bubble;
    Element* bubbleText;
    Element* bubbleEmoji;
    Element* bubbleMeme;
};

// Builds one seat's panel, dice, home lock and chat bubble. Most hang from the canvas, but the
// home lock hangs from the board, because its place comes from a square. The rules element must
// already exist, as the dice controller keeps a pointer to it.
SlotParts buildSlot(Engine& engine, Element& canvas, Element& board, Element& rulesElement, int slot) {
    SlotParts parts{};
    const Vec2 corner = slotCorner(slot);
    PlayerAvatarController& panel = buildAvatarPanel(engine, canvas, slot);
    parts.panel = &panel.element();
    parts.avatarButton = &makeChild(engine, *parts.panel, "PlayerButton" + std::to_string(slot), ElementKind::Button);
    // The panel's ring is the seat's turn timer; rings show only during a turn.
    parts.timer = panel.Timer;
    // The ring gets its UpdatePlayerTimer later, in buildGameScene, because that component points
    // to the match element, which does not exist yet.
    parts.timer->setActive(false);

    // Beside the seat's panel, towards the middle of the screen.
    const Vec2 dicePosition{corner.x + (slot == 0 || slot == 1 ? 260.0f : -260.0f), corner.y - 20.0f};
    // The offset turns inwards on both sides: slot 0 has its dice at x = 140 + 260 = 400, slot 3
    // at 940 - 260 = 680, both at y = 1640 - 20 = 1620. Background and dice share the position.
    parts.diceBackground = &makeChild(engine, canvas, "DiceBackground" + std::to_string(slot), ElementKind::Image, dicePosition);
    Element& dice = makeChild(engine, canvas, names::dice(slot), ElementKind::Button, dicePosition);
    // Blank until the seat's first roll.
    Element& face = makeChild(engine, dice, "DiceValue", ElementKind::Image, {}, false);
    face.image = "dice/6";
    // The rolling picture is an element of its own beside the face, so either can be shown without
    // the other; both begin hidden.
    Element& rolling = makeChild(engine, dice, "DiceAnim", ElementKind::Image, {}, false);
    rolling.add<DiceController2>().mainDice = &dice;
    Element& arrow = makeChild(engine, dice, "Arrow", ElementKind::Image, {0, -90}, false);
    auto& diceController = dice.add<GameDiceController>();
    diceController.arrowObject = &arrow;
    diceController.diceValueObject = &face;
    diceController.diceAnim = &rolling;
    diceController.isMyDice = slot == 0;
    diceController.LudoController = &rulesElement;
    parts.dice = &dice;

    // The lock sits on the last square of this seat's way, in board units, hidden at first.
    const int finish = finishSquare(slot);
    parts.homeLock = &makeChild(engine, board, "HomeLock" + std::to_string(slot), ElementKind::Image,
                                Vec2{squarePosition(finish).x, squarePosition(finish).y}, false);
    // The bubble's edge at the panel's edge towards the board: above a
    // bottom seat's panel, below a top seat's name (chat.css anchors it).
    parts.bubble = &makeChild(engine, canvas, "ChatBubble" + std::to_string(slot), ElementKind::Panel,
                              Vec2{corner.x, corner.y + (slot == 0 || slot == 3 ? -150.0f : 160.0f)}, false);
    // Text is the content active by default; emoji and meme begin inactive. None of them shows
    // while the bubble itself is inactive.
    parts.bubbleText = &makeChild(engine, *parts.bubble, "ChatBubbleText", ElementKind::Text);
    parts.bubbleEmoji = &makeChild(engine, *parts.bubble, "ChatBubbleEmoji", ElementKind::Image, {}, false);
    parts.bubbleMeme = &makeChild(engine, *parts.bubble, "ChatBubbleMeme", ElementKind::Image, {}, false);
    makeChatBubble(*parts.bubble, *parts.bubbleText, *parts.bubbleEmoji, *parts.bubbleMeme);
    return parts;
}

// A button with its click handler set at creation. The handler is kept by the element, so whatever
// it captures must live as long as the button can be clicked.
Element& makeButton(Engine& engine, Element& parent, const std::string& name, Vec2 position, std::function<void()> onClick,
                    const std::string& label = {}) {
    Element& button = makeChild(engine, parent, name, ElementKind::Button, position);
    button.text = label;
    button.onClick = std::move(onClick);
    return button;
}

}  // namespace

// The order of the steps matters: each part is built after those it points to. The handlers
// capture components by reference, which refers to the component itself and not to a local
// variable here, so they remain valid after this function returns for as long as the components
// live.
void buildGameScene(Engine& engine) {
    engine.setClipLength("RollDiceAnimation", 0.5);
    Element& canvas = engine.create(names::kGameScene, ElementKind::Panel);

    Element& board = makeChild(engine, canvas, "Board", ElementKind::Image, kBoardOrigin);
    board.image = "board";
    board.scale = Vec3{kBoardScale, kBoardScale, 1};
    // Filled in square order, so squares[n] is the controller of square n. The pawns' paths below
    // rely on that index.
    std::vector<LudoPathObjectController*> squares;
    for (int n = 0; n < boardSquareCount(); ++n) {
        const BoardPoint at = squarePosition(n);
        Element& squareElement = makeChild(engine, board, "Square" + std::to_string(n), ElementKind::Image, Vec2{at.x, at.y});
        auto& square = squareElement.add<LudoPathObjectController>();
        square.isProtectedPlace = isProtectedSquare(n);
        square.squareNumber = n;
        squares.push_back(&square);
    }
    Element& celebration = makeChild(engine, board, "HomeFinishCelebration", ElementKind::Image, {}, false);

    // The rules controller comes before the dice and the match controller:
    // both find it when they start.
    Element& rulesElement = makeChild(engine, canvas, names::kRulesController, ElementKind::Node);
    auto& rules = rulesElement.add<LudoGameController>();
    rules.homeCelebration = &celebration;
    rules.gameBoard = &board;

    Element& pawnLayer = makeChild(engine, board, "Pawns", ElementKind::Node);
    // Both lists are indexed by slot, then by pawn: pawnsBySlot[2].objectsArray[1] is pawn 1 of
    // slot 2, and coloursBySlot holds that pawn's colour element at the same place.
    std::vector<ElementList> pawnsBySlot(kSlots), coloursBySlot(kSlots);
    // Maps a slot number to the rules controller's separately named lists: slot 0 fills Pawns1,
    // slot 3 fills Pawns4.
    std::vector<LudoPawnController*>* rulesSets[kSlots] = {&rules.Pawns1, &rules.Pawns2, &rules.Pawns3, &rules.Pawns4};
    std::vector<SlotParts> slots;
    // All slots are built before any pawn, since each pawn takes its dice and dice controller from
    // its slot.
    for (int s = 0; s < kSlots; ++s) slots.push_back(buildSlot(engine, canvas, board, rulesElement, s));

    for (int s = 0; s < kSlots; ++s) {
        for (int i = 0; i < kPawnsPerSeat; ++i) {
            const BoardPoint yard = yardPosition(s, i);
            Element& pawnElement = makeChild(engine, pawnLayer, names::pawn(s, i), ElementKind::Button, Vec2{yard.x, yard.y});
            // Pawns start in their yard and not clickable; they have to be made interactable
            // before a click can reach makeMove.
            pawnElement.interactable = false;
            Element& colour = makeChild(engine, pawnElement, "PawnColor", ElementKind::Image);
            Element& top = makeChild(engine, pawnElement, "PawnTop", ElementKind::Image);
            Element& topMultiple = makeChild(engine, pawnElement, "PawnTopMultiple", ElementKind::Image, {}, false);
            Element& highlight = makeChild(engine, pawnElement, names::kHighlight, ElementKind::Image, {}, false);
            auto& pawn = pawnElement.add<LudoPawnController>();
            pawn.pawnTop = &top;
            pawn.pawnTopMultiple = &topMultiple;
            pawn.highlight = &highlight;
            pawn.dice = slots[s].dice;
            pawn.diceController = slots[s].dice->get<GameDiceController>();
            pawn.ludoController = &rules;
            pawn.index = i;
            pawn.isMinePawn = s == 0;
            // slotPath gives square numbers and the pawn keeps the matching controllers, in
            // walking order. Seats whose paths share a number share the one controller, so pawns
            // of different seats meet on the same object.
            for (int square : slotPath(s)) pawn.path.push_back(squares[square]);
            pawnElement.onClick = [&pawn] { pawn.makeMove(); };
            pawnsBySlot[s].objectsArray.push_back(&pawnElement);
            coloursBySlot[s].objectsArray.push_back(&colour);
            rulesSets[s]->push_back(&pawn);
        }
        // Pushed once per slot, outside the pawn loop, so rules.dice[s] is the dice of slot s.
        rules.dice.push_back(slots[s].dice);
    }

    // The match element is made before its components, so that the rules controller and the timer
    // rings can point to it already.
    Element& guiElement = engine.create(names::kMatchController, ElementKind::Node, &canvas);
    rules.matchElement = &guiElement;
    for (int s = 0; s < kSlots; ++s) {
        auto& ring = slots[s].timer->add<UpdatePlayerTimer>();
        ring.myTimer = s == 0;
        ring.matchController = &guiElement;
    }

    ResultsWindow& results = buildResultsWindow(engine, canvas);
    // The prizes of the table, top centre between the rules button and the tip.
    Element& prizes = makeChild(engine, canvas, "Prizes", ElementKind::Panel, {540, 110});
    Element& firstPrize = makeChild(engine, prizes, "FirstPrize", ElementKind::Panel, {-130, 0});
    Element& secondPrize = makeChild(engine, prizes, "SecondPrize", ElementKind::Panel, {130, 0});
    // Hidden until asked for and placed at the middle of the screen: 1080 / 2 = 540, 1920 / 2 =
    // 960. The other centred windows below use the same point.
    Element& leaveWindow = makeChild(engine, canvas, names::kLeaveWindow, ElementKind::Panel, {540, 960}, false);
    leaveWindow.text = "Leave the match?";

    // The match is given the table matchmaking formed, which it also counts
    // its ready seats in, and the wallet its fee and prizes go through.
    Device& device = Device::current();
    NextTable& table = NextTable::current();
    LocalPlayer& me = LocalPlayer::current();
    guiElement.add<GameInitScript>(table);
    auto& gui = guiElement.add<MatchController>();
    // On a device set up by installApp the lookup finds a RealtimeClient, the offline one if the
    // platform brought none. The table and the player are passed on from the current ones, so
    // matchmaking must have filled the table before this scene is built.
    gui.setUp(table.matchSetup(me, device.find<RealtimeClient>()), me.wallet, me.record, table, rules);
    gui.ludoBoard = &board;
    // Handed over only now, after the loop above has filled the lists.
    gui.playersPawns = pawnsBySlot;
    gui.playersPawnsColors = coloursBySlot;
    // These lists run in parallel: entry s of each belongs to slot s. A new per-seat list should
    // be filled here too, once per slot, or the indices drift apart.
    for (const SlotParts& parts : slots) {
        gui.playersDice.push_back(parts.dice);
        gui.homeLockObjects.push_back(parts.homeLock);
        gui.diceBackgrounds.push_back(parts.diceBackground);
        gui.players.push_back(parts.panel);
        gui.timers().rings.push_back(parts.timer);
        gui.playersAvatarsButton.push_back(parts.avatarButton);
        gui.playersChatBubbles.push_back(parts.bubble);
        gui.playersChatBubblesText.push_back(parts.bubbleText);
        gui.playersChatBubblesEmoji.push_back(parts.bubbleEmoji);
        gui.playersChatBubblesMeme.push_back(parts.bubbleMeme);
    }
    MatchStandings& standings = gui.standings();
    standings.resultsPanel = &results.element();
    standings.resultsWindow = &results;
    standings.firstPrizeObject = &firstPrize;
    standings.secondPrizeObject = &secondPrize;
    standings.firstPrizeText = &makeChild(engine, firstPrize, "FirstPrizeText", ElementKind::Text);
    standings.secondPrizeText = &makeChild(engine, secondPrize, "SecondPrizeText", ElementKind::Text);
    standings.leaveWindow = &leaveWindow;
    standings.tipPanel = &makeChild(engine, canvas, "TIPPanel", ElementKind::Panel, {540, 960}, false);
    // The handler goes to the standings, not the match controller. makeButton leaves the button
    // active, so it is hidden in a separate step.
    standings.tipButton = &makeButton(engine, canvas, "TIPButton", {980, 120}, [&standings] { standings.tipClicked(); }, "Tip");
    standings.tipButton->setActive(false);
    gui.gameInfoClassic = &makeChild(engine, canvas, "GameInfoClassic", ElementKind::Panel, {540, 960}, false);
    gui.gameInfoMaster = &makeChild(engine, canvas, "GameInfoMaster", ElementKind::Panel, {540, 960}, false);
    gui.gameInfoQuick = &makeChild(engine, canvas, "GameInfoQuick", ElementKind::Panel, {540, 960}, false);
    gui.pauseMenu = &makeChild(engine, canvas, "PauseMenu", ElementKind::Panel, {540, 960}, false);
    // One status line serves three users: the match itself, the results window and the chat, which
    // is given it as its announcement line. It must therefore exist before the last two are
    // connected.
    gui.statusLine = &makeChild(engine, canvas, "MatchStatus", ElementKind::Text);
    gui.statusLine->role = ElementRole::Status;
    // The chat window, chat button, status line and seat bubbles all have to be set on gui before
    // buildChatWindow, which reads them from there.
    gui.chatWindow = &makeChild(engine, canvas, "ChatWindow", ElementKind::Panel, {540, 1400}, false);
    gui.playerInfoWindow = &makeChild(engine, canvas, "PlayerInfoWindow", ElementKind::Panel, {540, 960}, false);
    gui.chatButton = &makeButton(engine, canvas, "ChatButton", {920, 1850}, [&gui] { gui.toggleChatWindow(); }, "Chat");
    // The banner slot, between the leave and chat buttons (sideways, ads.css
    // stands it beside the board).
    makeChild(engine, canvas, MatchBanner::kSlotName, ElementKind::Text, {505, 1850}).add<MatchBanner>();
    makeButton(engine, canvas, "GameInfoButton", {120, 120}, [&gui] { gui.gameInfoClicked(); }, "Rules");
    // The number tells leaveClicked which button was pressed: 0 is the Leave button on the screen,
    // 1 the confirming button in the leave window, 2 the one that stays.
    makeButton(engine, canvas, names::kLeaveButton, {140, 1850}, [&standings] { standings.leaveClicked(0); }, "Leave");
    makeButton(engine, leaveWindow, names::kLeaveConfirmButton, {-120, 100}, [&standings] { standings.leaveClicked(1); }, "Leave");
    makeButton(engine, leaveWindow, names::kLeaveCancelButton, {120, 100}, [&standings] { standings.leaveClicked(2); }, "Stay");
    // The results window's buttons were made by its own builder, so they are found by name and
    // given handlers here. A name that is not found is passed over without an error.
    if (Element* leave = results.element().find(names::kFinishLeaveButton)) leave->onClick = [&standings] { standings.leaveMatch(true); };
    if (Element* share = results.element().find("FinishShareButton")) share->onClick = [&gui] { gui.shareScreenshot(); };
    results.statusLine = gui.statusLine;
    // Looked up by name on the canvas, so this has to come after the four buttons are made. A
    // button added to the screen later is covered only if its name is put in this list.
    for (const char* name : {names::kLeaveButton, "GameInfoButton", "ChatButton", "TIPButton"})
        if (Element* button = canvas.child(name)) results.hiddenUnder.push_back(button);
    // The seats' panels (avatar, crown, place) would show through beside the
    // window's own buttons.
    for (const SlotParts& parts : slots) results.hiddenUnder.push_back(parts.panel);
    // The windows are filled at the very end, when gui holds the elements they are built into.
    buildChatWindow(engine, gui, me.record);
    fillMatchWindows(engine, gui);
}

}  // namespace parvanta
