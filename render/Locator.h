#pragma once
// Locator: a named attachment point of a scene-graph node.
//
// Node files give each node its locators; the car and the course find wheel and light
// positions, "SunPosition" and the pit points "Pit%02u" by name (Node::FindLocator, which compares
// names exactly, letter case included). The inverse is the second matrix of the file's record;
// Node::AlignToLocator uses it as the inverse of the locator's frame.

#include "core/Matrix.h"

#include <string>
#include <vector>

struct Locator {
    static constexpr int kNameSize = 64;  // node files keep at most kNameSize - 1 characters of a name or attribute

    std::string name;
    Matrix4 transform;                    // the locator's frame in the node's space
    Matrix4 inverse;                      // as stored: the inverse of transform
    std::vector<std::string> attributes;  // free texts
};
