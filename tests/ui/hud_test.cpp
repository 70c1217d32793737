// The HUD: objects made once, the layout at a given screen size, the numbers
// it prints and the weapon icon's cache.
#include <string>

#include "interface_fixture.h"
#include "platform/core/error.h"

namespace {

using HudTest = InterfaceFolder;

// Every expected number is a fraction of the screen. HealthIcon is 128 = 0.1 × 1280 wide and
// 133.12 = 0.13 × 1024 high, at x 64 = 0.05 × 1280 and y 901.12 = 0.88 × 1024.
TEST_F(HudTest, LayoutAt1280x1024) {
  hero.Health = 100;
  UpdateInterface(gi, Play(), &font, hero, 1280, 1024, menuRoot);
  ShowSplash(gi);
  // The first update makes the objects, and ShowSplash comes between two updates so the second one
  // lays out the shown splash.
  UpdateInterface(gi, Play(), &font, hero, 1280, 1024, menuRoot);

  struct Case {
    const char* name;
    platform::HudSprite* sprite;
    float w, h, x, y;
  };
  const Case cases[] = {
      {"HealthIcon", gi.HealthIcon, 128, 133.12f, 64, 901.12f},
      {"CashIcon", gi.CashIcon, 89.6f, 92.16f, 934.4f, 921.6f},
      {"AmmoIcon", gi.AmmoIcon, 102.4f, 102.4f, 1024, 911.36f},
      {"WeaponIcon", gi.WeaponIcon, 166.4f, 92.16f, 1190.4f, 921.6f},
      {"SplashBorder", gi.SplashBorder, 1280, 1024, 640, 512},
      {"SplashPicture", gi.SplashPicture, 1094.4f, 783.36f, 637.44f, 440.32f},
      {"SplashOverlay", gi.SplashOverlay, 1280, 1024, 640, 512},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.sprite, nullptr) << c.name;
    // The 1e-2 tolerance absorbs float rounding of the fractional sizes.
    EXPECT_NEAR(c.sprite->width, c.w, 1e-2) << c.name;
    EXPECT_NEAR(c.sprite->height, c.h, 1e-2) << c.name;
    EXPECT_NEAR(c.sprite->Position().x, c.x, 1e-2) << c.name;
    EXPECT_NEAR(c.sprite->Position().y, c.y, 1e-2) << c.name;
  }
  struct TextCase {
    const char* name;
    platform::HudText* text;
    float x, y;
  };
  const TextCase texts[] = {{"HealthText", gi.HealthText, 115.2f, 921.6f},
                            {"CashText", gi.CashText, 844.8f, 921.6f},
                            {"AmmoText", gi.AmmoText, 1049.6f, 921.6f}};
  for (const TextCase& c : texts) {
    ASSERT_NE(c.text, nullptr) << c.name;
    EXPECT_NEAR(c.text->Position().x, c.x, 1e-2) << c.name;
    EXPECT_NEAR(c.text->Position().y, c.y, 1e-2) << c.name;
    EXPECT_EQ(c.text->font, &gi.TextFont);
    EXPECT_EQ(c.text->modulateColor, glm::vec4(0, 0, 0, 1));
  }
  EXPECT_EQ(gi.TextFont.size, 22);
  EXPECT_EQ(gi.TextFont.height, -29);

  // Hiding the splash collapses the border and overlay to zero size but leaves the picture's size
  // alone.
  HideSplash(gi);
  UpdateInterface(gi, Play(), &font, hero, 1280, 1024, menuRoot);
  EXPECT_EQ(gi.SplashBorder->width, 0);
  EXPECT_EQ(gi.SplashOverlay->height, 0);
  EXPECT_NEAR(gi.SplashPicture->width, 1094.4f, 1e-2) << "a hidden picture keeps its size";
}

TEST_F(HudTest, NumbersPrintWholeValuesWithoutADecimalPoint) {
  struct Case {
    double value;
    const char* text;
  };
  // Whole values print with no decimal point, and fractions use a comma, as 99.5 gives "99,5". One
  // million prints in full, not in exponent form.
  const Case cases[] = {{100, "100"}, {0, "0"}, {-5, "-5"}, {99.5, "99,5"}, {1000000, "1000000"}, {30.25, "30,25"}};
  for (const Case& c : cases) EXPECT_EQ(HudNumber(c.value), c.text) << c.value;

  hero.Health = 87;
  hero.Cash = 250;
  // The ammo shown is that of Weapons[CurrentWeapon], so slot 2 is both selected and filled.
  hero.CurrentWeapon = 2;
  hero.Weapons[2].Ammo = 30;
  UpdateInterface(gi, Play(), &font, hero, 1280, 1024, menuRoot);
  EXPECT_EQ(gi.HealthText->text, "87");
  EXPECT_EQ(gi.CashText->text, "250");
  EXPECT_EQ(gi.AmmoText->text, "30");
}

TEST_F(HudTest, ObjectsAreMadeOnceUnderTheSceneRootInOrder) {
  // Three updates still give one set of objects, so objects are made on the first frame only.
  for (int frame = 0; frame < 3; ++frame) UpdateInterface(gi, Play(), &font, hero, 800, 600, menuRoot);
  ASSERT_EQ(root.ChildCount(), 11u) << "Link_Menu and ten interface objects";
  const char* order[] = {"SplashPicture", "SplashBorder", "SplashOverlay", "HealthIcon", "HealthText",
                         "AmmoIcon",      "AmmoText",     "CashIcon",      "CashText",   "WeaponIcon"};
  // Child 0 is Link_Menu, hence the offset of one.
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(root.Child(i + 1).Name(), order[i]);
  EXPECT_FALSE(gi.SplashPicture->Visible());
  EXPECT_TRUE(gi.HealthIcon->Visible());
  // Icons use the super-black transparent mode, the overlay uses its top-left pixel, and the
  // picture keeps the default.
  EXPECT_EQ(MaterialOf(gi.HealthIcon).imageAlpha, platform::ImageAlpha::SuperBlackTransparent);
  EXPECT_EQ(MaterialOf(gi.SplashOverlay).imageAlpha, platform::ImageAlpha::TopLeftPixelTransparent);
  EXPECT_EQ(MaterialOf(gi.SplashPicture).imageAlpha, platform::ImageAlpha::Default);
  EXPECT_EQ(MaterialOf(gi.HealthIcon).blending, platform::Blending::Transparency);
  EXPECT_EQ(MaterialOf(gi.HealthIcon).textureMode, platform::TextureMode::Replace);
  EXPECT_NE(MaterialOf(gi.HealthIcon).picture, nullptr);
}

TEST_F(HudTest, ShowAndHideTheHudAsAGroup) {
  UpdateInterface(gi, Play(), &font, hero, 800, 600, menuRoot);
  HideHud(gi);
  for (platform::Node* n : {static_cast<platform::Node*>(gi.HealthIcon), static_cast<platform::Node*>(gi.AmmoText),
                            static_cast<platform::Node*>(gi.WeaponIcon)})
    EXPECT_FALSE(n->Visible());
  // HideHud and ShowHud leave the splash hidden, since it is not part of the group.
  EXPECT_FALSE(gi.SplashBorder->Visible()) << "the preview is not part of the HUD";
  ShowHud(gi);
  EXPECT_TRUE(gi.CashText->Visible());
  EXPECT_FALSE(gi.SplashBorder->Visible());
}

TEST_F(HudTest, WeaponIconLoadsOnlyWhenTheWeaponChanges) {
  hero.CurrentWeapon = 1;
  UpdateInterface(gi, Play(), &font, hero, 800, 600, menuRoot);
  EXPECT_EQ(gi.ShownWeaponIcon, 1);
  struct Case {
    int weapon;
    const char* icon;  // file the icon shows afterwards
    int shown;
  };
  // Weapons 5 and 0 keep the icon and ShownWeaponIcon of weapon 2, so only weapons with an icon of
  // their own change what is shown.
  const Case cases[] = {{2, "Автомат-1.bmp", 2}, {2, "Автомат-1.bmp", 2}, {5, "Автомат-1.bmp", 2},
                        {0, "Автомат-1.bmp", 2}, {4, "Granate-2.bmp", 4}, {3, "Granate-1.bmp", 3}};
  const platform::Image* last = nullptr;
  // previous starts at 1, matching the icon shown before the loop.
  int previous = 1;
  for (const Case& c : cases) {
    hero.CurrentWeapon = c.weapon;
    UpdateInterface(gi, Play(), &font, hero, 800, 600, menuRoot);
    platform::Material& m = MaterialOf(gi.WeaponIcon);
    EXPECT_TRUE(m.textureFile.ends_with(c.icon)) << c.weapon << ": " << m.textureFile;
    EXPECT_EQ(gi.ShownWeaponIcon, c.shown);
    // When the shown weapon did not change, the picture must be the very same object, proving the
    // icon was not loaded again.
    if (c.shown == previous) {
      EXPECT_EQ(m.picture.get(), last) << "weapon " << c.weapon << " reloaded its icon";
    }
    last = m.picture.get();
    previous = c.shown;
  }
}

class HudWithoutPictures : public InterfaceFolder {
 protected:
  void SetUp() override {
    // The flag is set before the base SetUp, which builds the folder from it.
    withPictures = false;
    InterfaceFolder::SetUp();
  }
};

TEST_F(HudWithoutPictures, AMissingPictureIsReportedOnceAndTheRestIsStillMade) {
  hero.CurrentWeapon = 1;
  int errors = 0;
  // Ten frames are run so that any error repeated per frame would push the count past 7.
  for (int frame = 0; frame < 10; ++frame) {
    try {
      UpdateInterface(gi, Play(), &font, hero, 800, 600, menuRoot);
    } catch (const platform::LoadError& e) {
      ++errors;
      EXPECT_NE(std::string(e.what()).find("textures"), std::string::npos) << e.what();
    }
  }
  // Six sprites have a picture, each tried once when made; the layout then
  // asks once for the first weapon's icon.
  EXPECT_EQ(errors, 7);
  // Despite the errors, all eleven children exist and the health icon simply has no picture.
  EXPECT_EQ(root.ChildCount(), 11u);
  EXPECT_NE(gi.WeaponIcon, nullptr);
  EXPECT_EQ(MaterialOf(gi.HealthIcon).picture, nullptr);
}

}  // namespace
