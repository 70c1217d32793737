// The calibration quad: a 512 x 512 picture repeated over the frame, about
// one texel a pixel, bilinear filtering.
#include "platform/render/calibration.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include "platform/render/gpu.h"
#include "platform/scene/image.h"

namespace platform {

namespace {

// Draws the quad from gl_VertexID alone, so no vertex buffer is needed. The UVs run to 2.5 across
// and 2.0 down, so the picture repeats; at 1280 x 1024 that is 1280 / 2.5 = 512 and 1024 / 2 = 512
// pixels per 512-texel copy, one texel a pixel.
constexpr const char* kVertex = R"(#version 330 core
out vec2 vUv;
void main() {
  // A triangle pair from the vertex number: (0,0) (1,0) (1,1) (0,0) (1,1) (0,1).
  int i = gl_VertexID;
  vec2 corner = vec2(i == 1 || i == 2 || i == 4 ? 1.0 : 0.0, i == 2 || i == 4 || i == 5 ? 1.0 : 0.0);
  vUv = corner * vec2(2.5, 2.0);
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Samples the picture unchanged; no lighting or tint.
constexpr const char* kFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uTexture;
out vec4 outColor;
void main() { outColor = texture(uTexture, vUv); }
)";

}  // namespace

CalibrationPass::CalibrationPass() {
  program_ = gpu::CompileProgram(kVertex, kFragment, "calibration shader");
  Image picture;
  picture.width = picture.height = 512;
  picture.rgba.resize(512u * 512u * 4u);
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) {
      // Rows are 512 texels of 4 bytes each, so texel (x, y) starts at byte (y * 512 + x) * 4.
      std::uint8_t* p = &picture.rgba[(static_cast<std::size_t>(y) * 512 + static_cast<std::size_t>(x)) * 4];
      // The casts wrap modulo 256: x = 100 gives 300, stored as 44.
      p[0] = static_cast<std::uint8_t>(x * 3);
      p[1] = static_cast<std::uint8_t>(y * 5);
      p[2] = static_cast<std::uint8_t>((x ^ y) & 255);
      p[3] = 255;
    }
  texture_ = gpu::UploadTexture(picture);
  // UploadTexture left this texture bound and set mipmapped minification; plain GL_LINEAR samples
  // only the base level.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  // The core profile needs a vertex array bound to draw, even one with no attributes.
  glGenVertexArrays(1, &vao_);
}

CalibrationPass::~CalibrationPass() {
  gpu::FreeTexture(texture_);
  glDeleteVertexArrays(1, &vao_);
  glDeleteProgram(program_);
}

void CalibrationPass::Draw(int width, int height) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glUseProgram(program_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glUniform1i(glGetUniformLocation(program_, "uTexture"), 0);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  glBindVertexArray(0);
  // Depth writes and the depth test are turned back on for the passes drawn after this one.
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
}

}  // namespace platform
