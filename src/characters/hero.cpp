// The hero. (Movement, model and camera come with the hero work.)
#include "characters/hero.h"

#include "platform/scene/objects.h"

glm::vec4 HeroPosition(const T_Player_smd& hero) {
  if (!hero.Body) return glm::vec4(0.0f);
  return glm::vec4(hero.Body->AbsolutePosition(), 0.0f);
}

void AttachHeroWeapon(T_Player_smd&) {}
void HeroModelUpdate(T_Player_smd&) {}
void HeroControl(T_Player_smd&, float) {}
void MouseLook(T_Player_smd&, int, int, int) {}
