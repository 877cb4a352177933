/*
 * Keeps open uploads in a map keyed by window and name, each a memory file with its size and a
 * serial. piece() opens or continues one and returns a Piece; add() writes bytes, and done() lets
 * the next piece come. take() removes the upload and seals its file. A Piece finds its upload by
 * serial, so one left over from a closed upload of that name touches nothing.
 */
#include "framework/core/body_uploads.hpp"

#include "framework/core/file_limits.hpp"

namespace fw {

BodyUploads::Upload* BodyUploads::find(const Key& key, std::uint64_t serial) {
  auto found = uploads_.find(key);
  return found != uploads_.end() && found->second.serial == serial ? &found->second : nullptr;
}

BodyUploads::Piece::~Piece() {
  // A Piece ended without done() drops its upload; after done() uploads_ is null and nothing
  // happens.
  if (uploads_ && uploads_->find({owner_, id_}, serial_)) uploads_->uploads_.erase({owner_, id_});
}

Status BodyUploads::Piece::add(std::span<const std::uint8_t> bytes) {
  Upload* open = uploads_ ? uploads_->find({owner_, id_}, serial_) : nullptr;
  if (!open) return Error{"the upload is no longer open"};
  // Checked before the write, so an upload's size never passes kLargestFileBytes.
  if (open->size + bytes.size() > kLargestFileBytes) return Error{"the bytes are larger than " + largest_file_text()};
  if (auto added = append_to_memory_file(open->file.get(), bytes); !added) return added;
  open->size += bytes.size();
  return ok_status();
}

void BodyUploads::Piece::done() {
  if (!uploads_) return;
  if (Upload* open = uploads_->find({owner_, id_}, serial_)) open->receiving = false;
  uploads_ = nullptr;
}

void BodyUploads::drop_idle(Clock::time_point now) {
  for (auto it = uploads_.begin(); it != uploads_.end();) {
    // Only uploads with no piece on the way are dropped; a receiving one is kept however old.
    if (!it->second.receiving && now - it->second.last_piece > kIdleLimit) it = uploads_.erase(it);
    else ++it;
  }
}

Result<BodyUploads::Piece> BodyUploads::piece(const std::string& owner, const std::string& id, std::uint64_t offset,
                                              Clock::time_point now) {
  if (id.empty() || id.size() > 64) return Error{"the upload's name is missing or too long"};
  const Key key{owner, id};
  auto found = uploads_.find(key);
  if (offset == 0) {
    if (found != uploads_.end()) return Error{"an upload of that name is open already"};
    // Idle uploads are cleared only when a new one opens, before the window's open ones are
    // counted.
    drop_idle(now);
    if (open_count(owner) >= kOpenLimit) return Error{"too many uploads are open in this window"};
    auto file = new_memory_file();
    if (!file) return Error{file.error()};
    found = uploads_.emplace(key, Upload{std::move(file).value(), 0, false, now, ++opened_}).first;
  } else if (found == uploads_.end()) {
    return Error{"no upload of that name is open"};
  } else if (found->second.receiving || found->second.size != offset) {
    // Pieces out of order would leave a hole or an overlap: the upload goes.
    uploads_.erase(found);
    return Error{"the piece does not follow the pieces before it"};
  }
  found->second.receiving = true;
  found->second.last_piece = now;
  return Piece(*this, owner, id, found->second.serial);
}

Result<OwnedFd> BodyUploads::take(const std::string& owner, const std::string& id) {
  auto found = uploads_.find({owner, id});
  if (found == uploads_.end()) return Error{"no upload of that name is open"};
  OwnedFd file = std::move(found->second.file);
  const bool receiving = found->second.receiving;
  uploads_.erase(found);
  // The upload is erased first, so a take while a piece is still coming ends it too.
  if (receiving) return Error{"the upload's last piece has not come"};
  if (auto sealed = seal_memory_file(file.get()); !sealed) return Error{sealed.error()};
  return file;
}

std::size_t BodyUploads::open_count(const std::string& owner) const {
  std::size_t count = 0;
  // Keys sort by window, then name, so one window's uploads lie together from (owner, "").
  for (auto it = uploads_.lower_bound({owner, std::string()}); it != uploads_.end() && it->first.first == owner; ++it)
    ++count;
  return count;
}

}  // namespace fw
