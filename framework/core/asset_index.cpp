/*
 * Indexes the compiled-in brotli assets by key and unpacks one on each get(). The map holds views
 * of the assets' own keys and pointers into their array, so that array must outlive the index.
 */
#include "framework/core/asset_index.hpp"

#include <brotli/decode.h>

namespace fw {

AssetIndex::AssetIndex(const EmbeddedAsset* assets, std::size_t count) {
  by_key_.reserve(count);
  // With duplicate keys emplace keeps the first.
  for (std::size_t i = 0; i < count; ++i) by_key_.emplace(assets[i].key, &assets[i]);
}

std::optional<Bytes> AssetIndex::get(std::string_view key) const {
  auto it = by_key_.find(key);
  if (it == by_key_.end()) return std::nullopt;
  const EmbeddedAsset& asset = *it->second;
  Bytes out(asset.size);
  std::size_t out_size = out.size();
  // A stream that fails or unpacks to another length than recorded gives none, never partial
  // bytes.
  if (BrotliDecoderDecompress(asset.packed_size, asset.data, &out_size, out.data()) !=
          BROTLI_DECODER_RESULT_SUCCESS ||
      out_size != asset.size) {
    return std::nullopt;
  }
  return out;
}

bool AssetIndex::contains(std::string_view key) const { return by_key_.count(key) != 0; }

std::vector<std::string> AssetIndex::keys() const {
  std::vector<std::string> out;
  for (const auto& [key, _] : by_key_) out.emplace_back(key);
  return out;
}

std::size_t AssetIndex::packed_bytes() const {
  std::size_t total = 0;
  for (const auto& [_, asset] : by_key_) total += asset->packed_size;
  return total;
}

}  // namespace fw
