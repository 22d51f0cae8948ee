/*
 * Passes a component's delayed calls on to the engine, giving the component itself as their owner.
 * engine() is reached through element_, which must be set before any of these calls.
 */
#include "platform/behaviour.h"

#include "platform/element.h"
#include "platform/engine.h"

namespace parvanta {

Behaviour::~Behaviour() = default;

Engine& Behaviour::engine() const { return element_->engine(); }

void Behaviour::invoke(std::string name, double delay, std::function<void()> call) {
    engine().schedule(this, std::move(name), delay, std::move(call));
}

void Behaviour::cancelInvoke(std::string_view name) { engine().cancel(this, name); }

// cancelInvoke() with an empty name makes this same engine call.
void Behaviour::cancelAllInvokes() { engine().cancel(this, {}); }

bool Behaviour::isInvoking(std::string_view name) const { return engine().isScheduled(this, name); }

// Scheduled without a name, so this call cannot be cancelled or looked up by one of its own.
void Behaviour::after(double delay, std::function<void()> call) { engine().schedule(this, {}, delay, std::move(call)); }

}  // namespace parvanta
