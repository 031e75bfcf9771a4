// The desktop's screen reader: the app's semantic tree offered on the
// accessibility bus, in the desktop's own accessibility interfaces, made with
// GDBus (no toolkit). Its bus runs on a thread of its own, which finds the
// bus, registers the app with the bus's registry, answers a screen reader's
// calls from the tree last handed over and tells it what changed. What a
// screen reader asks the app to do (press a control, focus it) reaches the
// run loop as an SDL user event, which also wakes a sleeping loop. Nothing
// else in the app sees the bus.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "app/atspi_objects.h"
#include "app/semantics.h"

namespace app {

class Accessibility {
public:
    // What a screen reader asked, carried out by the run loop: a control
    // pressed (App::activate of its kind) or given the keyboard's focus
    // (App::focus_on of its element).
    struct Request {
        enum class Type { activate, focus } type = Type::activate;
        std::string kind;
        std::uint64_t element = 0;
    };

    // Offered from a thread of its own, which asks the session bus for the
    // accessibility bus (AT_SPI_BUS_ADDRESS wins), connects and registers.
    // None without a session bus, quietly; a bus without an accessibility
    // bus ends the thread quietly too; a bus named but not reachable, or a
    // registry that does not answer, is said in one line.
    static std::unique_ptr<Accessibility> start(std::string version);
    ~Accessibility();
    Accessibility(const Accessibility&) = delete;
    Accessibility& operator=(const Accessibility&) = delete;

    // The tree after a change (null when only words are to be said) and
    // what the live region says of it; a screen reader is told what changed.
    void show(const SemanticTree* tree, std::string said);
    // The window's place, handed over when it changed.
    void place(const atspi::WindowPlace& place);
    // False once the thread found no bus to offer the tree on: nothing
    // handed over is used then.
    bool offered() const;
    // Whether the event says requests are waiting; then take them.
    bool owns(const SDL_Event& e) const;
    std::vector<Request> take_requests();

    struct Service;

private:
    explicit Accessibility(std::unique_ptr<Service> service);
    std::unique_ptr<Service> service_;
};

}  // namespace app
