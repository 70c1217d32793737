// Small character and weapon files for the character tests: a game folder
// in a temporary place, with every kind's mesh and animations, the hero's
// model and the hand models, written by the tests themselves.
#pragma once
#include <filesystem>
#include <string>

#include "characters/hero.h"
#include "platform/physics/collision_manager.h"
#include "platform/scene/material.h"
#include "platform/scene/objects.h"
#include "platform/window/input.h"

namespace fs = std::filesystem;

// A two-bone skeleton ("Bip01" and "Bip01 R Hand") with one triangle.
std::string SmdMesh(const std::string& texture);
// The same skeleton moving its root by 5 units a frame, over `frames` frames.
std::string SmdAnimation(int frames);
void WriteText(const fs::path& file, const std::string& text);
// A one-triangle 3DS model whose only material is `material`.
void WriteWeapon3ds(const fs::path& file, const std::string& material);

// A fresh game folder, removed again (and the current folder restored) when
// the object goes.
class GameFolder {
 public:
  explicit GameFolder(const std::string& tag);
  ~GameFolder();
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  const fs::path& Root() const { return root_; }
  fs::path Under(const std::string& windowsPath) const;
  // Every kind's folder with its mesh, its animations and a skin picture.
  void AddKinds();
  // The hero's folder with "7773.smd" and his eight animations.
  void AddHero();
  // "Models\Weapons\" with the four hand models and their pictures.
  void AddWeapons();
  // Number of ".smd" files anywhere under Models (any case of the extension).
  int CountSmdFiles() const;

 private:
  fs::path saved_;
  fs::path root_;
};

// A hero built as the level loading builds him, in a scene of his own:
// Scene > Link_wForm > DynamicRoot, a camera, a weightless collision world.
struct HeroWorld {
  platform::Scene scene;
  platform::DummyCube& link = scene.AddChild<platform::DummyCube>("Link_wForm");
  platform::DummyCube& root = link.AddChild<platform::DummyCube>("DynamicRoot");
  platform::Camera& camera = scene.AddChild<platform::Camera>("GLCamera1");
  platform::CollisionManager manager;
  platform::MaterialLibrary materials;
  T_Player_smd hero;

  // Creates the hero at `position`; with a game folder holding the hero's
  // files, loads his model and animations (the current folder is kept).
  void Build(const GameFolder* game, const glm::vec4& position = {0, 200, 0, 0});
  // Lets the collision world run one step and the scene advance.
  void Step(float dt);
};

// Holds keys for a test and lets go of them all afterwards; sets the layout.
struct HeldKeys {
  explicit HeldKeys(const char* layout = "us");
  ~HeldKeys();
  void Hold(platform::Key key) const;
};
