// One element of a screen: a kind, a place, an image and the data its kind keeps.
#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace scene {

class Behaviour;

class Element {
public:
    static constexpr int countdown_count = 2;
    // Value of a countdown that is not running.
    static constexpr int countdown_off = -1;

    Element(std::uint64_t id, std::string kind, double x, double y)
        : x(x), y(y), id_(id), kind_(std::move(kind)), image_(kind_) {}

    // Creation order: a higher id was created later.
    std::uint64_t id() const { return id_; }
    const std::string& kind() const { return kind_; }
    // The image drawn for the element; it follows the kind unless set apart.
    const std::string& image() const { return image_; }
    void set_image(std::string image) { image_ = std::move(image); }

    bool active() const { return active_ && !removed_; }
    bool removed() const { return removed_; }

    // The data a kind keeps for itself (a drag anchor, a press flag, ...), as
    // one struct of the kind's own type, made with its defaults on first use.
    // It stays when the element changes kind, so that the forms of one control
    // share it; asked for as another type it starts afresh.
    template <class T>
    T& data() {
        if (T* held = std::any_cast<T>(&data_)) return *held;
        return data_.emplace<T>();
    }
    // The data if the element holds some of this type, else nullptr.
    template <class T>
    const T* data_if() const {
        return std::any_cast<T>(&data_);
    }

    double x = 0;
    double y = 0;
    int width = 0;
    int height = 0;
    bool visible = true;
    double opacity = 1.0;
    double speed = 0;
    // Degrees: 0 moves right, 180 moves left, 90 moves up.
    double direction = 0;
    std::array<int, countdown_count> countdowns{countdown_off, countdown_off};

    bool covers(double px, double py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
    bool overlaps(const Element& o) const {
        return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
    }

private:
    friend class Scene;

    std::uint64_t id_;
    std::string kind_;
    std::string image_;
    bool active_ = true;
    bool removed_ = false;
    // Serial of the input event during which the element changed kind; it takes
    // no further part in that event.
    std::uint64_t changed_during_event_ = 0;
    std::any data_;
    const Behaviour* behaviour_ = nullptr;
};

}  // namespace scene
