/*
 * Defines the main window, created hidden, and the splash window, shown and kept on top from the
 * start.
 */
#include "config/window_definitions.hpp"

namespace korvel {

std::vector<fw::WindowDefinition> window_definitions() {
  fw::WindowDefinition main;
  main.label = "main";
  main.url = "index.html";
  main.title = "Korvel PDF Editor";
  main.width = 1200;
  main.height = 800;
  main.center = true;
  main.resizable = true;
  main.decorations = false;
  main.transparent = false;
  main.always_on_top = false;
  main.visible = false;
  main.drag_drop_enabled = false;

  fw::WindowDefinition splash;
  splash.label = "splashscreen";
  splash.url = "/splash.html";
  // The startup benchmark finds the splash window by this exact title, so changing it breaks that
  // measurement.
  splash.title = "Starting Brannock...";
  splash.width = 530;
  splash.height = 380;
  splash.center = true;
  splash.resizable = false;
  splash.decorations = false;
  splash.transparent = true;
  splash.always_on_top = true;
  splash.visible = true;
  splash.drag_drop_enabled = true;

  return {main, splash};
}

}  // namespace korvel
