#include "app/game_scene.h"

namespace parvanta {

void buildGameScene(Engine& engine) { (void)engine; }

}  // namespace parvanta
