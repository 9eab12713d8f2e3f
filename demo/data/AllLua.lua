-- The demo game: a screen of sprites, groups, a clip rectangle, text, lines, a polygon and
-- triangles, loaded from a texture atlas and animated by the game clock.

-- START Textures.lua
Pictures = {
{Name="ball.png";Texture="atlas";PosX=0;PosY=0;Width=64;Height=64;Rotate=false;Compress=false;},
{Name="star.png";Texture="atlas";PosX=64;PosY=0;Width=64;Height=64;Rotate=false;Compress=false;},
{Name="button.png";Texture="atlas";PosX=128;PosY=0;Width=64;Height=64;Rotate=false;Compress=false;},
{Name="ring.png";Texture="atlas";PosX=192;PosY=0;Width=64;Height=64;Rotate=false;Compress=false;},
{Name="bar.png";Texture="atlas";PosX=0;PosY=64;Width=256;Height=64;Rotate=false;Compress=false;},
{Name="tile.png";Texture="tile";PosX=0;PosY=0;Width=32;Height=32;Rotate=false;Compress=false;},
}
-- END Textures.lua

Game = { time = 0, frames = 0, width = 1024, height = 768, mouseX = -100, mouseY = -100,
         button = { x = 860, y = 640 }, pressed = false }

function A_Init(time, a, b, c, effects, scene, wall)
  Game.time = time
  -- Names the project (its player folder and log) and the window.
  CreateAppDataFolder("Demo", "Demo game")
  SetSystemResolution(Game.width, Game.height, Game.width, Game.height)
  LoadingTrue()
  LoadTextures("atlas;tile;", true)
  LoadingFalse()
end

-- The loading screen: a bar that fills with the progress.
function A_Loading(time, progress)
  local w = Game.width - 200
  DrawLine(100, 360, 100 + w, 400, 0x303030, 255, true)
  DrawLine(100, 360, 100 + w * (progress or 0) / 100, 400, 0x40A0FF, 255, true)
  OutTextXY("Loading " .. tostring(progress or 0) .. "%", 100, 320)
end

-- Tiles overlap a little: a picture covers its pixels less half a pixel on every side.
local function DrawBackground()
  for y = 0, Game.height - 1, 32 do
    for x = 0, Game.width - 1, 32 do
      DrawPicture("src", "tile.png", "x", x, "y", y, "scalex", 1.07, "scaley", 1.07)
    end
  end
end

local function DrawOrbit(t)
  GroupBegin("orbit", 512, 384, 1, 1, 0.9)
  for i = 0, 7 do
    local a = t / 900 + i * math.pi / 4
    DrawPicture("src", "ball.png", "x", 220 * math.cos(a) - 32, "y", 140 * math.sin(a) - 32,
                "color", i % 2 == 0 and 0xFFFFFF or 0xFF8040, "colorpower", i % 2 == 0 and 0 or 128,
                "outputmode", i % 2 == 0 and 0 or 2)
  end
  GroupBegin("stars", 0, 0, 1.5, 1.5, 0.8)
  DrawPicture("src", "star.png", "x", -32, "y", -32, "angle", t / 700, "outputmode", 1)
  GroupEnd("stars")
  GroupEnd("orbit")
end

local function DrawPanel(t)
  -- A scrolling bar seen through a clip rectangle.
  DrawLine(40, 40, 420, 140, 0x101820, 220, true)
  ClipRectBegin("panel", 50, 50, 410, 130)
  DrawPicture("src", "bar.png", "x", 50 - (t / 10) % 256, "y", 58)
  DrawPicture("src", "bar.png", "x", 306 - (t / 10) % 256, "y", 58)
  ClipRectEnd("panel")
  DrawText("Game time " .. math.floor(t / 1000) .. " s", 60, 150, 0x40FFFF, 255)
end

local function DrawShapes(t)
  local s = math.sin(t / 500)
  DrawPoligon("(620,60)(760,80)(720,180)(600,150)", 0x80FF80)
  DrawTriangle(800, 60, 980, 90, 860, 200, 0xFF4040, 255, true, 0x40FF40, 200, 0x4040FF, 120)
  DrawTriangle(640, 600, 760, 600, 700, 700 + 30 * s, 0xFFFFFF, 255, true, 0xFFFFFF, 255,
               0xFFFFFF, 255, "star.png", 0, 0, 64, 0, 32, 64, 0)
  DrawLine(40, 700, 40 + 300 * (0.5 + 0.5 * s), 700, 0xFFD040, 255)
end

local function DrawButton()
  local b = Game.button
  local over = InsidePicture("button.png", b.x, b.y, Game.mouseX, Game.mouseY, 0)
  DrawPicture("src", "button.png", "x", b.x, "y", b.y, "scalex", over and 1.2 or 1,
              "scaley", over and 1.2 or 1, "color", Game.pressed and 0xFFFF80 or 0xFFFFFF)
  DrawPicture("src", "ring.png", "x", Game.mouseX - 32, "y", Game.mouseY - 32, "alpha", 160)
end

function A_Update(time, wall)
  Game.time, Game.frames = time, Game.frames + 1
  DrawBackground()
  DrawPanel(time)
  DrawShapes(time)
  DrawOrbit(time)
  DrawButton()
end

function A_MouseMove(x1, y1, x2, y2) Game.mouseX, Game.mouseY = x2, y2 end
function A_MouseDown(x, y)
  local b = Game.button
  if InsidePicture("button.png", b.x, b.y, x, y, 0) then Game.pressed = not Game.pressed end
end
function A_MouseUp(x, y) end
function A_MouseWhell(value) end
function A_KeyDown(key, char) end
function A_ChangeResolution(width, height, flag) end
-- Alt+Enter switches between the window and full screen.
function A_WOptions_OK_MouseUp_fromCode() AppChangeWindowMode() end
function A_PauseGame() end
function G_PauseGame() end
function G_RePause(length) end
function G_EndGame() end
