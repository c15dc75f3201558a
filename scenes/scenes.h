// The three scenes. Each runs its own frame loop and returns when it has set sceneNo to the next
// scene (or to quit); the scene loop calls them through a table indexed by sceneNo.
#pragma once

void titleScene();
void gameScene();
void scoreScene();
