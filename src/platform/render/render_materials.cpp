// GL state per material: the program variants, textures, blending and fog.
#include "platform/render/renderer.h"

#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>

#include "platform/render/shader_program.h"
#include "platform/render/renderer_impl.h"
#include "platform/render/shaders.h"

namespace platform {

// Key bits: texture mode (2), light (2), alpha test, fog, skinned, sky.
Renderer::Impl::MeshVariant& Renderer::Impl::Variant(int key) {
  auto found = meshVariants.find(key);
  if (found != meshVariants.end()) return found->second;
  const std::string defines = "#version 330 core\n#define TEX " + std::to_string(key & 3) + "\n#define LIGHT " +
                              std::to_string((key >> 2) & 3) + "\n#define ALPHA_TEST " + std::to_string((key >> 4) & 1) +
                              "\n#define FOG " + std::to_string((key >> 5) & 1) + "\n#define SKINNED " +
                              std::to_string((key >> 6) & 1) + "\n#define SKY " + std::to_string((key >> 7) & 1) + "\n";
  MeshVariant v;
  v.program = gpu::CompileProgram(defines + shaders::kMeshVertex, defines + shaders::kMeshFragment, "mesh shader");
  auto at = [&](const char* name) { return glGetUniformLocation(v.program, name); };
  v.model = at("uModel"), v.view = at("uView"), v.projection = at("uProjection"), v.flip = at("uFlipNormals");
  v.uvScale = at("uUvScale"), v.bones = at("uBones"), v.diffuse = at("uDiffuse"), v.texture = at("uTexture");
  v.lightPosition = at("uLightPosition"), v.lightDiffuse = at("uLightDiffuse"), v.ambient = at("uAmbient");
  v.alphaTest = at("uAlphaTest"), v.fogStart = at("uFogStart"), v.fogEnd = at("uFogEnd"), v.fogColor = at("uFogColor");
  return meshVariants.emplace(key, v).first->second;
}

unsigned Renderer::Impl::FlatVariant(int mode, bool alphaTestOn) {
  const int key = mode * 2 + (alphaTestOn ? 1 : 0);
  auto found = flatVariants.find(key);
  if (found != flatVariants.end()) return found->second;
  const std::string defines =
      "#version 330 core\n#define MODE " + std::to_string(mode) + "\n#define ALPHA_TEST " + (alphaTestOn ? "1" : "0") + "\n";
  const unsigned p = gpu::CompileProgram(shaders::kFlatVertex, defines + shaders::kFlatFragment, "flat shader");
  return flatVariants.emplace(key, p).first->second;
}

void Renderer::Impl::UseProgram(unsigned program) {
  if (boundProgram == program) return;
  glUseProgram(program);
  boundProgram = program;
}

void Renderer::Impl::ApplyMeshState(const glm::mat4& model) {
  const MeshState& s = state;
  int lightKey = !s.lit ? 0 : light ? 2 : 1;
  int textureMode = s.textureMode;
  const bool alphaTestOn = s.alphaTest > 0.0f;
  bool fog = s.fog && !s.sky;
  if (depthPass) {
    // Only depth is written: colour work is left out, the picture only where it drops texels.
    lightKey = 0;
    fog = false;
    if (!alphaTestOn) textureMode = 0;
  }
  const int key = textureMode | lightKey << 2 | (alphaTestOn ? 16 : 0) | (fog ? 32 : 0) | (s.skinned ? 64 : 0) |
                  (s.sky ? 128 : 0);
  MeshVariant& v = Variant(key);
  UseProgram(v.program);
  if (v.passSerial != passSerial) {
    v.passSerial = passSerial;
    glUniformMatrix4fv(v.view, 1, GL_FALSE, glm::value_ptr(viewMatrix));
    glUniformMatrix4fv(v.projection, 1, GL_FALSE, glm::value_ptr(projection));
    glUniform1i(v.texture, 0);
    glm::vec3 ambient(0.25f);
    if (light) {
      glUniform3fv(v.lightPosition, 1, glm::value_ptr(light->AbsolutePosition()));
      glUniform3fv(v.lightDiffuse, 1, glm::value_ptr(glm::vec3(light->diffuse)));
      ambient += glm::vec3(light->ambient);
    }
    glUniform3fv(v.ambient, 1, glm::value_ptr(ambient));
    glUniform1f(v.fogStart, view.fogStart);
    glUniform1f(v.fogEnd, view.fogEnd);
  }
  if (fog) glUniform3fv(v.fogColor, 1, glm::value_ptr(s.fogToBlack ? glm::vec3(0.0f) : glm::vec3(view.fogColor)));
  glUniformMatrix4fv(v.model, 1, GL_FALSE, glm::value_ptr(model));
  glUniform1i(v.flip, flipNormals);
  glUniform2fv(v.uvScale, 1, glm::value_ptr(s.uvScale));
  glUniform4fv(v.diffuse, 1, glm::value_ptr(s.diffuse));
  glUniform1f(v.alphaTest, s.alphaTest);
  if (s.skinned && boneData && boneCount > 0)
    glUniformMatrix4fv(v.bones, static_cast<GLsizei>(std::min<std::size_t>(boneCount, 128)), GL_FALSE,
                       glm::value_ptr(boneData[0]));
}

const Image* Renderer::Impl::TexturePicture(const Material* m) const {
  auto it = textures.find(m);
  return it == textures.end() ? nullptr : it->second.picture;
}

bool Renderer::Impl::Blended(const Material* m) const {
  return m && (m->blending == Blending::Transparency || m->blending == Blending::Additive);
}

int Renderer::Width() const { return impl_->width; }
int Renderer::Height() const { return impl_->height; }

Renderer::Impl::Resolved Renderer::Impl::Resolve(const std::string& name, const MeshMaterial* fromFile) {
  if (name.empty() && !fromFile) return {};
  if (materials)
    if (Material* m = materials->Find(name)) return {m, materials};
  if (Material* m = own.Find(name)) return {m, &own};
  // Not in any library: a material of our own from what the mesh file says,
  // or from the name itself when it is a texture file ("skin.bmp").
  Material& m = own.Add(name, fromFile ? fromFile->textureFile : (name.find('.') != std::string::npos ? name : ""));
  if (fromFile) m.diffuse = fromFile->diffuse;
  return {&m, &own};
}

unsigned Renderer::Impl::Texture(const Resolved& res) {
  Material& m = *res.material;
  if (!m.textureEnabled || m.textureFile.empty()) return 0;
  const Image* picture = res.library->Picture(m);
  if (!picture) return 0;
  TextureSlot& slot = textures[&m];
  if (slot.picture != picture) {
    gpu::FreeTexture(slot.texture);
    slot.texture = gpu::UploadTexture(*picture);
    slot.picture = picture;
    std::uint8_t lo = 255, hi = 0;
    for (std::size_t i = 3; i < picture->rgba.size(); i += 4) {
      lo = std::min(lo, picture->rgba[i]);
      hi = std::max(hi, picture->rgba[i]);
    }
    slot.minAlpha = picture->rgba.empty() ? 1.0f : lo / 255.0f;
    slot.maxAlpha = picture->rgba.empty() ? 1.0f : hi / 255.0f;
  }
  return slot.texture;
}

void Renderer::Impl::ApplyBlending(Blending blending, bool depthWrite) {
  alphaTest = 0.0f;
  blendOn = blending == Blending::Transparency || blending == Blending::Additive;
  switch (blending) {
    case Blending::Opaque: glDisable(GL_BLEND); break;
    case Blending::Transparency:
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      alphaTest = 1.0f / 255.0f;
      break;
    case Blending::Additive:
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      depthWrite = false;
      break;
    case Blending::AlphaTest50: glDisable(GL_BLEND); alphaTest = 0.5f; break;
    case Blending::AlphaTest100: glDisable(GL_BLEND); alphaTest = 1.0f; break;
  }
  glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
}

// Fog mixes a fragment towards the fog colour; an additive one must fade to
// black (adding nothing) instead, or the black around a glow shows as a
// fog-coloured square.
glm::vec3 Renderer::Impl::FogColorFor(Blending blending) const {
  return blending == Blending::Additive ? glm::vec3(0.0f) : glm::vec3(view.fogColor);
}

void Renderer::Impl::UseMaterial(const Resolved& res, bool depthWrite) {
  glm::vec4 diffuse(1.0f);
  glm::vec2 uvScale(1.0f);
  int mode = 0;
  Blending blending = Blending::Opaque;
  if (res.material) {
    diffuse = res.material->diffuse;
    blending = res.material->blending;
    uvScale = res.material->textureScale;
    if (unsigned t = Texture(res)) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, t);
      mode = res.material->textureMode == TextureMode::Replace ? 2 : 1;
    }
  }
  ApplyBlending(blending, depthWrite);
  // Filtering and mipmaps only mix texels, so a fragment's alpha stays within
  // the picture's range times the colour's. When that range lies wholly on
  // one side of the alpha test, the test decides nothing: passing everything
  // it is left out (and hidden fragments can be rejected early); dropping
  // everything, nothing is drawn.
  skipDraw = false;
  float testAlpha = alphaTest;
  if (alphaTest > 0.0f) {
    float lo = diffuse.a, hi = diffuse.a;
    if (mode != 0) {
      const TextureSlot& slot = textures[res.material];
      lo = (mode == 2 ? 1.0f : diffuse.a) * slot.minAlpha;
      hi = (mode == 2 ? 1.0f : diffuse.a) * slot.maxAlpha;
    }
    constexpr float kMargin = 0.5f / 255.0f;
    if (alphaTest < 1.0f && lo >= alphaTest + kMargin) testAlpha = 0.0f;
    else if (hi < alphaTest - kMargin) skipDraw = true;
  }
  // A material with its own program draws with it, given the standard inputs.
  auto own_program = res.material && !depthPass ? programs.find(res.material) : programs.end();
  if (own_program != programs.end() && own_program->second->Apply(testAlpha > 0.0f)) {
    ShaderProgram& sp = *own_program->second;
    activeProgram = &sp;
    glUniform1i(sp.Uniform("DiffuseMap"), 0);
    glUniform4fv(sp.Uniform("DiffuseColor"), 1, glm::value_ptr(diffuse));
    glUniformMatrix4fv(sp.Uniform("ViewMatrix"), 1, GL_FALSE, glm::value_ptr(viewMatrix));
    glUniformMatrix4fv(sp.Uniform("ProjectionMatrix"), 1, GL_FALSE, glm::value_ptr(projection));
    glm::vec3 lightEye = light ? glm::vec3(viewMatrix * glm::vec4(light->AbsolutePosition(), 1.0f)) : glm::vec3(0, 1e6f, 0);
    glUniform3fv(sp.Uniform("LightPosition"), 1, glm::value_ptr(lightEye));
    // Towards the light from the point straight ahead at the light's distance:
    // one direction for the whole view, as for a distant sun.
    glm::vec3 ahead(0.0f, 0.0f, -glm::length(lightEye));
    glm::vec3 towards = lightEye == ahead ? glm::vec3(0, 0, 1) : glm::normalize(lightEye - ahead);
    glUniform3fv(sp.Uniform("LightDirection"), 1, glm::value_ptr(towards));
    // What the standard program does with the material and the view, so a
    // program can keep the same look (the shadow-mapped level does).
    glUniform1i(sp.Uniform("TextureMode"), mode);
    glUniform2fv(sp.Uniform("UvScale"), 1, glm::value_ptr(uvScale));
    glUniform1f(sp.Uniform("AlphaTest"), testAlpha);
    glUniform1i(sp.Uniform("FogOn"), view.fog);
    glUniform1f(sp.Uniform("FogStart"), view.fogStart);
    glUniform1f(sp.Uniform("FogEnd"), view.fogEnd);
    glUniform3fv(sp.Uniform("FogColor"), 1, glm::value_ptr(FogColorFor(blending)));
    glm::vec3 ambient(0.25f);
    if (light) ambient += glm::vec3(light->ambient);
    glUniform3fv(sp.Uniform("Ambient"), 1, glm::value_ptr(ambient));
    glUniform3fv(sp.Uniform("LightDiffuse"), 1, glm::value_ptr(light ? glm::vec3(light->diffuse) : glm::vec3(0.0f)));
    boundProgram = 0;
    return;
  }
  state.diffuse = diffuse;
  state.uvScale = uvScale;
  state.textureMode = mode;
  state.lit = mode != 2;
  state.alphaTest = testAlpha;
  state.fogToBlack = blending == Blending::Additive;
}

void Renderer::Impl::EndMaterial() {
  if (!activeProgram) return;
  activeProgram->UnApply();
  activeProgram = nullptr;
  boundProgram = 0;
}

void Renderer::Impl::SetModel(const glm::mat4& model) {
  if (activeProgram) {
    ShaderProgram& sp = *activeProgram;
    glm::mat4 modelView = viewMatrix * model;
    glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(modelView)));
    glUniformMatrix4fv(sp.Uniform("ModelMatrix"), 1, GL_FALSE, glm::value_ptr(model));
    glUniformMatrix4fv(sp.Uniform("ModelViewMatrix"), 1, GL_FALSE, glm::value_ptr(modelView));
    glUniformMatrix3fv(sp.Uniform("NormalMatrix"), 1, GL_FALSE, glm::value_ptr(normal));
    return;
  }
  ApplyMeshState(model);
}

}  // namespace platform
