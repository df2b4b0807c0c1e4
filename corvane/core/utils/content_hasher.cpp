#include "corvane/core/utils/content_hasher.h"

#include "foundation/bytes/bytes.h"

#include <openssl/evp.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "foundation/text/utf8.h"

namespace corvane {

namespace {

using Json = foundation::Json;

constexpr char32_t kNextLine = 0x85;

// SHA-256 fed in pieces: small pieces are gathered into a block first, large
// spans of the caller's input go straight in (putStable), so the text is not
// copied whole. Pipelined, a helper thread digests the full blocks and those
// spans while the caller fills the next block (for inputs large enough to pay
// for the thread); anything else is then copied, as it may change meanwhile.
class Sha256Stream {
  // Looked up once: the library's own name for it is looked up again at every start.
  static const EVP_MD* sha256() {
    static const EVP_MD* md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return md;
  }

 public:
  explicit Sha256Stream(bool pipelined = false)
      : ctx_(EVP_MD_CTX_new()),
        blockCount_(pipelined ? kPipelineBlocks : 1),
        // A digest of its own thread gathers large blocks; one of a short text needs no 64 KB
        // (fresh pages at every capture).
        blockSize_(pipelined ? kBlock : kDirect) {
    if (ctx_ == nullptr || sha256() == nullptr || EVP_DigestInit_ex(ctx_, sha256(), nullptr) != 1) {
      EVP_MD_CTX_free(ctx_);
      throw std::runtime_error("SHA-256 digest failed");
    }
    blocks_ =
        std::make_unique_for_overwrite<char[]>(blockCount_ * blockSize_);  // written before read
    if (pipelined) helper_ = std::thread([this] { digestQueued(); });
  }
  ~Sha256Stream() {
    stopHelper();
    EVP_MD_CTX_free(ctx_);
  }
  Sha256Stream(const Sha256Stream&) = delete;
  Sha256Stream& operator=(const Sha256Stream&) = delete;

  // Bytes that stay as they are until the digest is taken.
  void putStable(const char* data, std::size_t size) {
    if (size < kDirect) {
      copyIn(data, size);
      return;
    }
    flush();
    update({data, size, -1});
  }
  // Bytes the caller may change or free as soon as this returns.
  void put(const char* data, std::size_t size) {
    if (helper_.joinable())
      copyIn(data, size);
    else
      putStable(data, size);
  }
  void put(std::string_view text) { put(text.data(), text.size()); }
  void put(char c) {
    if (used_ == blockSize_) flush();
    block()[used_++] = c;
  }

  std::string hexDigest() {
    flush();
    stopHelper();
    if (error_) throw std::runtime_error("SHA-256 digest failed");
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx_, digest.data(), &length) != 1)
      throw std::runtime_error("SHA-256 digest failed");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
      text += kHex[digest[i] >> 4];
      text += kHex[digest[i] & 0x0F];
    }
    return text;
  }

 private:
  static constexpr std::size_t kDirect = 4096;
  static constexpr std::size_t kBlock = 64 * 1024;
  static constexpr std::size_t kPipelineBlocks = 4;
  struct Piece {
    const char* data;
    std::size_t size;
    int block;  // the block to hand back once digested, or -1
  };

  char* block() { return blocks_.get() + std::size_t(current_) * blockSize_; }

  void copyIn(const char* data, std::size_t size) {
    while (size > 0) {
      if (used_ == blockSize_) flush();
      const std::size_t n = std::min(size, blockSize_ - used_);
      std::memcpy(block() + used_, data, n);
      used_ += n;
      data += n;
      size -= n;
    }
  }

  void flush() {
    if (used_ == 0) return;
    update({block(), used_, current_});
    used_ = 0;
    if (!helper_.joinable()) return;
    // The next free block; the helper frees them in order.
    std::unique_lock lock(mutex_);
    const int next = (current_ + 1) % int(blockCount_);
    changed_.wait(lock, [&] { return !busy_[std::size_t(next)]; });
    current_ = next;
  }

  void update(Piece piece) {
    if (!helper_.joinable()) {
      if (EVP_DigestUpdate(ctx_, piece.data, piece.size) != 1) error_ = true;
      return;
    }
    {
      std::lock_guard lock(mutex_);
      if (piece.block >= 0) busy_[std::size_t(piece.block)] = true;
      queue_.push_back(piece);
    }
    changed_.notify_all();
  }

  void digestQueued() {
    for (;;) {
      Piece piece{};
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !queue_.empty() || stopping_; });
        if (queue_.empty()) return;
        piece = queue_.front();
        queue_.pop_front();
      }
      const bool ok = EVP_DigestUpdate(ctx_, piece.data, piece.size) == 1;
      {
        std::lock_guard lock(mutex_);
        if (!ok) error_ = true;
        if (piece.block >= 0) busy_[std::size_t(piece.block)] = false;
      }
      changed_.notify_all();
    }
  }

  // Lets the helper digest what is queued, then ends it.
  void stopHelper() {
    if (!helper_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    helper_.join();
  }

  EVP_MD_CTX* ctx_;
  std::size_t blockCount_;
  std::size_t blockSize_;
  std::unique_ptr<char[]> blocks_;
  int current_ = 0;
  std::size_t used_ = 0;
  bool error_ = false;  // guarded by mutex_ while the helper runs
  std::thread helper_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Piece> queue_;
  std::array<bool, kPipelineBlocks> busy_{};
  bool stopping_ = false;
};

struct StringSink {
  std::string& out;
  void put(const char* data, std::size_t size) { out.append(data, size); }
  void putStable(const char* data, std::size_t size) { put(data, size); }
  void put(char c) { out += c; }
};

// Two Base64 characters for each 12 bits.
const std::array<std::uint16_t, 4096>& base64Pairs() {
  static const auto table = [] {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::array<std::uint16_t, 4096> pairs{};
    for (int i = 0; i < 4096; ++i) {
      const char two[2] = {kAlphabet[i >> 6], kAlphabet[i & 63]};
      std::memcpy(&pairs[std::size_t(i)], two, 2);
    }
    return pairs;
  }();
  return table;
}

// Base64 of the bytes in blocks, each encoded straight into the digest.
void putBase64(Sha256Stream& sha, const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kIn = 3 * 16 * 1024;
  const auto& pairs = base64Pairs();
  std::array<char, kIn / 3 * 4 + 4> encoded{};
  while (size > 0) {
    const std::size_t n = std::min(size, kIn);
    const std::size_t whole = n / 3 * 3;
    char* out = encoded.data();
    for (std::size_t i = 0; i < whole; i += 3, out += 4) {
      const std::uint32_t v = (std::uint32_t(data[i]) << 16) | (std::uint32_t(data[i + 1]) << 8) |
                              std::uint32_t(data[i + 2]);
      std::memcpy(out, &pairs[v >> 12], 2);
      std::memcpy(out + 2, &pairs[v & 0xFFF], 2);
    }
    if (n > whole) {  // the last one or two bytes, padded
      const std::string tail = foundation::base64Encode(
          std::string_view(reinterpret_cast<const char*>(data + whole), n - whole));
      std::memcpy(out, tail.data(), 4);
      out += 4;
    }
    sha.put(encoded.data(), std::size_t(out - encoded.data()));
    data += n;
    size -= n;
  }
}

// Bytes that may start white space or U+0085: the ASCII blanks and the lead
// bytes of U+0085, U+00A0, U+1680, U+2000.., U+3000 and U+FEFF.
constexpr std::array<bool, 256> kMayStartBlank = [] {
  std::array<bool, 256> table{};
  for (int c : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0xC2, 0xE1, 0xE2, 0xE3, 0xEF}) table[c] = true;
  return table;
}();

// Whether white space (as ECMAScript's \s) or U+0085 starts at p. Every
// other byte, malformed ones included, is kept as it is, so it needs no
// decoding: a lead byte is never a continuation byte, so the split into
// characters cannot differ.
inline bool startsBlank(const unsigned char* p, std::size_t left) {
  const unsigned char c = p[0];
  if (!kMayStartBlank[c]) return false;
  if (c < 0x80) return true;
  if (left < 2) return false;
  if (c == 0xC2) return p[1] == 0x85 || p[1] == 0xA0;
  if (left < 3) return false;
  switch (c) {
    case 0xE1:
      return p[1] == 0x9A && p[2] == 0x80;
    case 0xE2:
      if (p[1] == 0x81) return p[2] == 0x9F;
      return p[1] == 0x80 &&
             ((p[2] >= 0x80 && p[2] <= 0x8A) || p[2] == 0xA8 || p[2] == 0xA9 || p[2] == 0xAF);
    case 0xE3:
      return p[1] == 0x80 && p[2] == 0x80;
    default:  // 0xEF
      return p[1] == 0xBB && p[2] == 0xBF;
  }
}

// The normalised text (see ContentHasher::normalizeString) written to the
// sink in spans of the input (which must outlive the digest). What follows the last kept character
// (blanks and U+0085) is held back until another kept character comes.
template <typename Sink>
void normalizeInto(std::string_view text, Sink& out) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto cp = foundation::utf8::decodeAt(text, pos);
    if (!cp.valid || !foundation::utf8::isTrimmedWhiteSpace(cp.value)) break;
    pos += cp.length;
  }
  // Mostly one blank; U+0085 makes it longer.
  std::string held;
  bool heldBlank = false;
  bool inRun = false;
  auto keep = [&](const char* data, std::size_t size) {
    if (heldBlank) {
      out.put(' ');
      heldBlank = false;
    } else if (!held.empty()) {
      out.put(held.data(), held.size());
      held.clear();
    }
    out.putStable(data, size);
    inRun = false;
  };
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  while (pos < size) {
    // Kept characters with single blanks between them are most of what gets
    // hashed: they pass as one span.
    const std::size_t start = pos;
    while (pos < size) {
#if defined(__SSE2__)
      // Sixteen bytes at a time: what cannot start white space or U+0085, and
      // single blanks between such bytes, passes. The first other byte stops
      // the scan, so a byte is only ever judged after the characters before
      // it were.
      while (pos + 16 <= size) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + pos));
        auto eq = [&v](unsigned char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(char(c))); };
        // Below 0x21 as unsigned bytes: the blanks and the control characters.
        const __m128i low = _mm_cmplt_epi8(_mm_xor_si128(v, _mm_set1_epi8(char(0x80))),
                                           _mm_set1_epi8(char(0x21 ^ 0x80)));
        const __m128i leads =
            _mm_or_si128(_mm_or_si128(eq(0xC2), eq(0xE1)),
                         _mm_or_si128(_mm_or_si128(eq(0xE2), eq(0xE3)), eq(0xEF)));
        const unsigned special = unsigned(_mm_movemask_epi8(_mm_or_si128(low, leads)));
        const unsigned blank = unsigned(_mm_movemask_epi8(eq(' ')));
        const unsigned single = blank & ~(special << 1) & ~(special >> 1) & 0x7FFEu;
        const unsigned stop = special & ~single;
        if (stop == 0) {
          pos += 16;
          continue;
        }
        pos += std::size_t(__builtin_ctz(stop));
        break;
      }
      if (pos >= size) break;
#endif
      if (!startsBlank(bytes + pos, size - pos)) {
        ++pos;
      } else if (bytes[pos] == ' ' && !(inRun && pos == start) && pos + 1 < size &&
                 !startsBlank(bytes + pos + 1, size - pos - 1)) {
        pos += 2;
      } else {
        break;
      }
    }
    if (pos > start) keep(text.data() + start, pos - start);
    if (pos >= size) break;
    // White space or U+0085 starts here (see startsBlank).
    const unsigned char c = bytes[pos];
    if (c == 0xC2 && bytes[pos + 1] == 0x85) {
      if (heldBlank) held += ' ';
      heldBlank = false;
      held.append(text.data() + pos, 2);
      inRun = false;
      pos += 2;
      continue;
    }
    if (!inRun) {
      if (held.empty()) {
        heldBlank = true;
      } else {
        held += ' ';
      }
    }
    inRun = true;
    if (c < 0x80) {
      do {
        ++pos;
      } while (pos < size && (bytes[pos] == ' ' || (bytes[pos] >= 0x09 && bytes[pos] <= 0x0D)));
    } else {
      pos += c == 0xC2 ? 2 : 3;
    }
  }
}

// Quotation mark and backslash escaped, control characters as \b \t \n \f \r
// or \u00xx; everything else as it is.
std::string jsonStringLiteral(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0x0F];
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

// How a plain value reads as text: a string as itself, lists and maps as
// "[a, b]" and "{k: v}".
std::string textForm(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::string:
      return value.get_ref<const Json::string_t&>();
    case Json::value_t::array: {
      std::string text = "[";
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (i > 0) text += ", ";
        text += textForm(value[i]);
      }
      return text + "]";
    }
    case Json::value_t::object: {
      std::string text = "{";
      bool first = true;
      for (const auto& [key, item] : value.get_ref<const Json::object_t&>()) {
        if (!first) text += ", ";
        first = false;
        text += key + ": " + textForm(item);
      }
      return text + "}";
    }
    default:
      return value.dump();
  }
}

bool isIntegerList(const Json& value) {
  return value.is_array() && std::all_of(value.begin(), value.end(), [](const Json& element) {
           return element.is_number_integer();
         });
}

std::vector<std::uint8_t> byteValues(const Json& list) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(list.size());
  for (const Json& element : list) {
    const auto v = element.get<std::int64_t>();
    if (v < 0 || v > 255) throw std::invalid_argument("Not a byte value: " + element.dump());
    bytes.push_back(static_cast<std::uint8_t>(v));
  }
  return bytes;
}

std::string jsonPiece(const Json& value) {
  if (value.is_object()) return ContentHasher::stableJson(value);
  if (isIntegerList(value)) {
    const auto bytes = byteValues(value);
    return foundation::base64Encode(bytes);
  }
  return ContentHasher::normalizeString(textForm(value));
}

// One part's piece, straight into the digest. Text pieces come out of the
// normaliser already normal, so normalising the joined text again would
// change nothing; JSON maps may hold blank runs in their keys and are
// normalised here instead.
void putPiece(Sha256Stream& sha, const ContentPart& part) {
  const auto& value = part.value();
  if (std::holds_alternative<std::monostate>(value)) {
    sha.put(std::string_view("<null>"));
  } else if (const auto* text = std::get_if<std::string>(&value)) {
    normalizeInto(*text, sha);
  } else if (const auto* textView = std::get_if<std::string_view>(&value)) {
    normalizeInto(*textView, sha);
  } else if (const auto* bytes = std::get_if<ContentPart::Bytes>(&value)) {
    putBase64(sha, bytes->data(), bytes->size());
  } else if (const auto* bytesView = std::get_if<ContentPart::BytesView>(&value)) {
    putBase64(sha, bytesView->data(), bytesView->size());
  } else {
    // The JSON text lives only here: its normal form is copied in.
    std::string normal;
    StringSink sink{normal};
    normalizeInto(jsonPiece(std::get<Json>(value)), sink);
    sha.put(normal.data(), normal.size());
  }
}

}  // namespace

namespace {
// From this much text on, digesting beside the normaliser pays for its
// thread. Bytes are not counted: their Base64 is made faster than it is
// digested, so the pipeline would only wait.
constexpr std::size_t kPipelineFrom = 256 * 1024;

std::size_t textSizeOf(const ContentPart& part) {
  if (const auto* text = std::get_if<std::string>(&part.value())) return text->size();
  if (const auto* view = std::get_if<std::string_view>(&part.value())) return view->size();
  return 0;
}
}  // namespace

std::string ContentHasher::hashOfParts(const std::vector<ContentPart>& parts) {
  std::size_t total = 0;
  for (const ContentPart& part : parts) total += textSizeOf(part);
  Sha256Stream sha(total >= kPipelineFrom);
  for (const ContentPart& part : parts) {
    putPiece(sha, part);
    sha.put('|');
  }
  return sha.hexDigest();
}

std::string ContentHasher::hashString(std::string_view text) {
  Sha256Stream sha(text.size() >= kPipelineFrom);
  normalizeInto(text, sha);
  return sha.hexDigest();
}

std::string ContentHasher::hashBytes(const std::vector<std::uint8_t>& bytes) {
  Sha256Stream sha;
  sha.put(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return sha.hexDigest();
}

std::string ContentHasher::normalizeString(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  StringSink sink{out};
  normalizeInto(text, sink);
  return out;
}

std::string ContentHasher::stableJson(const Json& map) {
  struct Entry {
    std::u16string order;
    const std::string* key;
    const Json* value;
  };
  std::vector<Entry> entries;
  entries.reserve(map.size());
  // get_ref raises the library's type_error for anything but a map.
  for (const auto& [key, value] : map.get_ref<const Json::object_t&>()) {
    entries.push_back({foundation::utf8::toUtf16(key), &key, &value});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.order != b.order ? a.order < b.order : *a.key < *b.key;
  });

  std::string out = "{";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) out += ',';
    out += jsonStringLiteral(*entries[i].key);
    out += ':';
    out += valueToStableJson(*entries[i].value);
  }
  return out + "}";
}

std::string ContentHasher::valueToStableJson(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::object:
      return stableJson(value);
    case Json::value_t::array: {
      std::string out = "[";
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (i > 0) out += ',';
        out += valueToStableJson(value[i]);
      }
      return out + "]";
    }
    case Json::value_t::string:
      return jsonStringLiteral(normalizeString(value.get_ref<const Json::string_t&>()));
    case Json::value_t::boolean:
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return value.dump();
    default:
      return jsonStringLiteral(normalizeString(textForm(value)));
  }
}

}  // namespace corvane
