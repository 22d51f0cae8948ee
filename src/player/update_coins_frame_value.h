// A coin label that follows the balance by itself: it looks at the record
// every 0.2 s and rewrites its text when the balance changed, so screens
// that change coins directly need not know the label exists.
#pragma once

#include "platform/behaviour.h"
#include "platform/element.h"

namespace parvanta {

class UpdateCoinsFrameValue : public Behaviour {
public:
    static constexpr double kCheckInterval = 0.2;

    int currentValue = 0;
    Element* text = nullptr;

    void awake() override;
    void start() override;

private:
    void check();
};

}  // namespace parvanta
