/*
 * Tells whether the app has settled by hashing the app state and the scene's elements after a step
 * and comparing with the hash of the step before. Just the last hash and a count of unchanged
 * steps are kept, so after_step must follow each step for the count to mean steps in a row.
 */
#include "app/rest_watch.h"

#include <cstring>
#include <string>
#include <type_traits>

namespace app {

namespace {

// FNV-1a over bytes, 64 bits.
class Hash {
public:
    void bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) value_ = (value_ ^ p[i]) * 1099511628211ull;
    }
    template <typename T>
    void add(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes(&v, sizeof v);
    }
    // The length goes in first, so that "ab" then "c" differs from "a" then "bc".
    void add(const std::string& s) {
        add(s.size());
        bytes(s.data(), s.size());
    }
    std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_ = 14695981039346656037ull;
};

}  // namespace

std::uint64_t RestWatch::fingerprint(const scene::Scene& scene, const core::AppState& state) const {
    // The state is compared as a whole; a new variable is watched without
    // being named here.
    static_assert(std::is_trivially_copyable_v<core::AppState>);
    Hash h;
    h.add(state);
    h.add(scene.screen());
    h.add(scene.requested_screen());
    scene.for_each_element([&h](const scene::Element& e) {
        h.add(e.id());
        h.add(e.kind());
        h.add(e.image());
        h.add(e.active());
        h.add(e.x);
        h.add(e.y);
        h.add(e.width);
        h.add(e.height);
        h.add(e.visible);
        h.add(e.opacity);
        h.add(e.speed);
        h.add(e.direction);
        h.add(e.countdowns);
    });
    return h.value();
}

bool RestWatch::after_step(const scene::Scene& scene, const core::AppState& state, bool presented, bool quiet) {
    const std::uint64_t now = fingerprint(scene, state);
    const bool unchanged = now == last_ && !presented && quiet;
    last_ = now;
    // A change, a new picture or waiting input sets the count back to 0. After a change at step 5,
    // unchanged steps 6 and 7 give 1 and 2, and the call for step 7 returns true.
    unchanged_steps_ = unchanged ? unchanged_steps_ + 1 : 0;
    return unchanged_steps_ >= 2;
}

}  // namespace app
