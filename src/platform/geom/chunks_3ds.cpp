// A minimal 3DS chunk tree: enough structure to rewrite material names and
// recompute the lengths of the chunks around them.
#include "platform/geom/chunks_3ds.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace platform {
namespace {

// Chunks we look inside, with how many bytes of their own data come before
// their sub-chunks (-1: a zero-terminated name; -2: a face list, whose size
// is read from its count). Everything else is kept as opaque bytes.
int PrefixKind(std::uint16_t id) {
  switch (id) {
    case 0x4D4D:  // main
    case 0x3D3D:  // editor
    case 0x4100:  // triangle mesh
    case 0xAFFF:  // material
      return 0;
    case 0x4000:  // named object
      return -1;
    case 0x4120:  // face list
      return -2;
    default:
      return -3;  // not a container
  }
}

std::uint16_t U16(const std::string& s, std::size_t at) {
  if (at + 2 > s.size()) throw std::runtime_error("3DS chunk cut short");
  return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8);
}
std::uint32_t U32(const std::string& s, std::size_t at) {
  return U16(s, at) | static_cast<std::uint32_t>(U16(s, at + 2)) << 16;
}

struct Rewriter {
  const std::string& in;
  const std::vector<std::string>& names;

  std::string Rename(const std::string& written) const {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (written == names[i] + "_" + std::to_string(i)) return names[i];
    }
    return written;
  }

  // Rewrites the chunk at [at, at + length) and returns its new bytes.
  std::string Chunk(std::size_t at) const {
    std::uint16_t id = U16(in, at);
    std::uint32_t length = U32(in, at + 2);
    if (length < 6 || at + length > in.size()) throw std::runtime_error("3DS chunk length out of range");
    std::size_t end = at + length, body = at + 6;
    std::string data;
    if (id == 0xA000 || id == 0x4130) {
      // Material name / faces' material group: a name, then (for a group) face numbers.
      std::size_t zero = in.find('\0', body);
      if (zero == std::string::npos || zero >= end) throw std::runtime_error("3DS name not terminated");
      data = Rename(in.substr(body, zero - body));
      data.push_back('\0');
      data += in.substr(zero + 1, end - zero - 1);
    } else {
      int kind = PrefixKind(id);
      if (kind == -3) return in.substr(at, length);
      std::size_t subs = body;
      if (kind == -1) {
        std::size_t zero = in.find('\0', body);
        if (zero == std::string::npos || zero >= end) throw std::runtime_error("3DS name not terminated");
        subs = zero + 1;
      } else if (kind == -2) {
        subs = body + 2 + std::size_t{U16(in, body)} * 8;
      }
      if (subs > end) throw std::runtime_error("3DS chunk data out of range");
      data = in.substr(body, subs - body);
      while (subs < end) {
        std::uint32_t sub = U32(in, subs + 2);
        data += Chunk(subs);
        subs += sub;
      }
    }
    std::string out(6, '\0');
    std::uint32_t newLength = static_cast<std::uint32_t>(data.size() + 6);
    out[0] = static_cast<char>(id & 0xFF);
    out[1] = static_cast<char>(id >> 8);
    for (int k = 0; k < 4; ++k) out[2 + k] = static_cast<char>((newLength >> (8 * k)) & 0xFF);
    return out + data;
  }
};

}  // namespace

std::string RestoreMaterialNames3ds(const std::string& file, const std::vector<std::string>& names) {
  if (file.size() < 6 || U16(file, 0) != 0x4D4D) throw std::runtime_error("not a 3DS file");
  std::string out = Rewriter{file, names}.Chunk(0);
  // Anything after the main chunk is kept as it was.
  return out + file.substr(U32(file, 2));
}

}  // namespace platform
