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

// Walks the chunks in [at, end) the way the importer does: a length below
// the header's 6 bytes moves on by the header only, a chunk running past the
// file ends the walk (the importer refuses it), and a chunk running past its
// parent is read whole (the importer reads it, then fails on the next).
// visit(id, at, chunkEnd).
template <class Visit>
void EachChunk(const std::string& s, std::size_t at, std::size_t end, Visit&& visit) {
  while (at + 6 <= end) {
    std::uint16_t id = U16(s, at);
    std::uint32_t length = U32(s, at + 2);
    if (length < 6) {
      at += 6;
      continue;
    }
    if (length > s.size() - at) return;
    visit(id, at, at + length);
    at += length;
  }
}

std::string Hex(std::uint16_t id) {
  const char* digits = "0123456789ABCDEF";
  std::string out = "0x";
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(digits[(id >> shift) & 0xF]);
  return out;
}

}  // namespace

void Check3dsCounts(const std::string& file) {
  // Keyframer (0xB000) inside the main chunk, object tracks (0xB001..0xB007)
  // inside it, key tracks inside those. A key is a frame number, flags and
  // its value: at least this many bytes.
  auto minKeyBytes = [](std::uint16_t id) -> std::size_t {
    switch (id) {
      case 0xB020: return 4 + 2 + 12;  // position
      case 0xB021: return 4 + 2 + 16;  // rotation: angle and axis
      case 0xB022: return 4 + 2 + 12;  // scale
      case 0xB023: return 4 + 2 + 4;   // field of view
      case 0xB024: return 4 + 2 + 4;   // roll
      case 0xB025: return 4 + 2 + 4;   // hot spot
      case 0xB026: return 4 + 2 + 4;   // fall-off
      case 0xB029: return 4 + 2;       // hide
      default: return 0;
    }
  };
  // Vertices and faces of all objects (16-bit counts each, but any number of
  // objects): the whole scene is held at once, several times over.
  std::uint64_t vertices = 0, faces = 0;
  auto countMesh = [&](std::size_t at, std::size_t end) {
    const std::size_t zero = file.find('\0', at + 6);
    if (zero == std::string::npos || zero >= end) return;
    EachChunk(file, zero + 1, end, [&](std::uint16_t id, std::size_t at, std::size_t end) {
      if (id != 0x4100) return;
      EachChunk(file, at + 6, end, [&](std::uint16_t id, std::size_t at, std::size_t) {
        if (id == 0x4110) vertices += U16(file, at + 6);
        if (id == 0x4120) faces += U16(file, at + 6);
      });
    });
  };
  EachChunk(file, 0, file.size(), [&](std::uint16_t id, std::size_t at, std::size_t end) {
    if (id != 0x4D4D) return;
    EachChunk(file, at + 6, end, [&](std::uint16_t id, std::size_t at, std::size_t end) {
      if (id == 0x3D3D) {
        EachChunk(file, at + 6, end, [&](std::uint16_t id, std::size_t at, std::size_t end) {
          if (id == 0x4000) countMesh(at, end);
        });
        if (vertices > kMax3dsVertices || faces > kMax3dsFaces)
          throw std::runtime_error("the scene holds " + std::to_string(vertices) + " vertices and " +
                                   std::to_string(faces) + " faces; at most " + std::to_string(kMax3dsVertices) +
                                   " and " + std::to_string(kMax3dsFaces) + " are read");
      }
      if (id != 0xB000) return;
      int nodes = 0;
      EachChunk(file, at + 6, end, [&](std::uint16_t id, std::size_t at, std::size_t end) {
        if (id < 0xB001 || id > 0xB007) return;
        if (++nodes > kMax3dsKeyframerNodes)
          throw std::runtime_error("the keyframer at byte " + std::to_string(at) + " holds more than " +
                                   std::to_string(kMax3dsKeyframerNodes) + " object nodes");
        EachChunk(file, at + 6, end, [&](std::uint16_t id, std::size_t at, std::size_t end) {
          std::size_t key = minKeyBytes(id);
          if (key == 0) return;
          // 10 bytes of flags before the 32-bit count.
          std::size_t keys = at + 20 <= end ? end - (at + 20) : 0;
          std::uint32_t count = at + 20 <= file.size() ? U32(file, at + 16) : 0;
          if (std::uint64_t{count} * key > keys) {
            throw std::runtime_error("keyframe track " + Hex(id) + " at byte " + std::to_string(at) + " counts " +
                                     std::to_string(count) + " keys, but its chunk holds " + std::to_string(keys) +
                                     " bytes");
          }
        });
      });
    });
  });
}

std::string RestoreMaterialNames3ds(const std::string& file, const std::vector<std::string>& names) {
  if (file.size() < 6 || U16(file, 0) != 0x4D4D) throw std::runtime_error("not a 3DS file");
  std::string out = Rewriter{file, names}.Chunk(0);
  // Anything after the main chunk is kept as it was.
  return out + file.substr(U32(file, 2));
}

}  // namespace platform
