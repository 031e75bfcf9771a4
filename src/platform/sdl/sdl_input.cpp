#include "platform/sdl/sdl_input.h"

#include <string>

#include "platform/keys.h"

namespace platform::sdl {

std::optional<Key> desktop_key(const SDL_KeyboardEvent& k) {
    const SDL_Keycode sym = k.keysym.sym;
    const Uint16 mod = k.keysym.mod;
    if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT) && !(mod & (KMOD_CTRL | KMOD_GUI))) {
        if (k.repeat) return std::nullopt;
        return Key::full_screen;
    }
    if (mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) return std::nullopt;
    for (const KeyName& named : desktop_keys) {
        std::string_view name = named.name;
        const bool shifted = name.substr(0, shift_prefix.size()) == shift_prefix;
        if (shifted) name.remove_prefix(shift_prefix.size());
        if (SDL_GetKeyFromName(std::string(name).c_str()) != sym || (shifted && !(mod & KMOD_SHIFT))) continue;
        if (k.repeat && !named.repeats) return std::nullopt;
        return named.key;
    }
    return std::nullopt;
}

InputEvent SdlInput::finger_event(InputEvent::Type type, const SDL_TouchFingerEvent& f) const {
    // The renderer's event watch has already made finger positions fractions
    // of the logical screen (letterbox excluded), as it makes mouse positions
    // logical pixels.
    int w = 0, h = 0;
    SDL_RenderGetLogicalSize(renderer_, &w, &h);
    if (w == 0 || h == 0) SDL_GetRendererOutputSize(renderer_, &w, &h);
    // A finger on a black bar comes clamped to the screen's edge: 1 on the
    // right or bottom, which already lies outside the screen, but 0 on the left
    // or top, which is its first pixel. That one is put just outside, so a tap
    // on the bar never reaches an element at the edge; a touch on the very
    // first pixel of a side without a bar reads as outside too.
    auto place = [](float fraction, int size) { return fraction <= 0.0f ? -1.0 : static_cast<double>(fraction) * size; };
    return {type, place(f.x, w), place(f.y, h)};
}

bool SdlInput::translate(const SDL_Event& e, std::vector<InputEvent>& out) {
    using Type = InputEvent::Type;
    switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
        return false;
    // A window that loses the focus mid-touch (another window raised, the app
    // sent to the background) may never hear the release: end the touch where
    // it was last seen, else it would stay held and shut out every later one.
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) end_touch(out);
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        end_touch(out);
        break;
    case SDL_KEYDOWN: {
        // Android's back button, whatever else is held.
        if (e.key.keysym.sym == SDLK_AC_BACK) {
            if (!e.key.repeat) out.push_back({Type::back});
            break;
        }
        // Full screen is the window's own matter (see WindowWatch).
        const std::optional<Key> key = desktop_key(e.key);
        if (key && *key != Key::full_screen) out.push_back(InputEvent::of_key(*key));
        break;
    }
    // A wheel notch or a touchpad's scroll, in notches with their fractions.
    // A flipped direction ("natural" scrolling) is the user's choice and is
    // kept as SDL reports it. The wheel SDL makes up from touches is skipped.
    case SDL_MOUSEWHEEL:
        if (e.wheel.which == SDL_TOUCH_MOUSEID || e.wheel.preciseY == 0) break;
        out.push_back(InputEvent::wheel(e.wheel.preciseY));
        break;
    case SDL_FINGERDOWN:
        if (finger_down_ || mouse_down_) break;
        finger_down_ = true;
        finger_ = e.tfinger.fingerId;
        out.push_back(finger_event(Type::press, e.tfinger));
        last_ = out.back();
        break;
    case SDL_FINGERMOTION:
        if (!finger_down_ || e.tfinger.fingerId != finger_) break;
        out.push_back(finger_event(Type::move, e.tfinger));
        last_ = out.back();
        break;
    case SDL_FINGERUP:
        if (!finger_down_ || e.tfinger.fingerId != finger_) break;
        finger_down_ = false;
        out.push_back(finger_event(Type::release, e.tfinger));
        break;
    // Mouse positions are already logical: the renderer's logical size maps
    // them. Mouse events that SDL makes up from touches are skipped, the
    // finger events above carry them.
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || finger_down_) break;
        // A second press without the release between (lost elsewhere) ends the first touch.
        end_touch(out);
        mouse_down_ = true;
        out.push_back({Type::press, static_cast<double>(e.button.x), static_cast<double>(e.button.y)});
        last_ = out.back();
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || finger_down_) break;
        out.push_back({Type::move, static_cast<double>(e.motion.x), static_cast<double>(e.motion.y)});
        last_ = out.back();
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouse_down_) break;
        mouse_down_ = false;
        out.push_back({Type::release, static_cast<double>(e.button.x), static_cast<double>(e.button.y)});
        break;
    default:
        break;
    }
    return true;
}

void SdlInput::end_touch(std::vector<InputEvent>& out) {
    if (!finger_down_ && !mouse_down_) return;
    finger_down_ = false;
    mouse_down_ = false;
    out.push_back({InputEvent::Type::release, last_.x, last_.y});
}

}  // namespace platform::sdl
