#pragma once
#include "framework/core/invoke.hpp"

namespace korvel {

// The program's command handler: answers get_file_metadata and
// scan_folder_for_pdfs (names compared byte for byte) and reports every
// other call as not handled, without answering it.
bool dispatch_command(fw::Invoke& call);

}  // namespace korvel
