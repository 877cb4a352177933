#pragma once
// Where the scope's folder variables point on this desktop: the XDG base
// folders under the application identifier and the XDG user folders.
#include <functional>
#include <optional>
#include <string>

#include "framework/core/path_scope.hpp"

namespace korvel {

// Reads one environment variable; none when it is not set.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

// $APPCONFIG  $XDG_CONFIG_HOME/ID            (default ~/.config)
// $APPDATA    $XDG_DATA_HOME/ID              (default ~/.local/share)
// $APPLOCALDATA  the same as $APPDATA: XDG has no roaming/local split
// $APPCACHE   $XDG_CACHE_HOME/ID             (default ~/.cache)
// $APPLOG     $XDG_STATE_HOME/ID/logs        (default ~/.local/state)
// $TEMP       $TMPDIR, else /tmp
// $HOME       $HOME, else the password database's home folder
// $DESKTOP, $DOCUMENT, $DOWNLOAD  from $XDG_CONFIG_HOME/user-dirs.dirs,
//             else ~/Desktop, ~/Documents, ~/Downloads
// Relative values of the XDG variables are ignored, as the XDG rules say.
fw::ScopeFolders resolve_scope_folders(const std::string& identifier, const EnvLookup& env);

// The same for this process's environment and the program's identifier.
fw::ScopeFolders app_scope_folders();

}  // namespace korvel
