#include "framework/core/graphics_device.hpp"

#include <gtest/gtest.h>

#include "temp_tree.hpp"

namespace {

TEST(GraphicsDevice, OnlyARenderNodeCountsAsAGraphicsCard) {
  host_test::TempTree tree;
  EXPECT_FALSE(fw::has_render_node(tree.path("missing")));
  tree.folder("empty");
  EXPECT_FALSE(fw::has_render_node(tree.path("empty")));
  // A display-only card (a virtual machine's frame buffer) has no render node.
  tree.file("display/card0");
  EXPECT_FALSE(fw::has_render_node(tree.path("display")));
  tree.file("gpu/card1");
  tree.file("gpu/renderD128");
  EXPECT_TRUE(fw::has_render_node(tree.path("gpu")));
}

}  // namespace
