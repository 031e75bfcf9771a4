// A screen's layout: the elements it starts with, in creation order.
#pragma once

#include <string>
#include <vector>

namespace scene {

struct LayoutEntry {
    std::string kind;
    double x = 0;
    double y = 0;
    // Line of the layout file, from 1; 0 for a layout made in memory.
    int line = 0;
};

struct Layout {
    std::vector<LayoutEntry> entries;
};

// Supplies the layout of a screen by name; nullptr when there is none.
class LayoutSource {
public:
    virtual ~LayoutSource() = default;
    virtual const Layout* layout(const std::string& screen) const = 0;
};

}  // namespace scene
