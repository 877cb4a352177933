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

// The program's pages run only what the program serves: its own scripts and
// workers, WebAssembly for the OCR engine and PDF.js, pictures it draws
// (data: and blob:), and inline styles (the splash page, React's style
// attributes). No page-side API object.
fw::SecuritySettings security_settings() {
  return {"default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; worker-src 'self'; connect-src 'self'; "
          "img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; font-src 'self' data:; "
          "object-src 'none'; frame-src 'none'; base-uri 'none'; form-action 'none'",
          false};
}

}  // namespace korvel
