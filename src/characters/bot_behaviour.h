// What bots do each frame, their revival and the hero's death.
#pragma once

struct T_GameEngine_01;

void BotsStep(T_GameEngine_01& engine, float dt);
void BotRevive(T_GameEngine_01& engine, int botIndex);
void HeroDeath(T_GameEngine_01& engine);
