#pragma once
// The scripts the host runs in every page before the page's own, as the
// build embeds them from the .js files of this folder.
#include <string_view>

namespace fw::scripts {

// The call transport: __KORVEL_CALL_KEY__ and __KORVEL_WINDOW_LABEL__ stand
// where the key and the window's label go, as JSON string literals.
extern const std::string_view internals;
// The message and yes/no dialogs in place of the page's alert and confirm.
extern const std::string_view dialog;
// Link clicks that ask for a new window, handed to the host.
extern const std::string_view opener;
// Presses on data-drag-region elements as window moves and maximise toggles.
extern const std::string_view window;

}  // namespace fw::scripts
