// The sky spheres, drawn on the far plane after the opaque world.
#include "platform/render/renderer.h"

#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>

#include "platform/render/renderer_impl.h"

namespace platform {

// The sky travels with the camera and hides nothing: drawn on the far plane
// after the opaque world, it covers only what the world left open. Its
// layers before the last opaque sphere around the eye are hidden by that
// sphere and are not drawn at all.
void Renderer::Impl::DrawSky(Renderer& self) {
  for (Node* sky : skies) {
    const glm::vec3 centre = sky->AbsolutePosition();
    const glm::mat4 shift = glm::translate(glm::mat4(1.0f), cameraPosition - centre);
    std::size_t first = 0;
    for (std::size_t i = 0; i < sky->ChildCount(); ++i) {
      auto* s = dynamic_cast<Sphere*>(&sky->Child(i));
      if (!s || !s->Visible()) continue;
      const Resolved res = Resolve(s->material, nullptr);
      const glm::mat4 m = s->AbsoluteMatrix();
      const float radius = s->radius * std::min({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])),
                                                 glm::length(glm::vec3(m[2]))});
      if (res.material && res.material->blending == Blending::Opaque && !programs.count(res.material) &&
          glm::length(s->AbsolutePosition() - centre) < radius)
        first = i;
    }
    drawingCollected = true;
    for (std::size_t i = first; i < sky->ChildCount(); ++i) {
      auto* s = dynamic_cast<Sphere*>(&sky->Child(i));
      glBindSampler(0, s && SkyMagnified(*s) ? magnifySampler : 0);
      state.sky = true;
      Walk(self, sky->Child(i), &shift);
      state.sky = false;
    }
    drawingCollected = false;
  }
  skies.clear();
  glBindSampler(0, 0);
  glDepthMask(GL_TRUE);
}

// Whether a sky sphere's picture is stretched over the view everywhere (but
// near its poles): then it is sampled without mipmaps, which spares the
// rasterizer the level-of-detail work on every sky pixel and looks the same.
// Its width goes once round the sphere and its height from pole to pole;
// pixels per radian are fewest at the middle of the screen.
bool Renderer::Impl::SkyMagnified(const Sphere& s) {
  const Resolved res = Resolve(s.material, nullptr);
  if (!res.material || !Texture(res)) return false;
  const Image* picture = TexturePicture(res.material);
  if (!picture) return false;
  const glm::vec2 scale = glm::abs(res.material->textureScale);
  const float pixelsPerRadianX = 0.5f * static_cast<float>(sceneWidth) * projection[0][0];
  const float pixelsPerRadianY = 0.5f * static_cast<float>(sceneHeight) * projection[1][1];
  const float pi = glm::pi<float>();
  return static_cast<float>(picture->width) * scale.x / (2.0f * pi) <= pixelsPerRadianX &&
         static_cast<float>(picture->height) * scale.y / pi <= pixelsPerRadianY;
}

}  // namespace platform
