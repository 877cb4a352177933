#pragma once
// Bytes of a scheme-road call that come ahead of it in pieces, each piece a
// request of its own, so that a page's large buffer is never copied whole on
// its way out of the web process. The pieces of one upload go, in order, into
// a memory file, which the call naming the upload then takes over sealed.
// One thread only (the event loop's).
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "framework/core/memory_file.hpp"
#include "framework/core/result.hpp"

namespace fw {

// The request headers that name an upload and place a piece in it (names lower-cased).
inline constexpr const char* kUploadHeader = "korvel-upload";
inline constexpr const char* kUploadOffsetHeader = "korvel-upload-offset";

class BodyUploads {
 public:
  using Clock = std::chrono::steady_clock;
  // Uploads one window may have open at once; an abandoned one (its page or
  // its window went away) is dropped when a new one opens after kIdleLimit
  // without a piece.
  static constexpr std::size_t kOpenLimit = 8;
  static constexpr Clock::duration kIdleLimit = std::chrono::seconds(60);

  // A piece that is on its way into an upload: its bytes are added as they
  // come, and done() when the last of them came. A piece given up before
  // done() (a failed read) drops its upload.
  class Piece {
   public:
    Piece(BodyUploads& uploads, std::string owner, std::string id, std::uint64_t serial) noexcept
        : uploads_(&uploads), owner_(std::move(owner)), id_(std::move(id)), serial_(serial) {}
    Piece(Piece&& other) noexcept
        : uploads_(std::exchange(other.uploads_, nullptr)), owner_(std::move(other.owner_)),
          id_(std::move(other.id_)), serial_(other.serial_) {}
    Piece& operator=(Piece&&) = delete;
    ~Piece();
    Status add(std::span<const std::uint8_t> bytes);
    void done();

   private:
    BodyUploads* uploads_;
    std::string owner_;
    std::string id_;
    std::uint64_t serial_;  // which upload of that name
  };

  // Starts the piece of upload `id` of `owner` (a window) that begins at
  // `offset`: 0 opens the upload, any other offset must be where the pieces
  // before it ended, with none of them still coming.
  Result<Piece> piece(const std::string& owner, const std::string& id, std::uint64_t offset, Clock::time_point now);
  // The whole upload, sealed, for the call that names it; it is closed here.
  Result<OwnedFd> take(const std::string& owner, const std::string& id);
  std::size_t open_count(const std::string& owner) const;

 private:
  struct Upload {
    OwnedFd file;
    std::uint64_t size = 0;
    bool receiving = false;
    Clock::time_point last_piece;
    std::uint64_t serial = 0;
  };
  using Key = std::pair<std::string, std::string>;
  void drop_idle(Clock::time_point now);
  // The upload a piece goes into, if it is still open.
  Upload* find(const Key& key, std::uint64_t serial);

  std::map<Key, Upload> uploads_;
  std::uint64_t opened_ = 0;
};

}  // namespace fw
