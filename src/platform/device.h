// A device: one phone's worth of game. It owns its engine, preferences, data
// folder, random source, log and the app-level state that the game treats as
// process-wide (the shared game state, the long-lived service objects).
// "Process-wide" means "device-wide": tests and the simulator host several
// devices in one process and make each one current while it runs its frame,
// so code that asks for the shared state gets the current device's.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/storage.h"

namespace parvanta {

struct DeviceOptions {
    std::string name = "device";
    // The random source's seed. Unset, it comes from the system's entropy,
    // as on every real device; tests, the simulator and the benchmarks fix it
    // where a run must replay exactly.
    std::optional<std::uint64_t> seed;
    std::string dataFolder{};  // empty: an in-memory data folder
    bool echoLog = false;
    // A platform's own data folder (the browser's storage); when set it is
    // used instead of dataFolder.
    std::function<std::unique_ptr<Storage>()> makeStorage{};
};

class Device {
public:
    explicit Device(DeviceOptions options = {});
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    const std::string& name() const { return options_.name; }
    // Unique over the process's life, unlike an address that a later device
    // may reuse: lets callers cache what they looked up on this device.
    std::uint64_t serial() const { return serial_; }
    Engine& engine() { return *engine_; }
    Prefs& prefs() { return *prefs_; }
    Storage& storage() { return *storage_; }
    RandomSource& random() { return random_; }
    Log& log() { return log_; }

    // The device's one instance of T, created on first access.
    template <class T>
    T& state() {
        if (T* existing = find<T>()) return *existing;
        auto created = std::make_shared<T>();
        T& ref = *created;
        slots_.push_back(Slot{key<T>(), std::move(created)});
        return ref;
    }
    // The current device's instance of T. Asked for many times a frame, so
    // each thread keeps the last device's answer per type.
    template <class T>
    static T& currentState() {
        thread_local std::uint64_t cachedSerial = 0;
        thread_local T* cached = nullptr;
        Device& device = current();
        if (!cached || device.serial() != cachedSerial) {
            cached = &device.state<T>();
            cachedSerial = device.serial();
        }
        return *cached;
    }
    // Installs the implementation of a service interface (or replaces it).
    template <class T>
    T& install(std::shared_ptr<T> instance) {
        T& ref = *instance;
        for (auto& slot : slots_)
            if (slot.key == key<T>()) {
                slot.object = std::move(instance);
                return ref;
            }
        slots_.push_back(Slot{key<T>(), std::move(instance)});
        return ref;
    }
    template <class T>
    T* find() const {
        for (const auto& slot : slots_)
            if (slot.key == key<T>()) return static_cast<T*>(slot.object.get());
        return nullptr;
    }

    // One frame with this device current.
    void tick(double dt);

    static Device& current();
    static Device* currentOrNull();

    // Makes a device current for a scope (nests).
    class Scope {
    public:
        explicit Scope(Device& device);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Device* previous_;
    };

private:
    struct Slot {
        const void* key;
        std::shared_ptr<void> object;
    };
    template <class T>
    static const void* key() {
        static const char tag = 0;
        return &tag;
    }

    DeviceOptions options_;
    std::uint64_t serial_;
    Log log_;
    RandomSource random_;
    std::unique_ptr<Storage> storage_;
    std::unique_ptr<Prefs> prefs_;
    std::vector<Slot> slots_;
    // Declared last so it goes first: behaviours torn down with it may still
    // reach the state above.
    std::unique_ptr<Engine> engine_;
};

}  // namespace parvanta
