-- The demo game: one bundle that defines every event the host sends.

Game = { time = 0, wall = 0, frames = 0, width = 1024, height = 768 }

function A_Init(time, a, b, c, effects, scene, wall)
  Game.time, Game.wall = time, wall
  Game.effects, Game.scene = effects, scene
  local ok, w, h = SetSystemResolution(Game.width, Game.height, Game.width, Game.height)
  Game.ok, Game.screenW, Game.screenH = ok, w, h
end

-- A frame of lines: a border, a grid and a sweeping hand, animated by the game clock.
local function DrawScene(time)
  local w, h = Game.width, Game.height
  DrawLine(20, 20, w - 20, h - 20, 0x202840, 255, true)
  for x = 20, w - 20, 64 do DrawLine(x, 20, x, h - 20, 0x3050A0, 160) end
  for y = 20, h - 20, 64 do DrawLine(20, y, w - 20, y, 0x3050A0, 160) end
  local cx, cy, r = w / 2, h / 2, math.min(w, h) / 3
  local a = (time / 1000) % (2 * math.pi)
  DrawLine(cx, cy, cx + r * math.cos(a), cy + r * math.sin(a), 0xFFD040, 255)
  DrawLine(cx - 40, cy - 40, cx + 40, cy + 40, 0xE04040, 200, true)
end

function A_Loading(time, progress) Game.time = time end
function A_Update(time, wall)
  Game.time, Game.wall, Game.frames = time, wall, Game.frames + 1
  DrawScene(time)
end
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
