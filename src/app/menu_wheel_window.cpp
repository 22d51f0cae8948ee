// The fortune wheel's window: the balance, the wheel with its sector labels
// under a pointer, the free-spin countdown and the two spin buttons; and
// its controller, which also keeps the free-spin sign of the home page and
// opens the reward popups and the missed-reminder dialog.
#include "app/menu_builder.h"
#include "app/menu_scene.h"
#include "player/local_player.h"
#include "player/update_coins_frame_value.h"
#include "ui/fortune_wheel.h"
#include "ui/init_menu_script.h"

namespace parvanta::menu_build {
namespace {

namespace wheel = names::wheel;

void buildWheel(Engine& engine, Element& w, FortuneWheel& controller) {
    engine.create(wheel::kPointer, ElementKind::Node, &w);
    Element& circle = engine.create(wheel::kCircle, ElementKind::Panel, &w);
    circle.label = "The wheel";
    controller.Circle = &circle;
    const int count = static_cast<int>(controller.Sectors.size());
    for (int i = 0; i < count; ++i) {
        const WheelSector& sector = controller.Sectors[static_cast<std::size_t>(i)];
        Element& label = text(engine, circle, wheel::sectorLabel(i), sector.RewardValue);
        // Sector i stands under the pointer when the wheel is turned to its
        // angle: it sits that far back from the top.
        label.rotation = -static_cast<float>(sectorAngle(i, count));
        const bool diamonds = sector.currency == Currency::Diamonds;
        label.value = diamonds ? 1 : 0;  // the page draws diamonds apart
        label.label = sector.RewardValue + (diamonds ? " diamonds" : " coins");
        controller.SectorLabels.push_back(&label);
    }
}

void buildTimer(Engine& engine, Element& w, FortuneWheel& controller) {
    Element& wrapper = engine.create(wheel::kTimerWrapper, ElementKind::Node, &w);
    controller.NextTurnTimerWrapper = &wrapper;
    text(engine, wrapper, wheel::kTimerCaption, "Next free spin");
    controller.NextFreeTurnTimerText = &text(engine, wrapper, wheel::kTimerText, "");
}

void buildButtons(Engine& engine, Element& w, FortuneWheel& controller) {
    FortuneWheel* c = &controller;
    controller.FreeTurnButton = &hidden(button(engine, w, wheel::kFreeTurnButton, "Spin for free",
                                               [c] { c->turnWheelButtonClick(); }));
    Element& paid = hidden(button(engine, w, wheel::kPaidTurnButton, "Spin for", [c] { c->turnWheelButtonClick(); }));
    controller.paidSpinAmntText = &text(engine, paid, wheel::kPaidSpinAmountText, std::to_string(controller.TurnCost));
    // Read out as shown: "Spin for 300 coins" (the page adds the unit).
    controller.PaidTurnButton = &paid;
    controller.OfflineHint = &hidden(text(engine, w, wheel::kOfflineHint, "Connect to the internet to spin the wheel."));
}

}  // namespace

void buildFortuneWheelWindow(Engine& engine, InitMenuScript& c) {
    Element& w = window(engine, names::menu::kWindowFortuneWheel, "Fortune wheel");
    c.WindowFortuneWheel = &w;
    // The controller starts once the dialogs it opens exist (startFortuneWheel).
    Element& holder = hidden(engine.create(wheel::kController));
    auto& controller = holder.add<FortuneWheel>(LocalPlayer::current());
    controller.Sectors = WheelDesign::sectors();
    controller.TurnCost = WheelDesign::kTurnCost;
    controller.TimerMaxHours = WheelDesign::kFreeSpinHours;
    controller.TimerMaxMinutes = WheelDesign::kFreeSpinMinutes;
    controller.TimerMaxSeconds = WheelDesign::kFreeSpinSeconds;

    text(engine, w, wheel::kCoinsCaption, "Your coins");
    Element& balance = text(engine, w, wheel::kCoinsText, "0");
    balance.add<UpdateCoinsFrameValue>();
    buildWheel(engine, w, controller);
    buildTimer(engine, w, controller);
    buildButtons(engine, w, controller);
    controller.FreeTurnIndicatorHome = engine.find(wheel::kFreeTurnIndicatorHome);
    controller.timeToFreeTextHomePg = engine.find(wheel::kTimeToFreeTextHome);
}

void startFortuneWheel(Engine& engine, InitMenuScript& c) {
    Element* holder = engine.find(wheel::kController);
    FortuneWheel* controller = holder ? holder->get<FortuneWheel>() : nullptr;
    if (!controller) return;
    controller->coinsRewardDialog = c.dialogCoinsReward;
    controller->coinsRewardCountText = c.coinsRewardCountText;
    controller->diamondsRewardDialog = c.dialogDiamReward;
    controller->diamondsRewardCountText = c.diamondsRewardCountText;
    controller->ReminderDialog = &dialog(engine, wheel::kReminderDialog, "Reminder");
    holder->setActive(true);
}

}  // namespace parvanta::menu_build
