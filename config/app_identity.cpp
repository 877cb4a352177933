#include "config/app_identity.hpp"

#include <stdexcept>

namespace korvel {

fw::AppIdentity app_identity() {
  auto version = fw::parse_semantic_version("1.1.0");
  if (!version) throw std::runtime_error("the version text 1.1.0 is not a semantic version");
  return {
      "Korvel PDF Editor",
      *version,
      "com.korvel.papyrine",
      "Brannock Software",
      "A Professional Grade high quality PDF Editor Suite",
      "KORVEL-PDF-EDITOR",
  };
}

fw::BuildSettings build_settings() { return {"../dist", "http://localhost:1420"}; }

// No content security policy, no page-side API object.
fw::SecuritySettings security_settings() { return {}; }

}  // namespace korvel
