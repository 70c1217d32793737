// The character catalogue on a small game folder made by the test: the
// eleven kinds, the bot weapon mesh, the pistol sample, and the deletion of
// unpacked menu and character files.
#include <gtest/gtest.h>

#include "character_files.h"
#include "characters/catalogue.h"
#include "platform/core/error.h"
#include "platform/core/files.h"
#include "platform/scene/actor.h"
#include "platform/scene/material.h"
#include "platform/scene/objects.h"
#include "platform/scene/sound.h"

namespace {

class CatalogueTest : public testing::Test {
 protected:
  // SetUp points the storage at the fixture's own libraries, with one library serving for both
  // materials and lightmaps, and at the "Link_wForm" cube before InitStorage runs. It then makes
  // the game root the current folder, which is the folder every test later expects to find current
  // again after loading or deleting.
  void SetUp() override {
    storage.Folder = game.Root().string();
    storage.MaterialLibrary = &materials;
    storage.LightmapLibrary = &materials;
    storage.SoundLibrary = &sounds;
    storage.ActorParent = &world;
    InitStorage(storage);
    platform::SetCurrentFolder(game.Root());
  }

  GameFolder game{"catalogue"};
  platform::Scene scene;
  // The cube lives inside `scene`, so this reference has to be declared after `scene`. The loaded
  // actors must end up as its children.
  platform::DummyCube& world = scene.AddChild<platform::DummyCube>("Link_wForm");
  platform::MaterialLibrary materials;
  platform::SoundLibrary sounds;
  T_Storage storage;
};

// Kinds and hand models are both present here, so the only thing LoadCatalogue could fail on would
// be a real mismatch. Entry count and vector size must agree, and the single weapon mesh must be
// loaded yet hidden and share the fixture's material library.
TEST_F(CatalogueTest, LoadsElevenInvisibleKindsShowingTheirFirstAnimation) {
  game.AddKinds();
  game.AddWeapons();
  LoadCatalogue(storage);

  ASSERT_EQ(storage.EntryCount, 11);
  ASSERT_EQ(storage.Entries.size(), 11u);
  EXPECT_EQ(storage.WeaponCount, 1);
  ASSERT_EQ(storage.WeaponMeshes.size(), 1u);
  EXPECT_FALSE(storage.WeaponMeshes[0]->Visible());
  EXPECT_TRUE(storage.WeaponMeshes[0]->HasMesh());
  EXPECT_EQ(storage.WeaponMeshes[0]->materials, &materials);
  // Entries are stored in kind order, so index 5 holds kind 6.
  EXPECT_EQ(storage.Entries[5].Kind, 6);
  EXPECT_EQ(storage.Entries[5].Health, 1200);
  EXPECT_EQ(platform::CurrentFolder(), game.Root());

  // Each entry is checked against row i of KindTable, which is the same table the fixture files
  // were written from.
  for (int i = 0; i < 11; ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    const T_Actors_Storage_X& e = storage.Entries[static_cast<size_t>(i)];
    EXPECT_EQ(e.Name, "BOT");
    EXPECT_EQ(e.Kind, i + 1);
    EXPECT_EQ(e.Health, KindTable[i].Health);
    EXPECT_EQ(e.WalkAccel, KindTable[i].WalkAccel);
    ASSERT_NE(e.Actor, nullptr);
    EXPECT_EQ(e.Actor->Parent(), &world);
    EXPECT_FALSE(e.Actor->Visible());
    EXPECT_TRUE(e.Actor->HasMesh());
    // There are five animations: slot 0 plus the four named files in slots 1 to 4. The first named
    // one, "Walk_Stop", is the one left playing.
    ASSERT_EQ(e.Actor->AnimationCount(), 5);
    const char* names[] = {"Walk_Stop", "Fire", "Walk", "Death01"};
    for (int a = 1; a <= 4; ++a) EXPECT_EQ(e.Actor->Animation(a).name, names[a - 1]);
    EXPECT_EQ(e.Actor->CurrentAnimation(), "Walk_Stop");
    // Only animation 1 is made translation-static, once per added file.
    EXPECT_TRUE(e.Actor->Animation(1).staticRootTranslation);
    EXPECT_FALSE(e.Actor->Animation(3).staticRootTranslation);
    EXPECT_EQ(e.Actor->player.interval, 50);
    EXPECT_EQ(e.Actor->normalsInverted, i >= 2) << "kinds 3 to 11 are turned inside out";
    // Only the first actor keeps a pointer to the material library; every other kind's actor has
    // none.
    EXPECT_EQ(e.Actor->materials, i == 0 ? &materials : nullptr);
    // equivalent() compares the real folders rather than their spelling, so separators or relative
    // parts cannot make equal paths differ. Both paths must exist for the call to work.
    EXPECT_TRUE(fs::equivalent(e.Folder, game.Under(KindTable[i].Folder)));
  }
  // "Pirat" and "пират" are two folders.
  EXPECT_NE(storage.Entries[1].Folder, storage.Entries[8].Folder);
  // The two folder names must come through loading unchanged and stay distinct.
  EXPECT_EQ(fs::path(storage.Entries[1].Folder).filename(), "Pirat");
  EXPECT_EQ(fs::path(storage.Entries[8].Folder).filename(), "пират");

  // Each LoadCatalogue call adds exactly one sound, as the double load below confirms by reaching
  // two.
  ASSERT_EQ(sounds.Count(), 1u);
  EXPECT_EQ(sounds.At(0).name, "Pistol-01.wav");
}

// Nothing is cleared between calls. The second pass appends entries 11 to 21 starting again at
// kind 1, and it also adds a second weapon slot and a second sound.
TEST_F(CatalogueTest, LoadingTwiceAppendsASecondSet) {
  game.AddKinds();
  game.AddWeapons();
  LoadCatalogue(storage);
  LoadCatalogue(storage);
  EXPECT_EQ(storage.EntryCount, 22);
  EXPECT_EQ(storage.WeaponCount, 2);
  EXPECT_EQ(storage.Entries[11].Kind, 1);
  EXPECT_EQ(sounds.Count(), 2u);
}

// Kind 6's mesh is deleted. The LoadError must name that file, but it may only surface after all
// eleven entries exist, the later kinds and the weapon have loaded, and the current folder is back
// at the root.
TEST_F(CatalogueTest, AMissingKindStillGetsItsEntryAndTheErrorNamesTheFile) {
  game.AddKinds();
  game.AddWeapons();
  fs::remove(game.Under(KindTable[5].Folder) / KindTable[5].Mesh);
  try {
    LoadCatalogue(storage);
    // Reaching this line means LoadCatalogue returned without throwing.
    FAIL() << "no error for the missing mesh";
  } catch (const platform::LoadError& e) {
    EXPECT_NE(std::string(e.what()).find(KindTable[5].Mesh), std::string::npos) << e.what();
  }
  ASSERT_EQ(storage.EntryCount, 11);
  EXPECT_FALSE(storage.Entries[5].Actor->HasMesh());
  EXPECT_TRUE(storage.Entries[6].Actor->HasMesh()) << "the kinds after the failure are loaded";
  EXPECT_EQ(storage.WeaponCount, 1);
  EXPECT_EQ(platform::CurrentFolder(), game.Root());
}

// With an empty game folder the load still throws, yet it leaves all eleven entries and the one
// weapon slot in place and returns to the root folder.
TEST_F(CatalogueTest, WithoutAnyFilesEveryKindIsThereButEmpty) {
  EXPECT_THROW(LoadCatalogue(storage), platform::LoadError);
  EXPECT_EQ(storage.EntryCount, 11);
  EXPECT_EQ(storage.WeaponCount, 1);
  EXPECT_EQ(platform::CurrentFolder(), game.Root());
}

TEST_F(CatalogueTest, DeleteModelFilesRemovesEveryMeshAndAnimationButNotThePictures) {
  game.AddKinds();
  game.AddHero();
  // 11 kinds with a mesh and four animations each give 55 files; the hero's mesh and eight
  // animations add 9, for 64 in total.
  ASSERT_EQ(game.CountSmdFiles(), 11 * 5 + 9);
  // An unrelated file with an animation's name outside the model folders.
  WriteText(game.Root() / "Fire.smd", "keep me");
  fs::remove_all(game.Under(KindTable[3].Folder));  // a missing folder is skipped
  // The call starts from inside kind 1's folder, yet it must finish at the game root rather than
  // where it started.
  platform::SetCurrentFolder(game.Under(KindTable[0].Folder));

  DeleteModelFiles(storage);

  // CountSmdFiles folds the case of the extension, so a count of zero also rules out leftovers
  // named ".SMD".
  EXPECT_EQ(game.CountSmdFiles(), 0);
  EXPECT_TRUE(fs::exists(game.Root() / "Fire.smd"));
  // Only the ".smd" files go: the skin pictures stay, and so does the hero's folder once it is
  // emptied of models.
  EXPECT_TRUE(fs::exists(game.Under(KindTable[0].Folder) / "1.jpg"));
  EXPECT_TRUE(fs::exists(game.Under(HeroFolder)));
  EXPECT_EQ(platform::CurrentFolder(), game.Root());
}

// With no model folders at all the call must neither throw nor leave the current folder anywhere
// but the root.
TEST_F(CatalogueTest, DeleteModelFilesWithNothingUnpackedDoesNothing) {
  DeleteModelFiles(storage);
  EXPECT_EQ(platform::CurrentFolder(), game.Root());
}

TEST_F(CatalogueTest, DeleteMenuFilesRemovesTheTwelvePagesAndKeepsTheRest) {
  // DeleteMenuFiles takes no storage, so it works on the current folder, which SetUp made the game
  // root.
  DeleteMenuFiles();  // none there: nothing happens
  const char* pages[] = {"GameOver.Menu_Save",         "M_Patch.Game",           "Menu_BY.Menu_Save",
                         "Menu_test.Menu_Save",        "Menu_Авторы.Menu_Save",  "Menu_ВЫХОД.Menu_Save",
                         "Menu_ГЛАВНОЕ МЕНЮ.Menu_Save", "Menu_ГРАФИКА.Menu_Save", "Menu_ЗАГРУЗКА.Menu_Save",
                         "Menu_ЗВУКИ.Menu_Save",       "Menu_НАСТРОЙКИ.Menu_Save", "Menu_УПРАВЛЕНИЕ.Menu_Save"};
  for (const char* p : pages) WriteText(game.Root() / p, "page");
  WriteText(game.Root() / "Console", "1\r\nLEVEL1\r\n");
  // A page with the same prefix and extension that is not one of the twelve must survive, so
  // deletion goes by exact names rather than by pattern.
  WriteText(game.Root() / "Menu_other.Menu_Save", "page");
  DeleteMenuFiles();
  for (const char* p : pages) EXPECT_FALSE(fs::exists(game.Root() / p)) << p;
  EXPECT_TRUE(fs::exists(game.Root() / "Console"));
  EXPECT_TRUE(fs::exists(game.Root() / "Menu_other.Menu_Save"));
}

}  // namespace
