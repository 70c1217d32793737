// The screen-space layer: flat sprites and text over the scene.
#include "platform/render/renderer.h"

#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>

#include "platform/render/renderer_impl.h"

namespace platform {

void Renderer::Impl::BeginFlat(int mode, const glm::vec4& color) {
  // Under blending a texel too clear for the alpha test changes nothing
  // anyway (no depth is written here): only unblended quads discard.
  const unsigned p = FlatVariant(mode, alphaTest > 0.0f && !blendOn);
  UseProgram(p);
  glm::mat4 ortho = glm::ortho(0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, -1.0f, 1.0f);
  glUniformMatrix4fv(Uniform(p, "uProjection"), 1, GL_FALSE, glm::value_ptr(ortho));
  glUniform1i(Uniform(p, "uTexture"), 0);
  glUniform4fv(Uniform(p, "uColor"), 1, glm::value_ptr(color));
  glUniform1f(Uniform(p, "uAlphaTest"), alphaTest);
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(flatVao);
  glBindBuffer(GL_ARRAY_BUFFER, flatVbo);
}

void Renderer::Impl::DrawFlat(const float* vertices, std::size_t floats) {
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(floats * 4), vertices, GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(floats / 4));
  ++stats.drawCalls;
  stats.triangles += static_cast<long long>(floats / 12);
}

void Renderer::DrawSprite2D(const Sprite2D& s) {
  Impl& r = *impl_;
  r.boundProgram = 0;  // callers may have used programs of their own
  int mode = 0;
  Blending blending = Blending::Transparency;
  bool magnified = false, opaquePicture = false;
  if (s.material) {
    blending = s.material->blending == Blending::Opaque ? Blending::Transparency : s.material->blending;
    MaterialLibrary* lib = r.materials && r.materials->Find(s.material->name) == s.material ? r.materials : &r.own;
    if (unsigned t = r.Texture({s.material, lib})) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, t);
      mode = 1;
      // Drawn at its size or larger, a picture never reaches its smaller
      // mipmaps: plain bilinear filtering gives the same pixels for less work.
      const Image* picture = r.TexturePicture(s.material);
      magnified = picture && s.rotation == 0.0f && std::abs(s.width) >= picture->width * std::abs(s.tilesX) &&
                  std::abs(s.height) >= picture->height * std::abs(s.tilesY);
      const auto slot = r.textures.find(s.material);
      opaquePicture = slot != r.textures.end() && slot->second.minAlpha >= 1.0f;
    }
  }
  // The material's colour tints a modulated picture and is the colour of an
  // untextured one; a replacing picture keeps the material's alpha (fades).
  bool tint = s.material && (mode == 0 || s.material->textureMode == TextureMode::Modulate);
  glm::vec4 color = s.color * (tint ? s.material->diffuse : glm::vec4(1.0f, 1.0f, 1.0f, s.material ? s.material->diffuse.a : 1.0f));
  // A picture without a transparent texel drawn at full alpha looks the same
  // unblended, and the rasterizer then need not read the screen back (a menu
  // page is a whole screen of it).
  if (mode == 1 && opaquePicture && color.a >= 1.0f && blending == Blending::Transparency) blending = Blending::Opaque;
  r.ApplyBlending(blending, false);
  r.BeginFlat(mode, color);
  float a = glm::radians(s.rotation), c = std::cos(a), sn = std::sin(a);
  std::vector<float>& v = r.flatScratch;
  v.clear();
  for (auto [u, w] : {std::pair{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}}) {
    float dx = (u - 0.5f) * s.width, dy = (w - 0.5f) * s.height;
    v.insert(v.end(), {s.x + dx * c - dy * sn, s.y + dx * sn + dy * c, u * s.tilesX, w * s.tilesY});
  }
  if (magnified) glBindSampler(0, r.magnifySampler);
  r.DrawFlat(v.data(), v.size());
  if (magnified) glBindSampler(0, 0);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
}

void Renderer::DrawText2D(FontAtlas& font, std::string_view utf8, float x, float y, const glm::vec4& color,
                          float scaleX, float scaleY) {
  Impl& r = *impl_;
  r.boundProgram = 0;
  unsigned& texture = r.fontTextures[&font];
  if (!texture) texture = gpu::UploadAlphaTexture(font.AtlasWidth(), font.AtlasHeight(), font.AtlasPixels().data());
  std::vector<float>& v = r.flatScratch;
  v.clear();
  font.Layout(utf8, 0, 0, r.glyphScratch);
  for (GlyphQuad q : r.glyphScratch) {
    q.x0 = x + q.x0 * scaleX, q.x1 = x + q.x1 * scaleX;
    q.y0 = y + q.y0 * scaleY, q.y1 = y + q.y1 * scaleY;
    v.insert(v.end(), {q.x0, q.y0, q.s0, q.t0, q.x1, q.y0, q.s1, q.t0, q.x1, q.y1, q.s1, q.t1});
    v.insert(v.end(), {q.x0, q.y0, q.s0, q.t0, q.x1, q.y1, q.s1, q.t1, q.x0, q.y1, q.s0, q.t1});
  }
  if (v.empty()) return;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  r.ApplyBlending(Blending::Transparency, false);
  r.alphaTest = 0.0f;
  r.BeginFlat(2, color);
  r.DrawFlat(v.data(), v.size());
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
}

}  // namespace platform
