/*
 * Checks how a results window turns the end of a match into a layout, rows, prizes and a sentence.
 * Seats made from plain ids go into show() as two lists, the finishers in order and then the rest,
 * followed by the two prizes, and the tests read back the elements that the window points to. The
 * local player's id must be set before show(), because it decides the layout and which seat is
 * called You. The tables build a new window for each case, so that no case sees the state left by
 * the one before.
 */
#include "match/results_window.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "match/player_object.h"
#include "match/results_window_builder.h"
#include "platform/device.h"

namespace parvanta {
namespace {

using Seats = std::vector<std::shared_ptr<PlayerObject>>;

constexpr const char* kLocalId = "mina";

// A seat named after its id with a capital letter ("ann" -> "Ann").
std::shared_ptr<PlayerObject> seat(const std::string& id) {
    std::string name = id;
    // std::toupper is undefined for a negative char, hence the cast. An id such as _BOT2 keeps its
    // name unchanged, as the underscore has no capital.
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return std::make_shared<PlayerObject>(name, id, "avatar/" + id);
}

// Keeps the order of the ids, which becomes the order of the rows.
Seats seats(const std::vector<std::string>& ids) {
    Seats out;
    for (const auto& id : ids) out.push_back(seat(id));
    return out;
}

// A results window on a device of its own, for one case of a table.
struct FreshWindow {
    FreshWindow() { window.localPlayerId = kLocalId; }
    Device device;
    // Members are built in the order written: the scope opens on a finished device before the
    // window is made, and closes before the device goes.
    Device::Scope scope{device};
    // Only a reference: the window lives in the device's scene and must not be used after it.
    ResultsWindow& window = buildResultsWindow(device.engine(), device.engine().sceneRoot());
};

bool isAncestor(const Element* ancestor, const Element* element) {
    // Starts at the element itself, so an element counts as its own ancestor. A null element gives
    // false.
    for (const Element* e = element; e; e = e->parent())
        if (e == ancestor) return true;
    return false;
}

class ResultsWindowTest : public ::testing::Test {
protected:
    // The lambda is called at once, since the options must be filled in before the device is
    // constructed.
    Device device{[] {
        DeviceOptions options;
        options.seed = 1;  // the seats draw their statistics
        return options;
    }()};
    Device::Scope scope{device};
    ResultsWindow& window = buildResultsWindow(device.engine(), device.engine().sceneRoot());

    void SetUp() override { window.localPlayerId = kLocalId; }
};

TEST_F(ResultsWindowTest, BuiltHiddenWithFourRowsPerLayoutWiredToTheirLayout) {
    Engine& engine = device.engine();
    Element* root = engine.find("GameFinishWindow");
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(root->activeSelf());
    EXPECT_EQ(root->get<ResultsWindow>(), &window);
    for (const char* button : {"FinishLeaveButton", "FinishShareButton"}) {
        Element* found = root->find(button);
        ASSERT_NE(found, nullptr) << button;
        EXPECT_EQ(found->kind(), ElementKind::Button);
    }
    EXPECT_FALSE(window.winnerWindow->activeSelf());
    EXPECT_FALSE(window.otherWindow->activeSelf());
    EXPECT_FALSE(window.celebration2->activeSelf());
    EXPECT_TRUE(isAncestor(window.otherWindow, window.celebration2));

    struct Layout {
        Element* root;
        // In the order avatars, names, badges, prizes. The loop below relies on it: index 0 leads
        // to the row containers, and index 3 is the one list with two entries.
        const std::vector<Element*>* lists[4];
    };
    const Layout layouts[] = {
        {window.winnerWindow, {&window.Avatars1, &window.playerNames1, &window.positionIndicators1, &window.PrizeText1}},
        {window.otherWindow, {&window.Avatars2, &window.playerNames2, &window.positionIndicators2, &window.PrizeText2}},
    };
    for (const Layout& layout : layouts) {
        const auto& avatars = *layout.lists[0];
        ASSERT_EQ(avatars.size(), 4u);
        ASSERT_EQ(layout.lists[3]->size(), 2u);  // only two places are paid
        for (std::size_t row = 0; row < avatars.size(); ++row) {
            Element* container = avatars[row]->parent();
            EXPECT_EQ(container->parent(), layout.root) << "row " << row;
            EXPECT_FALSE(container->activeSelf()) << "row " << row;
            // A row is hidden through its container, so its other elements must sit in the same
            // one as the avatar or they would stay visible.
            for (const auto* list : layout.lists) {
                if (row < list->size()) {
                    EXPECT_TRUE(isAncestor(container, (*list)[row])) << "row " << row;
                }
            }
        }
    }
    ASSERT_EQ(window.backGrndColor.size(), 4u);
    for (std::size_t row = 0; row < 4; ++row) {
        EXPECT_TRUE(isAncestor(window.Avatars2[row]->parent(), window.backGrndColor[row]));
        // White marks the local player's row, so none may start out white.
        EXPECT_NE(window.backGrndColor[row]->color, (Color{1, 1, 1, 1}));
    }
}

// What a row of the shown layout looks like. name null: the row stays hidden;
// prize null: its prize container is hidden (rows 0 and 1 only have one).
struct RowExpect {
    const char* name;
    // An unfinished seat has a badge only where it is the last one left and its place is certain:
    // Cem has one behind three finishers, while two or more unfinished seats have none.
    bool badge;
    const char* prize;
    bool white;
};

struct Outcome {
    const char* title;
    std::vector<std::string> finished;
    std::vector<std::string> others;
    int firstPrize, secondPrize;
    bool winnerLayout;
    bool celebration;
    // Finishers first, then the others. A row written as {} has a null name and so is expected to
    // be hidden.
    RowExpect rows[4];
};

TEST_F(ResultsWindowTest, FillsTheLayoutOfEachOutcome) {
    // The celebration is for a local player who finishes second, even when the second prize is 0
    // and its container hidden. White follows the local seat whether or not it finished. With
    // nobody finished, that row shows Mina and not You.
    const Outcome outcomes[] = {
        {"two players, local won, opponent unfinished",
         {"mina"}, {"bob"}, 200, 0, true, false,
         {{"You", true, "200", false}, {"Bob", true, nullptr, false}, {}, {}}},
        {"four players, local won, one more finisher, two unfinished",
         {"mina", "ann"}, {"bob", "cem"}, 300, 100, true, false,
         {{"You", true, "300", false}, {"Ann", true, "100", false}, {"Bob", false, nullptr, false},
          {"Cem", false, nullptr, false}}},
        {"four players, local second, two unfinished",
         {"ann", "mina"}, {"bob", "_BOT3"}, 300, 100, false, true,
         {{"Ann", true, "300", false}, {"You", true, "100", true}, {"Bob", false, nullptr, false},
          {"_BOT3", false, nullptr, false}}},
        {"two players, computer first, local second without a second prize",
         {"_BOT2", "mina"}, {}, 200, 0, false, true,
         {{"_BOT2", true, "200", false}, {"You", true, nullptr, true}, {}, {}}},
        {"four players, local third",
         {"ann", "bob", "mina"}, {"cem"}, 300, 100, false, false,
         {{"Ann", true, "300", false}, {"Bob", true, "100", false}, {"You", true, nullptr, true},
          {"Cem", true, nullptr, false}}},
        {"one finisher, the local player among three unfinished: second place pays only finishers",
         {"ann"}, {"bob", "mina", "cem"}, 300, 100, false, false,
         {{"Ann", true, "300", false}, {"Bob", false, nullptr, false}, {"You", false, nullptr, true},
          {"Cem", false, nullptr, false}}},
        {"nobody finished: the rows are the unfinished seats, without prizes or badges",
         {}, {"ann", "mina", "bob"}, 300, 100, false, false,
         {{"Ann", false, nullptr, false}, {"Mina", false, nullptr, true}, {"Bob", false, nullptr, false}, {}}},
    };
    for (const Outcome& outcome : outcomes) {
        SCOPED_TRACE(outcome.title);
        FreshWindow fresh;
        ResultsWindow& results = fresh.window;
        const Seats finished = seats(outcome.finished);
        results.show(finished, seats(outcome.others), outcome.firstPrize, outcome.secondPrize);

        EXPECT_EQ(results.winnerWindow->activeSelf(), outcome.winnerLayout);
        EXPECT_EQ(results.otherWindow->activeSelf(), !outcome.winnerLayout);
        EXPECT_EQ(results.celebration2->activeSelf(), outcome.celebration);
        // Only the layout that is shown is checked row by row.
        const auto& avatars = outcome.winnerLayout ? results.Avatars1 : results.Avatars2;
        const auto& names = outcome.winnerLayout ? results.playerNames1 : results.playerNames2;
        const auto& badges = outcome.winnerLayout ? results.positionIndicators1 : results.positionIndicators2;
        const auto& prizes = outcome.winnerLayout ? results.PrizeText1 : results.PrizeText2;
        for (std::size_t row = 0; row < 4; ++row) {
            SCOPED_TRACE("row " + std::to_string(row));
            const RowExpect& expect = outcome.rows[row];
            EXPECT_EQ(avatars[row]->parent()->activeSelf(), expect.name != nullptr);
            if (!expect.name) continue;
            EXPECT_EQ(names[row]->text, expect.name);
            EXPECT_FALSE(avatars[row]->image.empty());
            EXPECT_EQ(badges[row]->activeSelf(), expect.badge);
            if (row < prizes.size()) {
                EXPECT_EQ(prizes[row]->parent()->activeSelf(), expect.prize != nullptr);
                if (expect.prize) {
                    EXPECT_EQ(prizes[row]->text, expect.prize);
                }
            }
            // backGrndColor belongs to the general layout; the winner's has no such list.
            if (!outcome.winnerLayout) {
                EXPECT_EQ(results.backGrndColor[row]->color == (Color{1, 1, 1, 1}), expect.white);
            }
        }
    }
}

TEST_F(ResultsWindowTest, SaysTheOutcomeAndEveryPlaceAndHidesTheMatchButtons) {
    struct Case {
        std::vector<std::string> finished, others;
        const char* said;
    };
    // Places are counted through both lists. A local player who has not finished has lost even in
    // second position, as in the last case, while a finisher in that position is told he finished
    // 2nd.
    const Case cases[] = {
        {{"mina"}, {"bob"}, "You won! 1st: You, 2nd: Bob"},
        {{"ann", "mina"}, {"bob", "cem"}, "You finished 2nd. 1st: Ann, 2nd: You, 3rd: Bob, 4th: Cem"},
        {{"ann"}, {"bob", "mina"}, "You lost. 1st: Ann, 2nd: Bob, 3rd: You"},
        {{}, {"ann", "mina"}, "You lost. 1st: Ann, 2nd: You"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        FreshWindow fresh;
        ResultsWindow& results = fresh.window;
        Element& status = fresh.device.engine().create("Status", ElementKind::Text);
        Element& leave = fresh.device.engine().create("Leave", ElementKind::Button);
        // Both are set before show(), which writes the one and hides the other.
        results.statusLine = &status;
        results.hiddenUnder = {&leave};
        results.show(seats(c.finished), seats(c.others), 300, 0);
        EXPECT_EQ(results.outcomeText->text, c.said);
        EXPECT_EQ(status.text, c.said);
        EXPECT_FALSE(leave.activeSelf()) << "one Leave: the window's own";
    }
}

TEST_F(ResultsWindowTest, RowShowsTheSeatsOwnAvatar) {
    // seat() makes the image from the id, so each row can be traced to its seat. The local row
    // swaps its name for You but keeps its own avatar.
    window.show(seats({"ann", "mina"}), {}, 300, 100);
    EXPECT_EQ(window.Avatars2[0]->image, "avatar/ann");
    EXPECT_EQ(window.Avatars2[1]->image, "avatar/mina");
}

TEST_F(ResultsWindowTest, SeatsBeyondTheFourRowsAreLoggedAndLeftOut) {
    // Six seats for four rows: ann, bob, cem and mina fill rows 0 to 3, so dan and eve would need
    // rows 4 and 5, counted from zero as in the log.
    window.show(seats({"ann", "bob", "cem"}), seats({"mina", "dan", "eve"}), 300, 100);
    EXPECT_TRUE(window.otherWindow->activeSelf());
    EXPECT_EQ(window.playerNames2[3]->text, "You");
    EXPECT_TRUE(device.log().contains("has no row 4 for dan"));
    EXPECT_TRUE(device.log().contains("has no row 5 for eve"));
}

TEST_F(ResultsWindowTest, MissingSeatOrLocalIdIsLoggedAndTheRestIsShown) {
    window.localPlayerId.clear();
    // The null seat keeps its place: row 1 is hidden and bob stays in row 2 instead of moving up.
    window.show({seat("mina"), nullptr}, seats({"bob"}), 200, 0);
    // Without the local id nobody is known as the winner: general layout, no "You".
    EXPECT_TRUE(window.otherWindow->activeSelf());
    EXPECT_EQ(window.playerNames2[0]->text, "Mina");
    EXPECT_FALSE(window.Avatars2[1]->parent()->activeSelf());
    EXPECT_EQ(window.playerNames2[2]->text, "Bob");
    EXPECT_TRUE(device.log().contains("local player id not set"));
    EXPECT_TRUE(device.log().contains("row 1 has no seat"));
}

}  // namespace
}  // namespace parvanta
