/*
 * Builds a seat's avatar panel in an engine scene and checks what the seat's events do to it:
 * leaving the room, getting a place and finishing. Results are read from the panel's flags and
 * from the visibility, text and image of its elements. The fixture holds one device with one
 * panel, which most of the tests share as their subject; the leaving test builds a new device per
 * case so that its sound count starts from nothing.
 */
#include "match/player_avatar_controller.h"

#include <gtest/gtest.h>

#include "match/results_window_builder.h"
#include "platform/device.h"

namespace parvanta {
namespace {

// The order of the members matters: the device must exist before its scope, and both before the
// panel is built in its scene. The panel is a reference into that scene and must not be used once
// the device is gone.
class AvatarPanel : public ::testing::Test {
protected:
    Device device;
    Device::Scope scope{device};
    PlayerAvatarController& panel = buildAvatarPanel(device.engine(), device.engine().sceneRoot(), 2);

    void SetUp() override { panel.Name->text = "Ann"; }
};

TEST_F(AvatarPanel, BuiltWithNamedPartsAndHiddenMarkers) {
    // The builder was given seat 2, and that number ends up in the root's name.
    Element* root = device.engine().find("Player2");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->get<PlayerAvatarController>(), &panel);
    EXPECT_EQ(panel.MainObject, root);
    struct Part {
        const char* name;
        Element* field;
        bool shown;
    };
    const Part parts[] = {
        {"Name", panel.Name, true},       {"Avatar", panel.Avatar, true}, {"Timer", panel.Timer, true},
        {"LeftRoom", panel.leftRoomObject, false}, {"Crown", panel.Crown, false}, {"Position", panel.Position, false},
    };
    for (const Part& part : parts) {
        EXPECT_EQ(root->child(part.name), part.field) << part.name;
        // Two null pointers would pass the comparison above, so a missing part is caught here,
        // before it is used.
        ASSERT_NE(part.field, nullptr) << part.name;
        EXPECT_EQ(part.field->activeSelf(), part.shown) << part.name;
    }
    EXPECT_TRUE(panel.Active);
    EXPECT_FALSE(panel.finished);
    EXPECT_FALSE(panel.PlayerLeftRoomAudio.name.empty());
}

// A seat still playing loses its name, shows the left-room marker and plays one sound. A seat that
// already has its place keeps its name and stays silent, so the final standing remains readable.
TEST_F(AvatarPanel, LeavingMarksAPlayingSeatGoneButLeavesAPlacedSeatAsItIs) {
    struct Case {
        const char* title;
        bool finished;
        bool leftRoomShown;
        const char* name;
        std::size_t sounds;
    };
    const Case cases[] = {
        {"playing", false, true, "", 1},
        {"placed", true, false, "Ann", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Device fresh;
        Device::Scope freshScope(fresh);
        PlayerAvatarController& seat = buildAvatarPanel(fresh.engine(), fresh.engine().sceneRoot(), 1);
        seat.Name->text = "Ann";
        seat.finished = c.finished;
        // The placed seat starts inactive, so the playing row is the one that shows playerLeftRoom
        // switching the flag off.
        seat.Active = !c.finished;

        seat.playerLeftRoom();

        EXPECT_FALSE(seat.Active);
        EXPECT_EQ(seat.finished, c.finished);
        EXPECT_EQ(seat.leftRoomObject->activeSelf(), c.leftRoomShown);
        EXPECT_EQ(seat.Name->text, c.name);
        EXPECT_EQ(fresh.engine().media().count(MediaKind::PlaySound, seat.PlayerLeftRoomAudio.name), c.sounds);
    }
}

TEST_F(AvatarPanel, PlaceBadgeShowsThePictureOfThePlace) {
    panel.setPositionSprite(3);
    EXPECT_TRUE(panel.Position->activeSelf());
    // Places count from 1 and the pictures from 0, so place 3 takes index 2. The next check makes
    // sure the neighbouring picture differs, or an index off by one would go unnoticed.
    EXPECT_EQ(panel.Position->image, panel.PositionSprites[2]);
    EXPECT_NE(panel.PositionSprites[2], panel.PositionSprites[1]);
}

TEST_F(AvatarPanel, PlaceWithoutPictureIsLoggedAndChangesNothing) {
    // Places 0 and -1 lie below the first picture and 5 beyond the last. The badge stays hidden
    // and without an image for all three.
    for (int place : {0, -1, 5}) {
        panel.setPositionSprite(place);
        EXPECT_FALSE(panel.Position->activeSelf()) << place;
        EXPECT_TRUE(panel.Position->image.empty()) << place;
    }
    EXPECT_TRUE(device.log().contains("no badge picture for place 5"));
}

TEST_F(AvatarPanel, FinishingChangesNothingOnThePanel) {
    panel.playerFinishedGame();
    EXPECT_TRUE(panel.Active);
    EXPECT_FALSE(panel.Crown->activeSelf());
    EXPECT_FALSE(panel.Position->activeSelf());
    EXPECT_EQ(panel.Name->text, "Ann");
}

}  // namespace
}  // namespace parvanta
