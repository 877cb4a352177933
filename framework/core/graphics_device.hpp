#pragma once
// Whether the machine has a graphics card its programs can draw with.
#include <string>

namespace fw {

// True when `folder` (the kernel's DRM devices) holds a render node. Without
// one, OpenGL is Mesa's software rasterizer: compositing the web view through
// it costs processor time and memory, and gains nothing.
bool has_render_node(const std::string& folder = "/dev/dri");

}  // namespace fw
