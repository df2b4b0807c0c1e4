#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "corvane/core/storage/box_key.h"
#include "corvane/core/storage/box_value.h"
#include "foundation/errors/exception.h"
#include "foundation/json/json.h"

namespace corvane {

// A key or value that cannot be put into a frame, or a frame whose checksum
// holds but whose content cannot be decoded.
class BoxFormatError : public foundation::Exception {
 public:
  using Exception::Exception;
};

// The frame codec of the box file: a plain sequence of frames, each
// [u32 length][key][typed value, absent for a deletion][u32 CRC-32], all
// little-endian. Runs on the state store's worker thread (and in tests).
class BoxFile {
 public:
  static constexpr std::uint64_t kMaxFrameLength = 0xFFFFFFFFu;
  static constexpr std::size_t kMaxTextKeyBytes = 255;
  // Deeper values are refused when written and undecodable when read, so
  // neither side recurses without bound.
  static constexpr int kMaxNesting = 256;

  // Appends one frame; a null value makes a deletion frame. Throws
  // BoxFormatError, leaving `out` as it was, for a key or value that cannot be
  // written or a frame longer than maxFrameLength.
  static void appendFrame(std::vector<std::uint8_t>& out, const BoxKey& key,
                          const foundation::Json* value,
                          std::uint64_t maxFrameLength = kMaxFrameLength);
  static void appendFrame(std::vector<std::uint8_t>& out, const BoxKey& key, const BoxValue* value,
                          std::uint64_t maxFrameLength = kMaxFrameLength);

  // Throws BoxFormatError for a key that no frame can hold.
  static void checkKey(const BoxKey& key);

  // The bytes appendFrame writes for the value (its typed value) and for a whole frame of the
  // key with it, worked out without writing them, so a holder can keep its writes within a size.
  static std::uint64_t valueLength(const foundation::Json& value);
  static std::uint64_t frameLength(const BoxKey& key, const foundation::Json& value);

  struct Frame {
    BoxKey key;
    std::optional<BoxValue> value;  // none: a deletion
    std::uint32_t length;
  };
  enum class Status { frame, end, rejected };
  struct ReadResult {
    Status status;
    std::optional<Frame> frame;
  };
  // Reads the frame at `offset` of the data: `end` when no byte is left,
  // `rejected` for a short frame, a bad length or a checksum mismatch. Throws
  // BoxFormatError for a frame that passes its checksum but cannot be decoded.
  static ReadResult readFrame(const std::uint8_t* data, std::size_t size, std::size_t offset);
};

}  // namespace corvane
