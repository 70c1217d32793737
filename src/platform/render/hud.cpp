// The screen-space layer of the scene: HudSprite and HudText nodes in tree
// order, in pixels with the origin at the top left, and their fonts.
#include <filesystem>

#include "platform/core/error.h"
#include "platform/core/log.h"
#include "platform/render/font.h"
#include "platform/render/renderer_impl.h"
#include "platform/scene/sprites.h"

namespace platform {

namespace {

constexpr float kDefaultHudPixels = 29.0f;

// "DejaVu Sans Mono" -> ".../DejaVuSansMono.ttf"; faces we do not have fall
// back to DejaVu Sans.
std::string FontFile(const std::string& face) {
  std::string compact;
  for (char c : face)
    if (c != ' ') compact += c;
  std::filesystem::path dir = std::filesystem::path(kDefaultFontFile).parent_path();
  std::filesystem::path file = dir / (compact + ".ttf");
  std::error_code ec;
  return !compact.empty() && std::filesystem::exists(file, ec) ? file.string() : kDefaultFontFile;
}

float PixelHeight(const Font* f) {
  if (!f) return kDefaultHudPixels;
  if (f->height != 0) return static_cast<float>(std::abs(f->height));
  return std::max(1.0f, static_cast<float>(f->size) * 96.0f / 72.0f);  // points at 96 dpi
}

}  // namespace

FontAtlas* Renderer::FontFor(const Font* font) {
  // The same description as last time: no file names to build, no folder to look in.
  for (const Impl::FontChoice& c : impl_->fontChoices)
    if (c.font == font && (!font || (c.name == font->name && c.size == font->size && c.height == font->height)))
      return c.atlas;
  FontAtlas* atlas = FindFont(font);
  Impl::FontChoice& choice = impl_->fontChoices.emplace_back();
  choice.font = font;
  if (font) choice.name = font->name, choice.size = font->size, choice.height = font->height;
  choice.atlas = atlas;
  return atlas;
}

FontAtlas* Renderer::FindFont(const Font* font) {
  std::string file = font ? FontFile(font->name) : kDefaultFontFile;
  int pixels = static_cast<int>(PixelHeight(font) + 0.5f);
  auto key = std::make_pair(file, pixels);
  auto it = impl_->fonts.find(key);
  if (it != impl_->fonts.end()) return it->second.get();
  std::unique_ptr<FontAtlas> atlas;
  try {
    atlas = FontAtlas::Load(file, static_cast<float>(pixels));
  } catch (const LoadError& e) {
    Log("RENDER", std::string("no font for screen texts: ") + e.what());  // once: the null is kept
  }
  return impl_->fonts.emplace(key, std::move(atlas)).first->second.get();
}

void Renderer::Impl::DrawHud(Renderer& self) {
  for (Node* n : hud) {
    glm::vec3 at = n->Position(), scale = n->Scale();
    if (auto* s = dynamic_cast<HudSprite*>(n)) {
      Sprite2D quad{.x = at.x, .y = at.y, .width = s->width * scale.x, .height = s->height * scale.y,
                    .rotation = s->rotation};
      if (!s->material.empty()) {
        Resolved res = Resolve(s->material, nullptr);
        quad.material = res.material;
        // The material's texture scale tiles the picture (the menu editor's cursor).
        if (res.material) quad.tilesX = res.material->textureScale.x, quad.tilesY = res.material->textureScale.y;
      }
      self.DrawSprite2D(quad);
    } else if (auto* t = dynamic_cast<HudText*>(n)) {
      if (t->text.empty()) continue;
      if (FontAtlas* font = self.FontFor(t->font))
        self.DrawText2D(*font, t->text, at.x, at.y, t->modulateColor, scale.x, scale.y);
    }
  }
}

}  // namespace platform
