// The user id bindings every server process of one deployment must agree
// on: a process that has not seen a binding asks here before it trusts a
// hello, and binds here first, so one user id cannot be bound to two secrets
// on two processes (the first to bind wins on all of them). A binding never
// changes once made, so what a process has heard it may keep.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "identity_file.h"

namespace parvanta::server {

struct SharedBindingAnswer {
    bool reached = false;                  // false: nobody could say (logged where it failed)
    std::optional<IdentityBinding> held;   // the binding that holds the id, when one does
};

class SharedIdentities {
public:
    using Answer = std::function<void(SharedBindingAnswer)>;

    virtual ~SharedIdentities() = default;
    // Any thread; `answer` may run on another.
    virtual void find(const std::string& userId, Answer answer) = 0;
    // Binds the id to `offered` unless it is bound already; answers with the
    // binding that holds it afterwards (`offered` itself when it was free).
    virtual void claim(IdentityBinding offered, Answer answer) = 0;
};

}  // namespace parvanta::server
