#pragma once
// What the pages may call and touch: the command grants of each window and
// the global scopes of the fs and opener services.
#include <string>
#include <vector>

#include "framework/core/acl.hpp"
#include "framework/core/path_scope.hpp"
#include "framework/core/url_scope.hpp"

namespace korvel {

// Every grant of the program; window `main` holds all of them, window
// `splashscreen` none.
std::vector<fw::CommandGrant> command_grants();

// Pattern texts of the fs scope, in order.
const std::vector<std::string>& fs_scope_allow();
const std::vector<std::string>& fs_scope_deny();

// Pattern texts of the opener scope, in order.
const std::vector<std::string>& opener_scope_allow();

fw::CommandAcl build_command_acl();
fw::PathScope build_fs_scope(const fw::ScopeFolders& folders);
fw::UrlScope build_opener_scope();

}  // namespace korvel
