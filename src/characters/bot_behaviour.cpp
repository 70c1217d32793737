// Bot behaviour. (Seeing, walking and shooting come with the bot work.)
#include "characters/bot_behaviour.h"

#include "commands/commands.h"

void BotsStep(T_GameEngine_01&, float) {}
void BotRevive(T_GameEngine_01&, int) {}
void HeroDeath(T_GameEngine_01&) { RunCommand("GameOver"); }
