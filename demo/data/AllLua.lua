-- The demo game: one bundle that defines every event the host sends.

Game = { time = 0, wall = 0, frames = 0 }

function A_Init(time, a, b, c, effects, scene, wall)
  Game.time, Game.wall = time, wall
  Game.effects, Game.scene = effects, scene
end

function A_Loading(time, progress) Game.time = time end
function A_Update(time, wall) Game.time, Game.wall, Game.frames = time, wall, Game.frames + 1 end
function A_MouseMove(x1, y1, x2, y2) Game.mouseX, Game.mouseY = x2, y2 end
function A_MouseDown(x, y) end
function A_MouseUp(x, y) end
function A_MouseWhell(value) end
function A_KeyDown(key, char) end
function A_KeyUp(key) end
function A_KeyPress(char) end
function A_ChangeResolution(width, height, flag) end
function A_WOptions_OK_MouseUp_fromCode() end
function A_PauseGame() end
function G_PauseGame() end
function G_RePause(length) end
function G_EndGame() end
