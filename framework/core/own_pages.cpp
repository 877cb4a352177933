#include "framework/core/own_pages.hpp"

namespace fw {

const std::string& own_origin() {
  static const std::string origin = std::string(kScheme) + "://" + kHost;
  return origin;
}

bool is_own_page(std::string_view address) {
  const std::string& origin = own_origin();
  // The slash keeps "korvel://localhost.other/" and "korvel://localhost@x/" out.
  return address.size() > origin.size() && address.substr(0, origin.size()) == origin &&
         address[origin.size()] == '/';
}

}  // namespace fw
