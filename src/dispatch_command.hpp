#pragma once
#include "framework/core/invoke.hpp"
#include "framework/core/service.hpp"

namespace korvel {

// The program's command handler: answers get_file_metadata and
// scan_folder_for_pdfs (names compared byte for byte) and reports every
// other call as not handled, without answering it. The arguments are read
// at once; the file work runs on env's workers, as the services' does, so a
// long scan holds neither the windows nor other calls.
bool dispatch_command(fw::Invoke& call, fw::ServiceEnv& env);

}  // namespace korvel
