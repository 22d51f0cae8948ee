#include "platform/device.h"

#include <cstdio>

namespace parvanta {
namespace {

Device* g_current = nullptr;
std::uint64_t g_serials = 0;

}  // namespace

Device::Device(DeviceOptions options)
    : options_(std::move(options)),
      serial_(++g_serials),
      random_(options_.seed ? *options_.seed : systemEntropySeed()) {
    Scope scope(*this);
    log_.setEcho(options_.echoLog);
    log_.setPrefix("[" + options_.name + "] ");
    if (options_.makeStorage)
        storage_ = options_.makeStorage();
    else if (options_.dataFolder.empty())
        storage_ = std::make_unique<MemoryStorage>();
    else
        storage_ = std::make_unique<FolderStorage>(options_.dataFolder);
    // Who writes the folder is settled as the device starts, before it reads
    // anything: an instance that found the folder taken must not take it
    // over later with a record older than the other one's.
    storage_->writable();
    prefs_ = std::make_unique<Prefs>(*storage_);
    engine_ = std::make_unique<Engine>();
}

Device::~Device() {
    Scope scope(*this);
    engine_.reset();
    // Service objects may hold elements of the engine: they go after it, in
    // reverse order of creation.
    while (!slots_.empty()) slots_.pop_back();
}

void Device::tick(double dt) {
    Scope scope(*this);
    engine_->tick(dt);
}

Device& Device::current() {
    if (!g_current) {
        // Code outside any device (a tool's own start-up) still gets one.
        static Device fallback([] { DeviceOptions o; o.name = "default"; return o; }());
        return fallback;
    }
    return *g_current;
}

Device* Device::currentOrNull() { return g_current; }

Device::Scope::Scope(Device& device) : previous_(g_current) { g_current = &device; }

Device::Scope::~Scope() { g_current = previous_; }

}  // namespace parvanta
