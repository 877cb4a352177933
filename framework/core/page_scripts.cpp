#include "framework/core/page_scripts.hpp"

#include <nlohmann/json.hpp>

namespace fw {

namespace {
// Raw-string JavaScript; %KEY% and %LABEL% are JSON string literals.
constexpr const char* kInternals = R"JS((() => {
  if (location.protocol !== 'korvel:' || location.host !== 'localhost') return;
  const key = %KEY%;
  const label = %LABEL%;
  const base = 'korvel://localhost/__korvel_invoke__/';
  const encoder = new TextEncoder();
  async function invoke(cmd, args = {}, options = {}) {
    const headers = { 'Korvel-Invoke-Key': key };
    for (const [name, value] of Object.entries((options && options.headers) || {})) headers[name] = String(value);
    let body;
    if (args instanceof ArrayBuffer) {
      body = new Uint8Array(args);
      headers['Content-Type'] = 'application/octet-stream';
    } else if (ArrayBuffer.isView(args)) {
      // A Blob body crashes WebKit's custom-scheme reader: always send bytes.
      body = new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
      headers['Content-Type'] = 'application/octet-stream';
    } else {
      body = encoder.encode(JSON.stringify(args === undefined ? {} : args));
      headers['Content-Type'] = 'application/json';
    }
    let response;
    try {
      response = await fetch(base + encodeURIComponent(cmd), { method: 'POST', headers, body });
    } catch (error) {
      throw String(error && error.message ? error.message : error);
    }
    if (!response.ok) throw await response.text();
    const type = response.headers.get('Content-Type') || '';
    if (type.startsWith('application/json')) return response.json();
    if (type.startsWith('application/octet-stream')) return response.arrayBuffer();
    return response.text();
  }
  Object.defineProperty(window, '__KORVEL_INTERNALS__', {
    value: Object.freeze({ invoke, metadata: Object.freeze({ currentWindow: Object.freeze({ label }) }) }),
    enumerable: false, writable: false, configurable: false,
  });
})();
)JS";

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}
}  // namespace

std::string internals_script(const std::string& call_key, const std::string& window_label) {
  std::string script = kInternals;
  replace_all(script, "%KEY%", nlohmann::json(call_key).dump());
  replace_all(script, "%LABEL%", nlohmann::json(window_label).dump());
  return script;
}

}  // namespace fw
