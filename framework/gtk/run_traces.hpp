#pragma once
// What a run would otherwise leave in the user's folders: the program keeps
// nothing between runs.

namespace fw::gtk {

// Files picked in the file chooser are not added to the user's recent files.
// Called once, after GTK is set up.
void keep_out_of_recent_files();

// Removes the folders WebKit's sandbox made for this process's web processes
// (".flatpak/webkit-<pid>-<n>" in the user's runtime folder, or in the cache
// folder where no runtime folder is set). Called when the windows are gone.
void remove_sandbox_folders();

}  // namespace fw::gtk
