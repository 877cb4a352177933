/*
 * Declares the program's identity, build settings and page security policy.
 */
#pragma once
#include "framework/core/app_config.hpp"

namespace korvel {

fw::AppIdentity app_identity();
fw::BuildSettings build_settings();
fw::SecuritySettings security_settings();

}  // namespace korvel
