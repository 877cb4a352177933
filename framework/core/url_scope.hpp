#pragma once
// Global address scope of the opener service: an allow list of address
// patterns where "*" is any run of characters.
#include <string>
#include <string_view>
#include <vector>

namespace fw {

class UrlScope {
 public:
  explicit UrlScope(std::vector<std::string> allow);
  bool allowed(std::string_view url) const;

 private:
  std::vector<std::string> allow_;
};

}  // namespace fw
