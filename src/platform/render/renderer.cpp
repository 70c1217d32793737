// Renderer set-up, GL state per material, the scene walk and the
// screen-space primitives. Object kinds have their own files (scene_kinds,
// billboards, water_draw, depth_map, hud); screenshots are in screenshot.cpp.
#include "platform/render/renderer.h"

#include <epoxy/gl.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <stdexcept>
#include <unordered_map>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/render/depth_map.h"
#include "platform/render/shader_program.h"
#include "platform/scene/freeform.h"
#include "platform/scene/particles.h"
#include "platform/scene/water.h"
#include "platform/render/font.h"
#include "platform/render/gpu.h"
#include "platform/render/renderer_impl.h"
#include "platform/render/shaders.h"

namespace platform {

int Renderer::Impl::Uniform(unsigned program, const char* name) {
  auto key = std::make_pair(program, std::string(name));
  auto it = uniforms.find(key);
  if (it != uniforms.end()) return it->second;
  int at = glGetUniformLocation(program, name);
  uniforms.emplace(key, at);
  return at;
}

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {
  int major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  if (major * 10 + minor < 33) throw std::runtime_error("renderer: OpenGL 3.3 core is needed");
  Impl& r = *impl_;
  r.meshProgram = gpu::CompileProgram(shaders::kMeshVertex, shaders::kMeshFragment, "mesh shader");
  r.flatProgram = gpu::CompileProgram(shaders::kFlatVertex, shaders::kFlatFragment, "flat shader");
  r.particleProgram = gpu::CompileProgram(shaders::kParticleVertex, shaders::kParticleFragment, "particle shader");
  r.sphere = gpu::Upload(gpu::MakeSphereData(24, 16));
  r.plane = gpu::Upload(gpu::MakePlaneData());
  glGenVertexArrays(1, &r.flatVao);
  glGenBuffers(1, &r.flatVbo);
  glBindVertexArray(r.flatVao);
  glBindBuffer(GL_ARRAY_BUFFER, r.flatVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));
  // Particles: world position, corner (-1..1), inner and outer colour.
  glGenVertexArrays(1, &r.particleVao);
  glGenBuffers(1, &r.particleVbo);
  glBindVertexArray(r.particleVao);
  glBindBuffer(GL_ARRAY_BUFFER, r.particleVbo);
  const GLsizei stride = 13 * 4;
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(20));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(36));
  glBindVertexArray(0);
}

Renderer::~Renderer() {
  Impl& r = *impl_;
  for (auto& [key, mesh] : r.meshes) gpu::Free(mesh);
  for (auto& [m, t] : r.textures) gpu::FreeTexture(t.texture);
  for (auto& [f, t] : r.fontTextures) gpu::FreeTexture(t);
  for (auto& [w, slot] : r.waters) gpu::Free(slot.mesh);
  gpu::Free(r.sphere);
  gpu::Free(r.plane);
  gpu::FreeTexture(r.blurTexture);
  glDeleteBuffers(1, &r.flatVbo);
  glDeleteVertexArrays(1, &r.flatVao);
  glDeleteBuffers(1, &r.particleVbo);
  glDeleteVertexArrays(1, &r.particleVao);
  glDeleteProgram(r.meshProgram);
  glDeleteProgram(r.flatProgram);
  glDeleteProgram(r.particleProgram);
}

void Renderer::SetMaterials(MaterialLibrary* library) { impl_->materials = library; }

int Renderer::Width() const { return impl_->width; }
int Renderer::Height() const { return impl_->height; }
long long Renderer::TrianglesDrawn() const { return impl_->triangles; }
const glm::mat4& Renderer::ViewMatrix() const { return impl_->viewMatrix; }
const glm::mat4& Renderer::ProjectionMatrix() const { return impl_->projection; }

void Renderer::SetMaterialProgram(const Material& material, ShaderProgram* program) {
  if (program) impl_->programs[&material] = program;
  else impl_->programs.erase(&material);
}

void Renderer::SetPolygonOffset(bool on, float factor, float units) {
  if (on) {
    glPolygonOffset(factor, units);
    glEnable(GL_POLYGON_OFFSET_FILL);
  } else {
    glDisable(GL_POLYGON_OFFSET_FILL);
  }
}

void Renderer::SetWireframe(bool on) { impl_->wireframe = on; }

double Renderer::FramesPerSecond() const { return impl_->frames.PerSecond(ClockSeconds()); }
void Renderer::ResetFrameCounter() {
  impl_->frames.Reset(ClockSeconds());
  impl_->framesStarted = true;
}

void Renderer::BeginFrame(int width, int height, const ViewSettings& view) {
  Impl& r = *impl_;
  r.width = std::max(1, width);
  r.height = std::max(1, height);
  r.view = view;
  r.triangles = 0;
  glViewport(0, 0, r.width, r.height);
  glDepthMask(GL_TRUE);
  glClearColor(view.background.r, view.background.g, view.background.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// ---- Materials --------------------------------------------------------------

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
  }
  return slot.texture;
}

void Renderer::Impl::ApplyBlending(Blending blending, bool depthWrite) {
  alphaTest = 0.0f;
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

void Renderer::Impl::UseMaterial(const Resolved& res, bool depthWrite) {
  unsigned p = meshProgram;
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
  // A material with its own program draws with it, given the standard inputs.
  auto own_program = res.material && !depthPass ? programs.find(res.material) : programs.end();
  if (own_program != programs.end() && own_program->second->Apply()) {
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
    glUniform1f(sp.Uniform("AlphaTest"), alphaTest);
    glUniform1i(sp.Uniform("FogOn"), view.fog);
    glUniform1f(sp.Uniform("FogStart"), view.fogStart);
    glUniform1f(sp.Uniform("FogEnd"), view.fogEnd);
    glUniform3fv(sp.Uniform("FogColor"), 1, glm::value_ptr(glm::vec3(view.fogColor)));
    glm::vec3 ambient(0.25f);
    if (light) ambient += glm::vec3(light->ambient);
    glUniform3fv(sp.Uniform("Ambient"), 1, glm::value_ptr(ambient));
    glUniform3fv(sp.Uniform("LightDiffuse"), 1, glm::value_ptr(light ? glm::vec3(light->diffuse) : glm::vec3(0.0f)));
    return;
  }
  glUniform4fv(Uniform(p, "uDiffuse"), 1, glm::value_ptr(diffuse));
  glUniform2fv(Uniform(p, "uUvScale"), 1, glm::value_ptr(uvScale));
  glUniform1i(Uniform(p, "uTextureMode"), mode);
  glUniform1i(Uniform(p, "uLit"), mode != 2);
  glUniform1f(Uniform(p, "uAlphaTest"), alphaTest);
}

void Renderer::Impl::EndMaterial() {
  if (!activeProgram) return;
  activeProgram->UnApply();
  activeProgram = nullptr;
  glUseProgram(meshProgram);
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
  glUniformMatrix4fv(Uniform(meshProgram, "uModel"), 1, GL_FALSE, glm::value_ptr(model));
  glUniform1i(Uniform(meshProgram, "uFlipNormals"), flipNormals);
}

// ---- Scene -------------------------------------------------------------------

namespace {

const Light* FindLight(const Node& node) {
  if (!node.Visible()) return nullptr;
  if (auto* l = dynamic_cast<const Light*>(&node); l && l->shining) return l;
  for (std::size_t i = 0; i < node.ChildCount(); ++i)
    if (const Light* l = FindLight(node.Child(i))) return l;
  return nullptr;
}

}  // namespace

void Renderer::Impl::BeginMeshPass() {
  unsigned p = meshProgram;
  glUseProgram(p);
  glUniformMatrix4fv(Uniform(p, "uView"), 1, GL_FALSE, glm::value_ptr(viewMatrix));
  glUniformMatrix4fv(Uniform(p, "uProjection"), 1, GL_FALSE, glm::value_ptr(projection));
  glUniform1i(Uniform(p, "uTexture"), 0);
  glUniform1i(Uniform(p, "uLightOn"), light != nullptr);
  glm::vec3 ambient(0.25f);
  if (light) {
    glm::vec3 lp = light->AbsolutePosition();
    glUniform3fv(Uniform(p, "uLightPosition"), 1, glm::value_ptr(lp));
    glUniform3fv(Uniform(p, "uLightDiffuse"), 1, glm::value_ptr(glm::vec3(light->diffuse)));
    ambient += glm::vec3(light->ambient);
  }
  glUniform3fv(Uniform(p, "uAmbient"), 1, glm::value_ptr(ambient));
  SetFog(view.fog);
}

void Renderer::Impl::SetFog(bool on) {
  unsigned p = meshProgram;
  glUniform1i(Uniform(p, "uFog"), on);
  glUniform1f(Uniform(p, "uFogStart"), view.fogStart);
  glUniform1f(Uniform(p, "uFogEnd"), view.fogEnd);
  glUniform3fv(Uniform(p, "uFogColor"), 1, glm::value_ptr(glm::vec3(view.fogColor)));
}

void Renderer::Impl::DrawParts(const gpu::Mesh& mesh, const glm::mat4& model, const MeshData* data, bool depthWrite) {
  for (const MeshPart& part : mesh.parts) {
    const MeshMaterial* fromFile = data ? data->FindMaterial(part.material) : nullptr;
    if (!overrideMaterial.empty()) UseMaterial(Resolve(overrideMaterial, nullptr), depthWrite);
    else UseMaterial(Resolve(part.material, fromFile), depthWrite);
    SetModel(model);
    gpu::DrawRange(mesh, part.first, part.count);
    EndMaterial();
    triangles += part.count / 3;
  }
}

void Renderer::Impl::DrawShape(const gpu::Mesh& mesh, const glm::mat4& model, const std::string& material,
                               bool depthWrite) {
  glUniform1i(Uniform(meshProgram, "uSkinned"), 0);
  UseMaterial(Resolve(material, nullptr), depthWrite);
  SetModel(model);
  gpu::DrawRange(mesh, 0, static_cast<std::uint32_t>(mesh.indexCount));
  EndMaterial();
  triangles += mesh.indexCount / 3;
}

void Renderer::Impl::Walk(Renderer& self, Node& node, const glm::mat4* skyShift) {
  if (!node.Visible()) return;
  glm::mat4 model = node.AbsoluteMatrix();
  if (skyShift) model = *skyShift * model;
  bool depthWrite = skyShift == nullptr;
  if (auto* s = dynamic_cast<Sphere*>(&node)) {
    DrawShape(sphere, glm::scale(model, glm::vec3(s->radius)), s->material, depthWrite);
  } else if (auto* pl = dynamic_cast<Plane*>(&node)) {
    DrawShape(plane, glm::scale(model, glm::vec3(pl->width, pl->height, 1.0f)), pl->material, depthWrite);
  } else if (auto* d = dynamic_cast<DirectRender*>(&node)) {
    if (d->render && !depthPass) {
      d->render();
      BeginMeshPass();  // the hook may have changed any state
      glEnable(GL_DEPTH_TEST);
    }
  } else if (dynamic_cast<SkyBox*>(&node) && !skyShift) {
    // The sky and its spheres travel with the camera and never hide anything.
    glm::mat4 shift = glm::translate(glm::mat4(1.0f), cameraPosition - node.AbsolutePosition());
    SetFog(false);
    for (std::size_t i = 0; i < node.ChildCount(); ++i) Walk(self, node.Child(i), &shift);
    SetFog(view.fog);
    glDepthMask(GL_TRUE);
    return;
  } else if (auto* dm = dynamic_cast<DepthMapRenderer*>(&node)) {
    DrawDepthMap(self, *dm);
  } else if (auto* sp = dynamic_cast<Sprite*>(&node)) {
    // Sprites cast no shadows; see-through ones wait for the solid pass to end.
    if (!depthPass && sp->noZWrite) deferred.push_back(&node);
    else if (!depthPass) DrawSprite(*sp);
  } else if (dynamic_cast<ParticleManager*>(&node)) {
    if (!depthPass) deferred.push_back(&node);
  } else if (dynamic_cast<HudSprite*>(&node) || dynamic_cast<HudText*>(&node)) {
    if (!depthPass) hud.push_back(&node);
  } else if (auto* w = dynamic_cast<WaterPlane*>(&node)) {
    if (!depthPass) DrawWater(*w, model);
  } else if (DrawExtraKind(self, node, model)) {
  }
  for (std::size_t i = 0; i < node.ChildCount(); ++i) Walk(self, node.Child(i), skyShift);
}

void Renderer::DrawScene(Node& root, const Camera& camera) {
  Impl& r = *impl_;
  r.viewMatrix = camera.ViewMatrix();
  r.projection = camera.ProjectionMatrix(r.width, r.height);
  r.cameraPosition = camera.AbsolutePosition();
  r.light = FindLight(root);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);  // the game's viewer draws both faces
  r.deferred.clear();
  r.hud.clear();
  r.BeginMeshPass();
  if (r.wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  r.Walk(*this, root, nullptr);
  r.DrawDeferred();
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void Renderer::DrawMesh(const MeshData& mesh, const glm::mat4& model) {
  Impl& r = *impl_;
  gpu::Mesh& g = r.meshes[&mesh];
  if (!g.vao) g = gpu::Upload(mesh);
  glUseProgram(r.meshProgram);
  glUniform1i(r.Uniform(r.meshProgram, "uSkinned"), 0);
  r.DrawParts(g, model, &mesh, true);
}

void Renderer::DrawSkinned(const SkinnedMesh& mesh, const std::vector<glm::mat4>& skinning, const glm::mat4& model) {
  Impl& r = *impl_;
  gpu::Mesh& g = r.meshes[&mesh];
  if (!g.vao) g = gpu::Upload(mesh);
  unsigned p = r.meshProgram;
  glUseProgram(p);
  constexpr std::size_t kMaxBones = 128;
  if (skinning.size() > kMaxBones) {
    Log("RENDER", "a skeleton has more than 128 bones; extra bones stay in the bind pose");
  }
  glUniformMatrix4fv(r.Uniform(p, "uBones"), static_cast<GLsizei>(std::min(skinning.size(), kMaxBones)), GL_FALSE,
                     skinning.empty() ? nullptr : glm::value_ptr(skinning[0]));
  glUniform1i(r.Uniform(p, "uSkinned"), skinning.empty() ? 0 : 1);
  r.DrawParts(g, model, nullptr, true);
  glUniform1i(r.Uniform(p, "uSkinned"), 0);
}

void Renderer::ForgetMesh(const void* mesh) {
  auto it = impl_->meshes.find(mesh);
  if (it == impl_->meshes.end()) return;
  gpu::Free(it->second);
  impl_->meshes.erase(it);
}

// ---- Screen-space layer ----------------------------------------------------------

void Renderer::Impl::BeginFlat(int mode, const glm::vec4& color) {
  unsigned p = flatProgram;
  glUseProgram(p);
  glm::mat4 ortho = glm::ortho(0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, -1.0f, 1.0f);
  glUniformMatrix4fv(Uniform(p, "uProjection"), 1, GL_FALSE, glm::value_ptr(ortho));
  glUniform1i(Uniform(p, "uTexture"), 0);
  glUniform1i(Uniform(p, "uMode"), mode);
  glUniform4fv(Uniform(p, "uColor"), 1, glm::value_ptr(color));
  glUniform1f(Uniform(p, "uAlphaTest"), alphaTest);
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(flatVao);
  glBindBuffer(GL_ARRAY_BUFFER, flatVbo);
}

void Renderer::Impl::DrawFlat(const std::vector<float>& vertices) {
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * 4), vertices.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size() / 4));
  triangles += vertices.size() / 12;
}

void Renderer::DrawSprite2D(const Sprite2D& s) {
  Impl& r = *impl_;
  int mode = 0;
  Blending blending = Blending::Transparency;
  if (s.material) {
    blending = s.material->blending == Blending::Opaque ? Blending::Transparency : s.material->blending;
    MaterialLibrary* lib = r.materials && r.materials->Find(s.material->name) == s.material ? r.materials : &r.own;
    if (unsigned t = r.Texture({s.material, lib})) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, t);
      mode = 1;
    }
  }
  r.ApplyBlending(blending, false);
  // The material's colour tints a modulated picture and is the colour of an untextured one.
  bool tint = s.material && (mode == 0 || s.material->textureMode == TextureMode::Modulate);
  glm::vec4 color = s.color * (tint ? s.material->diffuse : glm::vec4(1.0f));
  r.BeginFlat(mode, color);
  float a = glm::radians(s.rotation), c = std::cos(a), sn = std::sin(a);
  auto corner = [&](float u, float v, std::vector<float>& out) {
    float dx = (u - 0.5f) * s.width, dy = (v - 0.5f) * s.height;
    out.insert(out.end(), {s.x + dx * c - dy * sn, s.y + dx * sn + dy * c, u * s.tilesX, v * s.tilesY});
  };
  std::vector<float> v;
  for (auto [u, w] : {std::pair{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}}) corner(u, w, v);
  r.DrawFlat(v);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
}

void Renderer::DrawText2D(FontAtlas& font, std::string_view utf8, float x, float y, const glm::vec4& color,
                          float scaleX, float scaleY) {
  Impl& r = *impl_;
  unsigned& texture = r.fontTextures[&font];
  if (!texture) texture = gpu::UploadAlphaTexture(font.AtlasWidth(), font.AtlasHeight(), font.AtlasPixels().data());
  std::vector<float> v;
  for (GlyphQuad q : font.Layout(utf8, 0, 0)) {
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
  r.DrawFlat(v);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
}

// ---- Motion blur -----------------------------------------------------------------

void Renderer::FinishScene() {
  Impl& r = *impl_;
  if (!r.framesStarted) ResetFrameCounter();
  r.frames.CountFrame();
  if (r.view.motionBlur > 0.0f) BlurOverPreviousFrame();
  r.DrawHud(*this);
  r.hud.clear();
}

void Renderer::BlurOverPreviousFrame() {
  Impl& r = *impl_;
  bool fresh = false;
  if (!r.blurTexture || r.blurWidth != r.width || r.blurHeight != r.height) {
    gpu::FreeTexture(r.blurTexture);
    glGenTextures(1, &r.blurTexture);
    glBindTexture(GL_TEXTURE_2D, r.blurTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, r.width, r.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    r.blurWidth = r.width;
    r.blurHeight = r.height;
    fresh = true;
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, r.blurTexture);
  if (!fresh) {
    // The previous frame laid over this one at the blur's share.
    r.ApplyBlending(Blending::Transparency, false);
    r.alphaTest = 0.0f;
    r.BeginFlat(1, glm::vec4(1, 1, 1, r.view.motionBlur));
    float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
    r.DrawFlat({0, 0, 0, 1, w, 0, 1, 1, w, h, 1, 0, 0, 0, 0, 1, w, h, 1, 0, 0, h, 0, 0});
  }
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, r.width, r.height);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace platform
